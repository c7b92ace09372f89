#pragma once
#include "media/Encoder.h"
#include "media/FrameCompositor.h"
#include "media/MediaTime.h"
#include "media/OverlayPatch.h"
#include "media/SegmentReader.h"
#include "platform/ErrorValue.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One export of pieces of camera files into an MP4 file, as the platform's export session did:
// the pieces are laid end to end from output time 0 and sampled at the output rate (output
// picture i, at i / rate, shows the source picture on screen then); each picture is composited
// and encoded. Decoding, compositing (on a few workers) and encoding run on their own threads
// and hand pictures on through bounded queues, so the encoder is kept busy; every stage checks
// between pictures whether another has failed.
class ExportSession {
public:
    struct Piece {
        QString file;
        MediaTime start;     // in the file
        MediaTime duration;
        FrameCompositor::Placement placement;
    };
    struct Plan {
        QSize size;          // the output frame, even
        int rate = 24;       // output pictures per second
        std::vector<Piece> pieces;
        // False: pictures reach the encoder as decoded, without placement, colour or overlay.
        bool composite = true;
        // The overlay laid over the picture at an output time; none when empty. Called from
        // the compositing workers at once.
        std::function<std::vector<OverlayPatch>(double t)> overlay;
        // Draws each output picture itself instead of the placement and overlay: the source
        // picture whole, the output time and a painter over the black frame. Called from the
        // compositing workers at once.
        FrameCompositor::Painter paint = {};
    };
    using Opener = std::function<std::unique_ptr<SegmentSource>(const QString& file, MediaTime start)>;
    struct Settings {
        QString preset;
        int crf = 20;
        int threads = 0;      // encoder threads
        int compositors = 3;  // compositing workers
        Opener open;          // empty: SegmentReader with two decoder threads
    };

    ExportSession(Plan plan, Settings settings);
    // Whether the encoder accepts the plan's frame and rate: when not, no export can start.
    bool ok() const { return encoder_.ok(); }

    // The number of output pictures: those of the pieces' total length at the output rate.
    int64_t pictures() const { return pictures_; }

    // "zt" 6 "The export was stopped.": `cancel` was set while it ran.
    static constexpr int kStopped = 6;
    static ErrorValue stoppedError();

    struct Written {
        QString path;                    // the complete file
        std::optional<ErrorValue> error;
    };
    // Writes the export into `folder` as `stem` + ".mp4", or a free name beside it when that is
    // taken by the time it is complete (Encoder). Blocks; `progress` (0 to 1, the share of
    // pictures written) is called on the calling thread. Once `cancel` is set every stage stops
    // at its next picture, and nothing is left in the folder. Runs once.
    Written run(std::shared_ptr<const WriteFolder> folder, const QString& stem, const std::function<void(double)>& progress,
                const std::atomic<bool>* cancel = nullptr);

private:
    Plan plan_;
    Settings settings_;
    Encoder encoder_;
    std::vector<MediaTime> starts_;  // each piece's start on the output timeline
    int64_t pictures_ = 0;
};
