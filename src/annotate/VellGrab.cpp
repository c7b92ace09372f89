#include "annotate/VellGrab.h"

#include "media/FrameGrabber.h"
#include "platform/Queue.h"

#include <QPointer>
#include <cmath>
#include <optional>

namespace {
// Frames come at the video's own size.
constexpr QSize kWhole(16384, 16384);
constexpr double kTolerance = 0.05;
constexpr double kSame = 0.03;  // a grab this close to the moment is current
}  // namespace

void VellGrab::fetch(const QString& file, double at) {
    if (busy_ || (file == file_ && std::abs(at - at_) < kSame)) return;
    busy_ = true;
    Queue::global(Queue::Quality::userInitiated, [self = QPointer<VellGrab>(this), file, at, generation = generation_] {
        std::optional<QImage> image = FrameGrabber::grab(file, at, kWhole, kTolerance);
        Queue::main([self, file, at, generation, image = std::move(image)] {
            if (!self) return;
            self->busy_ = false;
            // A grab asked for before forget() is not this one's.
            if (generation != self->generation_) return;
            self->file_ = file;
            self->at_ = at;
            if (!image) return;
            self->frame_ = *image;
            if (self->onFrame) self->onFrame();
        });
    });
}

void VellGrab::forget() {
    ++generation_;
    frame_ = QImage();
    file_.clear();
    at_ = -1;
}
