#include "player/PictureFeed.h"

#include "media/AbstractPlayer.h"
#include "media/FrameScaler.h"
#include "media/ImageReduce.h"
#include "media/YuvScaler.h"
#include "player/PicturePlan.h"

#include <QTransform>
#include <algorithm>
#include <chrono>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

PictureFeed* PictureFeed::of(AbstractPlayer* player) {
    if (!player) return nullptr;
    if (auto* feed = player->findChild<PictureFeed*>(QString(), Qt::FindDirectChildrenOnly)) return feed;
    return new PictureFeed(player);
}

PictureFeed::PictureFeed(AbstractPlayer* player) : QObject(player), player_(player) {
    connect(player, &AbstractPlayer::frameChanged, this, &PictureFeed::takeFrame, Qt::QueuedConnection);
    worker_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "zt-convert");
        // When the processor is short, the decoders keep the cameras in time and the views
        // skip pictures, not the other way round.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 4);
        work();
    });
}

PictureFeed::~PictureFeed() {
    {
        std::lock_guard guard(lock_);
        abort_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void PictureFeed::want(const void* viewer, std::optional<Wish> wish) {
    std::lock_guard guard(lock_);
    if (!wish) {
        viewers_.erase(viewer);
        return;
    }
    auto [at, added] = viewers_.try_emplace(viewer, Viewer{*wish});
    if (!added && !(at->second.wish == *wish)) at->second = {*wish};
}

void PictureFeed::takeFrame() {
    auto frame = player_->currentFrame();
    auto ahead = player_->frameAhead();
    std::unique_lock lock(lock_);
    if (viewers_.empty() || !frame) {
        // Black, or surfaces that had nothing to show and so asked for nothing: they paint
        // what there is now (and ask then).
        lock.unlock();
        Q_EMIT converted();
        return;
    }
    if (ahead && ahead->id > frame->id) ahead_ = std::move(ahead);
    bool ready = false, missing = false;
    for (const auto& [viewer, v] : viewers_) (made(frame->id, v.wish) ? ready : missing) = true;
    // What was made ahead is painted now, what was not once the worker made it.
    if (missing && !(pending_ && pending_->id == frame->id)) pending_ = std::move(frame);
    if (missing || ahead_) wake_.notify_all();
    lock.unlock();
    if (ready) Q_EMIT converted();
}

QImage PictureFeed::picture(const void* viewer, const Wish& wish, const std::shared_ptr<const VideoFrame>& frame) {
    if (!frame || !frame->picture) return {};
    std::unique_lock lock(lock_);
    if (auto v = viewers_.find(viewer); v != viewers_.end()) {
        v->second.painted = true;
        v->second.ahead = 0;
    }
    auto find = [&]() -> const Made* {
        for (const Made& m : made_)
            if (m.frame == frame->id && m.wish == wish) return &m;
        return nullptr;
    };
    if (const Made* m = find()) return m->image;
    // The worker makes it (it may be at it already).
    const bool coming = working_ == frame->id && std::find(workingOn_.begin(), workingOn_.end(), wish) != workingOn_.end();
    if (!coming && (!pending_ || pending_->id != frame->id)) {
        pending_ = frame;
        wake_.notify_all();
    }
    // Playing, the main thread paints what is ready and the new picture when it is; paused (or
    // with nothing ready at all) it waits a moment for the picture on screen.
    if (player_->rate() > 0) {
        const Made* newest = nullptr;
        for (const Made& m : made_)  // not one made ahead of it
            if (m.wish == wish && m.frame < frame->id && (!newest || m.frame > newest->frame)) newest = &m;
        if (newest) return newest->image;
    }
    const auto settled = [&] {
        return abort_ || find() || (working_ != frame->id && (!pending_ || pending_->id != frame->id));
    };
    if (done_.wait_for(lock, std::chrono::milliseconds(200), settled) && find()) return find()->image;
    lock.unlock();
    int reads = 0;
    QImage image = convert(*frame, {wish}, reads).front();  // no answer from the worker: made here
    lock.lock();
    ++conversions_;
    planeReads_ += reads;
    return image;
}

int PictureFeed::takeConversions() {
    std::lock_guard guard(lock_);
    return std::exchange(conversions_, 0);
}

int PictureFeed::takePlaneReads() {
    std::lock_guard guard(lock_);
    return std::exchange(planeReads_, 0);
}

void PictureFeed::work() {
    std::unique_lock lock(lock_);
    for (;;) {
        wake_.wait(lock, [&] { return abort_ || pending_ || ahead_; });
        if (abort_) return;
        if (!pending_) {
            makeAhead(lock);
            continue;
        }
        const std::shared_ptr<const VideoFrame> frame = std::exchange(pending_, nullptr);
        forgetBefore(frame->id);
        // One conversion per distinct wish of the surfaces that painted the last picture given
        // them, and that this frame was not converted for yet.
        std::vector<Wish> wishes;
        for (auto& entry : viewers_) {
            Viewer& v = entry.second;
            if (!v.painted || made(frame->id, v.wish)) continue;
            v.painted = false;  // until it paints what is made for it now
            if (std::find(wishes.begin(), wishes.end(), v.wish) == wishes.end()) wishes.push_back(v.wish);
        }
        if (wishes.empty()) continue;
        working_ = frame->id;
        workingOn_ = wishes;
        lock.unlock();
        int reads = 0;
        std::vector<QImage> images = convert(*frame, wishes, reads);
        lock.lock();
        forgetBefore(frame->id);
        keep(frame->id, wishes, images, reads);
        working_ = 0;
        workingOn_.clear();
        QMetaObject::invokeMethod(this, &PictureFeed::converted, Qt::QueuedConnection);
    }
}

void PictureFeed::makeAhead(std::unique_lock<std::mutex>& lock) {
    const std::shared_ptr<const VideoFrame> frame = std::exchange(ahead_, nullptr);
    if (!frame->picture) return;
    // For the surfaces still painting: one that stopped gets a few and then none.
    std::vector<Wish> wishes;
    for (auto& entry : viewers_) {
        Viewer& v = entry.second;
        if (v.ahead >= aheadUnpainted || made(frame->id, v.wish)) continue;
        ++v.ahead;
        if (std::find(wishes.begin(), wishes.end(), v.wish) == wishes.end()) wishes.push_back(v.wish);
    }
    if (wishes.empty()) return;
    lock.unlock();
    int reads = 0;
    std::vector<QImage> images = convert(*frame, wishes, reads);
    lock.lock();
    keep(frame->id, wishes, images, reads);
}

void PictureFeed::keep(uint64_t frame, const std::vector<Wish>& wishes, std::vector<QImage>& images, int planeReads) {
    for (size_t i = 0; i < wishes.size(); ++i)
        if (!made(frame, wishes[i])) made_.push_back({wishes[i], frame, std::move(images[i])});
    conversions_ += int(wishes.size());
    planeReads_ += planeReads;
    done_.notify_all();
}

void PictureFeed::forgetBefore(uint64_t frame) {
    // The pictures of the frame before stay too: a paint may still be on its way for them.
    // Those made ahead of it stay as well.
    uint64_t previous = 0;
    for (const Made& m : made_)
        if (m.frame < frame) previous = std::max(previous, m.frame);
    std::erase_if(made_, [&](const Made& m) { return m.frame < previous; });
}

bool PictureFeed::made(uint64_t frame, const Wish& wish) const {
    return std::any_of(made_.begin(), made_.end(), [&](const Made& m) { return m.frame == frame && m.wish == wish; });
}

std::vector<QImage> PictureFeed::convert(const VideoFrame& frame, const std::vector<Wish>& wishes, int& planeReads) {
    // Each thread keeps its converters: libyuv's, and swscale's for what that lacks, one per shape.
    thread_local YuvScaler yuv;
    thread_local std::vector<std::pair<PicturePlan::Shape, std::unique_ptr<FrameScaler>>> scalers;
    const auto fromPlanes = [&](const PicturePlan::Shape& shape) {
        if (QImage image = yuv.scale(frame.picture.get(), shape.source, shape.size); !image.isNull()) return image;
        auto at = std::find_if(scalers.begin(), scalers.end(), [&](const auto& s) { return s.first == shape; });
        if (at == scalers.end()) {
            if (scalers.size() >= 8) scalers.erase(scalers.begin());
            scalers.emplace_back(shape, std::make_unique<FrameScaler>(SWS_FAST_BILINEAR));
            at = scalers.end() - 1;
        }
        return at->second->scale(frame.picture.get(), shape.source, shape.size);
    };

    std::vector<PicturePlan::Shape> shapes;
    for (const Wish& wish : wishes)
        shapes.push_back({wish.source, wish.rotation % 180 ? wish.size.transposed() : wish.size});
    const std::vector<PicturePlan::Step> steps = PicturePlan::of(shapes);
    std::vector<QImage> made(steps.size());
    std::vector<QImage> pictures(wishes.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        const PicturePlan::Step& step = steps[i];
        if (step.from < 0) {
            made[i] = fromPlanes(step.shape);
            ++planeReads;
        } else {
            const QImage& from = made[size_t(step.from)];
            made[i] = step.part == from.rect() && step.shape.size == from.size()
                          ? from
                          : reduceImage(from, step.part, step.shape.size);
        }
        if (step.answers >= 0) pictures[size_t(step.answers)] = made[i];
    }
    // Turned, coloured and scaled for the screen once every picture is made: the ones made
    // from another were taken before it changed.
    for (size_t i = 0; i < wishes.size(); ++i) {
        QImage& image = pictures[i];
        const Wish& wish = wishes[i];
        if (image.isNull()) continue;
        if (wish.rotation) image = image.transformed(QTransform().rotate(wish.rotation));
        if (wish.tables) ColorCurve::apply(*wish.tables, image);
        image.setDevicePixelRatio(wish.devicePixelRatio);
    }
    return pictures;
}
