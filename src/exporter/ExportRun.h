#pragma once
#include "core/Core.h"
#include "exporter/SaveKind.h"

#include <QString>

#include <memory>
#include <vector>

// One export run off the main thread: the render of the pieces into an MPEG-4 file, and for a
// GIF or a photo the still made from it into the export folder. The outcome goes into the job:
// `out` or `error` first, then `state` ("done" or "error"). A GIF or photo's video is rendered
// into a private temporary folder ("zt-still-" and a UUID, mode 0700), which is gone before
// the state is written, whatever the outcome.
class ExportRun {
public:
    struct Task {
        SaveKind kind = SaveKind::video;
        std::vector<Core::Piece> pieces;
        Core::RenderOptions options;  // `into` is set here for a GIF or photo
        QString outDir;               // the export folder, where a GIF or photo goes
        std::shared_ptr<Core::Job> job;
    };

    // Blocks until the run has ended; any thread but the main one.
    static void run(Task task);
    // A new private folder for a still's video in the system's temporary folder; empty when
    // none could be made.
    static QString makeTempFolder();
};
