#pragma once
#include "FootageTree.h"
#include "core/EventLoader.h"

#include <QApplication>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AbstractPlayer;
class CamGrid;
class PlaybackEngine;
class VideoSurface;

// The 60 s recording of six 1448 x 938 cameras at 36 fps that playback is measured on, from noon
// on 1 May 2024; with `newerFront`, the newer car's 2896 x 1876 front camera.
FootageTree::Recording playbackRecording(bool newerFront = false);
// Where that recording is kept, beside the program (the newer car's sizes in a folder of their own).
QString playbackFolder(bool newerFront = false);
// That recording (one clip per camera), written once into `folder`; nullopt when it cannot be
// written.
std::optional<std::vector<EventLoader::Clip>> playbackFootage(const QString& folder, bool newerFront = false);

// The clips on a new engine once it is ready to play; null (with the reason printed) when they
// cannot be loaded or readied.
std::shared_ptr<PlaybackEngine> readyEngine(QApplication& app, const std::vector<EventLoader::Clip>& clips);
// The frame number in the barcode of the picture the player shows; -1 when it shows none or
// none can be read.
int frameNumber(const AbstractPlayer& player);

// Every video surface the wall shows now: big views, strip tiles, the four-camera tile's cells.
std::vector<const VideoSurface*> shownSurfaces(const CamGrid& wall);

// What one play of a recording at rate 1 from its start to its end showed.
struct PlaybackFigures {
    double length = 0;       // seconds of recording
    long long presented = 0, late = 0, dropped = 0;  // summed over the six players
    int ticks = 0;           // 0.1 s ticks after the settle time
    int mostApart = 0;       // largest difference of the cameras' frame numbers at a tick
    std::map<int, int> apart;  // that difference -> ticks
    int hardResyncs = 0;
    double cpu = 0, wall = 0;  // this process while playing
};

// Plays the clips on the real players, reading every camera's frame barcode at each tick;
// nullopt when the recording cannot be loaded or started.
std::optional<PlaybackFigures> measurePlayback(QApplication& app, const std::vector<EventLoader::Clip>& clips);
void printPlayback(const PlaybackFigures& f);
