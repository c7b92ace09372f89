#pragma once
#include "media/Encoder.h"
#include "media/ExportPictures.h"
#include "media/PictureSink.h"
#include "platform/ErrorValue.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// One export of pieces of camera files into an MP4 file, as the platform's export session did:
// every output picture (picture i at i / rate shows the source picture on screen then, see
// ExportPictures) composited and encoded, the encoder kept busy by the pictures' own threads.
class ExportSession {
public:
    using Piece = ExportPictures::Piece;
    using Plan = ExportPictures::Plan;
    using Opener = ExportPictures::Opener;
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
    int64_t pictures() const { return every_.count; }

    static constexpr int kStopped = ExportPictures::kStopped;
    static ErrorValue stoppedError() { return ExportPictures::stoppedError(); }

    using Written = PictureSink::Written;
    // Writes the export into `folder` as `stem` + ".mp4", or a free name beside it when that is
    // taken by the time it is complete (Encoder). Blocks; `progress` (0 to 1, the share of
    // pictures written) is called on the calling thread. Once `cancel` is set every stage stops
    // at its next picture, and nothing is left in the folder. Runs once.
    Written run(std::shared_ptr<const WriteFolder> folder, const QString& stem, const std::function<void(double)>& progress,
                const std::atomic<bool>* cancel = nullptr);

private:
    ExportPictures pictures_;
    Encoder encoder_;
    ExportPictures::Sampling every_;
};
