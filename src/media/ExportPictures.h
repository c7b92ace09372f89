#pragma once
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

// The output pictures of an export: the pieces laid end to end from output time 0, sampled at
// the times asked for (each shows the source picture on screen then), placed, coloured and
// overlaid, and handed in order to a sink (the video's encoder, a GIF, a photo). One thread
// decodes, a few composite and the calling thread feeds the sink; bounded queues between them
// keep the memory small, and every stage checks between pictures whether another has failed.
class ExportPictures {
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
        // False: pictures reach the sink as decoded, without placement, colour or overlay.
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

    // Which output times are taken: `count` pictures, picture i at `first` + i / `rate` s.
    struct Sampling {
        MediaTime first = MediaTime::zero();
        int rate = 24;
        int64_t count = 0;
    };
    // Takes each output picture in order on the calling thread; an error stops the export.
    using Sink = std::function<std::optional<ErrorValue>(const AVFrame* picture)>;

    // "zt" 6 "The export was stopped.": the cancel flag was set while it ran.
    static constexpr int kStopped = 6;
    static ErrorValue stoppedError();

    // `open` empty: SegmentReader with two decoder threads.
    ExportPictures(Plan plan, Opener open, int compositors);

    const Plan& plan() const { return plan_; }
    // The pieces end to end.
    MediaTime length() const { return length_; }
    // Every picture of the pieces' length at the plan's rate.
    Sampling everyPicture() const;

    // Gives `sink` the pictures of `sampling`, in order. Blocks; `progress` (0 to 1, the share
    // of pictures given) is called on the calling thread. Once `cancel` is set every stage stops
    // at its next picture. The first failure of any stage, or none.
    std::optional<ErrorValue> run(const Sampling& sampling, const Sink& sink, const std::function<void(double)>& progress,
                                  const std::atomic<bool>* cancel = nullptr) const;

private:
    Plan plan_;
    Opener open_;
    int compositors_;
    std::vector<MediaTime> starts_;  // each piece's start on the output timeline
    MediaTime length_ = MediaTime::zero();
};
