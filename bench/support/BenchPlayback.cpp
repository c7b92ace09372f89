/*
 * Prepares a recording, plays it through a real engine and gathers how well the cameras stayed
 * together. The clips go from playbackFootage through readyEngine into measurePlayback, which
 * starts the engine and then hands control to the application's event loop until the engine
 * reports the end. Meanwhile a timer reads the barcodes of the pictures shown, and the engine's
 * log callback counts resynchronisations. CPU, wall time and the players' own counters are
 * collected after the loop returns.
 */
#include "support/BenchPlayback.h"

#include "support/BenchProcess.h"

#include "FootageTree.h"
#include "FrameBarcode.h"
#include "media/Player.h"
#include "platform/HostClock.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/FourTile.h"
#include "player/PlaybackEngine.h"
#include "player/VideoSurface.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdio>

int frameNumber(const AbstractPlayer& player) {
    const auto frame = player.currentFrame();
    if (!frame) return -1;
    const AVFrame* p = frame->picture.get();
    // The barcode is read from the first plane alone. The line size is passed beside the width
    // because rows may be padded in memory.
    return FrameBarcode::read(p->data[0], p->width, p->height, p->linesize[0]);
}

std::vector<const VideoSurface*> shownSurfaces(const CamGrid& wall) {
    std::vector<const VideoSurface*> surfaces;
    for (const CamView* v : wall.bigViews)
        if (v->isVisible()) surfaces.push_back(v->playerLayer);
    for (const CamView* v : wall.tileViews)
        if (v->isVisible()) surfaces.push_back(v->playerLayer);
    // A cell of the four-camera tile counts only while it has a player, as an empty cell shows no
    // picture.
    for (int slot = 0; slot < 4; ++slot)
        if (wall.fourTile->isVisible() && wall.fourTile->feed(slot)->player()) surfaces.push_back(wall.fourTile->feed(slot));
    return surfaces;
}

FootageTree::Recording playbackRecording(bool newerFront) {
    FootageTree::Recording recording;
    recording.start = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
    recording.clip.width = 1448;
    recording.clip.height = 938;
    recording.clip.fps = 36;
    recording.clip.seconds = 60;
    if (newerFront)
        recording.tweak = [](int, const QString& camera, ClipPlan& clip) {
            if (camera == QLatin1String("front")) {
                clip.width = 2896;
                clip.height = 1876;
            }
            return true;
        };
    return recording;
}

QString playbackFolder(bool newerFront) {
    // The two variants need separate folders: playbackFootage checks only that files exist, not
    // their picture size, so in a shared folder one could pass for the other.
    return QCoreApplication::applicationDirPath() + (newerFront ? "/footage-playback-newer" : "/footage-playback");
}

std::optional<std::vector<EventLoader::Clip>> playbackFootage(const QString& folder, bool newerFront) {
    // The expected paths are worked out from the same recording that is later given to the
    // generator, so the check and the writing must keep using one description.
    const FootageTree::Recording recording = playbackRecording(newerFront);
    EventLoader::Clip clip;
    clip.start = FootageTree::clipStart(recording, 0);
    bool complete = true;
    for (Camera camera : Cameras::allCases) {
        const QString path = QDir(folder).filePath(FootageTree::folderOf(recording) + "/" +
                                                   FootageTree::clipName(clip.start, Cameras::key(camera)));
        clip.files[camera] = path;
        // One missing camera is enough to have the whole folder removed and written again.
        complete = complete && QFileInfo::exists(path);
    }
    if (!complete) {
        std::printf("writing the footage into %s ...\n", qPrintable(folder));
        std::fflush(stdout);
        QDir(folder).removeRecursively();
        const FootageResult written = FootageTree::write(folder, {recording}, 6);
        if (!written.ok()) {
            std::printf("footage failed: %s\n", qPrintable(written.error));
            return std::nullopt;
        }
    }
    return std::vector<EventLoader::Clip>{clip};
}

