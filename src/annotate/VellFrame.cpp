// The workspace over the camera wall: its canvas laid over the big picture, and the grabbed
// picture of the camera shown big that zoom insets magnify.
#include "annotate/VellCanvas.h"
#include "annotate/VellController.h"
#include "core/EventLoader.h"
#include "kit/CutBox.h"
#include "media/FrameGrabber.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/ChevronView.h"

#include <algorithm>
#include <cmath>

namespace {
// Frames come at the video's own size.
constexpr QSize kWhole(16384, 16384);
constexpr double kTolerance = 0.05;
constexpr double kSlack = 0.02;  // an item counts as showing this far past its span
constexpr double kSame = 0.03;   // a grab this close to the playhead is current

// The widget stacked directly above `widget` among its siblings; none when it is the top one.
QWidget* above(QWidget* widget, QWidget* except) {
    const QObjectList& siblings = widget->parentWidget()->children();
    for (qsizetype i = siblings.indexOf(widget) + 1; i < siblings.size(); ++i)
        if (auto* w = qobject_cast<QWidget*>(siblings[i]); w && w != except) return w;
    return nullptr;
}
}  // namespace

void VellController::layout(CamGrid& grid) {
    if (grid_ != &grid || !canvas_) {
        grid_ = &grid;
        delete canvas_;  // one of another wall, still alive
        canvas_ = new VellCanvas(grid.bigBox);
        if (QWidget* next = above(grid.chevrons, canvas_)) canvas_->stackUnder(next);
    }
    canvas_->setGeometry(grid.chevrons->parentWidget() ? grid.chevrons->geometry() : grid.bigBox->rect());
    if (grid.mainCamera() != lastCam_) {
        // Items belong to one camera: another camera drops the pending item and the selection.
        lastCam_ = grid.mainCamera();
        ask_.reset();
        preview_.reset();
        selected_.reset();
        Queue::main([this] {
            fetchFrame();
            update();
        });
    }
}

void VellController::update() {
    if (!grid_) return;
    scrubber();
    if (canvas_) canvas_->update();
}

void VellController::fetchFrame() {
    const double t = now();
    const bool needed = preview_ == VellKind::zoom ||
                        std::any_of(doc_.items.begin(), doc_.items.end(), [&](const VellItem& i) {
                            return i.kind == VellKind::zoom && here(i) && !i.hidden && t >= i.from - kSlack &&
                                   t <= i.to + kSlack;
                        });
    if (!needed || framing_) return;
    const std::optional<Slot> under = slot();
    if (!under) return;
    const auto found = under->urls.find(grid_ ? grid_->mainCamera() : Camera::front);
    if (found == under->urls.end()) return;
    const QString file = found->second;
    const double at = t - under->startSec() + EventLoader::skip().seconds();
    if (file == frameFile_ && std::abs(at - frameAt_) < kSame) return;
    framing_ = true;
    Queue::global(Queue::Quality::userInitiated, [this, file, at, key = key_] {
        std::optional<QImage> image = FrameGrabber::grab(file, at, kWhole, kTolerance);
        Queue::main([this, file, at, key, image = std::move(image)] {
            framing_ = false;
            // A failed grab is not tried again for the same moment.
            frameFile_ = file;
            frameAt_ = at;
            // A picture of the recording left meanwhile is not this one's.
            if (!image || key != key_) return;
            frame_ = *image;
            if (canvas_) canvas_->update();
        });
    });
}
