#pragma once
#include "core/Core.h"
#include "exporter/SaveKind.h"

#include <QString>

#include <memory>
#include <vector>

// One export run off the main thread: the render of the pieces into an MPEG-4 file, or for a
// GIF or a photo into that still (Stills::sink) in the export folder, made from the composited
// pictures directly. The outcome goes into the job: `out` or `error` first, then `state`
// ("done" or "error").
class ExportRun {
public:
    struct Task {
        SaveKind kind = SaveKind::video;
        std::vector<Core::Piece> pieces;
        Core::RenderOptions options;  // `still` is set here for a GIF or photo
        QString outDir;               // the export folder, where a GIF or photo goes
        std::shared_ptr<Core::Job> job;
    };

    // Blocks until the run has ended; any thread but the main one.
    static void run(Task task);
};