std::shared_ptr<PlaybackEngine> readyEngine(QApplication& app, const std::vector<EventLoader::Clip>& clips) {
    auto built = EventLoader::build(clips);
    if (!built) {
        std::printf("the footage could not be loaded\n");
        return nullptr;
    }
    auto engine = PlaybackEngine::make(built->first, built->second);
    // The outer optional tells whether the callback has run, the inner one whether it brought an
    // error. An engine that is ready without trouble therefore leaves a set outer value holding an
    // empty inner one.
    std::optional<std::optional<QString>> ready;
    // The callback writes to a local variable by reference, so the loop below must not be left
    // before it has run.
    engine->whenReady([&](std::optional<QString> error) { ready = error; });
    while (!ready) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (*ready) {
        std::printf("not ready: %s\n", qPrintable(**ready));
        return nullptr;
    }
    return engine;
}

std::optional<PlaybackFigures> measurePlayback(QApplication& app, const std::vector<EventLoader::Clip>& clips) {
    const std::shared_ptr<PlaybackEngine> engine = readyEngine(app, clips);
    if (!engine) return std::nullopt;
    PlaybackFigures f;
    f.length = engine->totalSec();
    // Each line the engine logs is counted as one hard resynchronisation, so other messages sent
    // through this callback would raise the figure.
    engine->log = [&](const QString& line) {
        ++f.hardResyncs;
        std::printf("  %s\n", qPrintable(line));
    };

    const double settle = 0.6;  // the engine leaves the players alone this long after a start
    double hostStart = 0;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        // Ticks while paused or within the settle time are left out, so they affect neither the
        // tick count nor the spread.
        if (!engine->isPlaying() || HostClock::now() < hostStart + settle) return;
        int lo = INT_MAX, hi = INT_MIN;
        for (Camera c : Cameras::allCases) {
            // A camera without a readable picture gives -1 and still takes part: with the others
            // at frame 100, the tick is recorded as 101 apart.
            const int frame = frameNumber(*engine->player(c));
            lo = std::min(lo, frame);
            hi = std::max(hi, frame);
        }
        ++f.ticks;
        // Cameras at frames 100, 101 and 102 add one tick to the entry for 2 apart.
        ++f.apart[hi - lo];
        f.mostApart = std::max(f.mostApart, hi - lo);
    });
    // Set before the start, because this callback is what ends the event loop entered below.
    engine->onEnded = [&] { app.quit(); };
    // Both clocks are read before the start request, so the figures include starting the players
    // as well as playing.
    const double cpuStart = processCpu(), wallStart = HostClock::now();
    engine->startSynchronized(0, 1, [&] {
        // The settle time is counted from 0.1 s after this callback, so sampling begins to count
        // about 0.7 s after it. The value must be set before the timer starts, since the tick
        // handler compares against it.
        hostStart = HostClock::now() + 0.1;
        sampler.start(100);
    });
    app.exec();
    f.cpu = processCpu() - cpuStart;
    f.wall = HostClock::now() - wallStart;
    for (const auto& p : engine->players()) {
        // The cast relies on the engine's players being of the real Player type, which is where
        // the counters come from.
        const Player::Stats s = static_cast<const Player&>(*p).stats();
        f.presented += s.presented;
        f.late += s.late;
        f.dropped += s.dropped;
    }
    return f;
}

void printPlayback(const PlaybackFigures& f) {
    std::printf("  pictures presented        %lld\n", f.presented);
    std::printf("  late (> half a picture)   %lld\n", f.late);
    std::printf("  dropped                   %lld\n", f.dropped);
    std::printf("  ticks after settling      %d\n", f.ticks);
    std::printf("  most pictures apart       %d\n", f.mostApart);
    for (const auto& [d, n] : f.apart) std::printf("    %d apart at %d ticks\n", d, n);
    std::printf("  hard resynchronisations   %d\n", f.hardResyncs);
    std::printf("  CPU                       %.2f s in %.2f s\n", f.cpu, f.wall);
}
