#pragma once
#include "WindowFixture.h"

#include "core/EventRecord.h"

#include <optional>

// The window over a generated footage folder of small, short clips (320 x 208, 4 s each):
//  - `saved`:  a Saved event of 3 clips, triggered 1 s into its second clip;
//  - `following`: 2 clips in RecentClips (listed as "Clips": they are old) that begin 60 s
//              after the saved event's last clip, the back camera missing from the second;
//  - `late`:   a Saved event of 4 clips whose first has no front camera (the build drops it),
//              triggered 3 s into its last clip.
class PlaybackTest : public WindowTest {
protected:
    static void SetUpTestSuite();

    // Launches the window and opens the footage folder; waits for its recordings. The window then
    // opens the newest, `late`, by itself: the first open of the run, still on its way.
    void listFootage();
    // As listFootage, then waits until that first open plays with nothing over the window, so a
    // test's own open is a later one that cannot race it.
    void launchOnFootage();
    // The listed recording of that kind whose first clip starts at that time ("12:00:00").
    const EventRecord& record(const QString& kind, const QString& time) const;
    const EventRecord& saved() const { return record("Saved", "12:00:00"); }
    const EventRecord& following() const { return record("Clips", "12:03:00"); }
    const EventRecord& late() const { return record("Saved", "13:00:00"); }

    // Opens the recording as its row in the list does, and waits until it plays; `startedAt` is
    // the playhead when it was first seen playing (a loaded machine plays on while the test waits
    // for the loading view to go).
    void open(const EventRecord& event, std::optional<int> clip = std::nullopt,
              std::optional<Camera> camera = std::nullopt);
    double startedAt = 0;
    // Sends a key press (and release unless `hold`) to the window's focus.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false);
    void release(int key);

    static QString root;
};
