#pragma once
#include "media/ColorCurve.h"
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 library headers these pull in
#include "media/VideoFrame.h"
#endif

#include <QImage>
#include <QObject>
#include <QRect>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class AbstractPlayer;

// The pictures of one player, converted for the surfaces that show it on a thread of its own:
// each new picture is made once per distinct wish (part, size, colour tables, rotation) and
// shared by every surface with that wish; its decoded planes are read once for all of them
// (`PicturePlan`). A surface that is hidden has no wish; one that did not
// paint the last picture (covered, or not repainted) gets no further pictures converted until it
// paints again; an unchanged picture is never converted again. While the player shows every
// picture it decodes, each a long while (key pictures only), the next one is made before it is
// due, so that the cameras change picture together. Made on first use as a child of its player,
// so it goes with it.
class PictureFeed : public QObject {
    Q_OBJECT
public:
    struct Wish {
        QRect source;            // the part of the coded picture shown
        QSize size;              // device pixels, upright
        int rotation = 0;        // clockwise degrees applied after scaling
        qreal devicePixelRatio = 1;
        std::optional<ColorCurve::Tables> tables;  // none: the picture as it is
        bool operator==(const Wish&) const = default;
    };

    // The feed of `player`. Main thread.
    static PictureFeed* of(AbstractPlayer* player);
    ~PictureFeed() override;

    // What `viewer` (any key unique to a surface, usually the surface) would paint; none while it
    // is hidden or gone. Main thread.
    void want(const void* viewer, std::optional<Wish> wish);
    // `frame` converted for `wish` by the worker. While the player plays and the worker is still
    // at it, the newest picture ready for `wish` instead (`converted` follows); paused, or with
    // none ready, it waits a moment for the worker, and converts here if the worker does not
    // answer. Null for a null frame. Main thread.
    QImage picture(const void* viewer, const Wish& wish, const std::shared_ptr<const VideoFrame>& frame);

    // How many pictures were made since the last call, and how many times the decoded planes
    // were read to make them (for benchmarks and tests).
    int takeConversions();
    int takePlaneReads();

    // Pictures made ahead for a surface that has not painted since.
    static constexpr int aheadUnpainted = 3;

Q_SIGNALS:
    // The worker has the pictures of a new frame, or a frame came while no surface asked for
    // any (those that had nothing to show then paint it); on the main thread.
    void converted();

private:
    explicit PictureFeed(AbstractPlayer* player);
    void takeFrame();
    void work();
    // Holds `lock` on lock_: makes ahead_ for the surfaces still painting.
    void makeAhead(std::unique_lock<std::mutex>& lock);
    // The pictures of `frame` for `wishes`, in their order (a null image for a wish that cannot
    // be made); adds to `planeReads` the times the decoded planes were read.
    static std::vector<QImage> convert(const VideoFrame& frame, const std::vector<Wish>& wishes, int& planeReads);
    // Hold lock_. Keeps the pictures made of `frame` for `wishes` and the counts.
    void keep(uint64_t frame, const std::vector<Wish>& wishes, std::vector<QImage>& images, int planeReads);
    // Drops the pictures of frames older than `frame` and the one before it.
    void forgetBefore(uint64_t frame);
    // Whether a picture of `frame` for `wish` is made.
    bool made(uint64_t frame, const Wish& wish) const;

    AbstractPlayer* const player_;

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    // lock_ (main thread): who wants what, and whether each painted the last picture given it.
    struct Viewer {
        Wish wish;
        bool painted = true;
        int ahead = 0;  // pictures made ahead for it since it painted
    };
    std::map<const void*, Viewer> viewers_;
    // lock_ (main thread to worker): the newest frame to convert.
    std::shared_ptr<const VideoFrame> pending_;
    // lock_ (main thread to worker): the frame shown next, made once pending_ is.
    std::shared_ptr<const VideoFrame> ahead_;
    // lock_ (worker): the pictures of the last two frames converted.
    struct Made {
        Wish wish;
        uint64_t frame = 0;
        QImage image;
    };
    std::vector<Made> made_;
    uint64_t working_ = 0;         // the frame the worker converts now; 0 when idle
    std::vector<Wish> workingOn_;  // and for which wishes
    int conversions_ = 0;
    int planeReads_ = 0;
    bool abort_ = false;

    std::thread worker_;  // last: started once everything above exists
};
