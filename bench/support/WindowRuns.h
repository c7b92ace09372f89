#pragma once

// The real window (`NativeApp`) on a display at 1920 x 1080, as a user has it: the program's
// default settings (its own private folders, privateWindowEnvironment), the recording opened
// from the list, the refresh tick and the readout running.

struct WindowRunsOptions {
    bool carRate = false;  // the recording at the car's own bit rate (4.5 Mbit/s, deblocked)
    double seconds = 40;   // of playback per run
    int rounds = 3;
    int xServer = 0;       // the pid of the X server drawn on, whose CPU counts too; 0: none
};

// Plays the 60 s six-camera recording of the playback runs for `seconds` at 1x from its start in
// quad mode and with the front camera big, `rounds` times in turns with the decode floor (the
// ffmpeg tool, one thread, the same stretch of the same six files, one after another, the six
// at once, and the six at once at their own pace); prints each run's CPU by thread, the X server's, the share of pictures each shown
// surface painted, late and dropped pictures, and the ratios to the floor. Answers 0, or 1 when the footage or a run failed.
int windowRuns(const WindowRunsOptions& options);

// Opens recordings in the window ten times in turn, each played for 2.5 s, and prints the
// process's resident memory after each. Answers 0, or 1 when an open failed.
int windowMemory();
