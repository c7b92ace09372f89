// The workspace over the camera wall: its canvas laid over the big picture, the one strip of
// controls floating on it, and the grabbed picture of the camera shown big that zoom insets
// magnify.
#include "annotate/VellCanvas.h"
#include "annotate/VellController.h"
#include "annotate/VellLanes.h"
#include "core/EventLoader.h"
#include "kit/CutBox.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/ChevronView.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kSlack = 0.02;  // an item counts as showing this far past its span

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
        dropStrip();
        delete canvas_;  // one of another wall, still alive
        canvas_ = new VellCanvas(this, grid.bigBox);
        if (QWidget* next = above(grid.chevrons, canvas_)) canvas_->stackUnder(next);
        grid.setEditorHeight(editorHeight_);
        shown_.clear();
    }
    // Exactly over the picture of the camera shown big: the video area, or in four-up that
    // camera's own cell; with the camera not among the four there is none to annotate.
    const CamView* big = grid.bigViews[size_t(Cameras::raw(grid.mainCamera()))];
    canvas_->setGeometry(big->geometry());
    canvas_->setVisible(!big->isHidden());
    if (grid.mainCamera() != lastCam_) {
        // Items belong to one camera: another camera drops the pending item and the selection.
        lastCam_ = grid.mainCamera();
        ask_.reset();
        preview_.reset();
        selected_.reset();
        shown_.clear();
        Queue::main([self = QPointer<VellController>(this)] {
            if (!self) return;
            self->fetchFrame();
            self->update();
        });
    }
    place();
}

void VellController::dropStrip() {
    // The progress bar lives on from strip to strip.
    if (progress_ && progress_->parent()) progress_->setParent(nullptr);
    // Later, not at once: the strip may be dropped from inside one of its own buttons' clicks
    // (Export starts an export, which rebuilds the strip).
    if (strip_) {
        strip_->hide();
        strip_->deleteLater();
        strip_ = nullptr;
    }
    if (canvas_) canvas_->setStrip(nullptr);
}

const VellItem* VellController::focused() const {
    const VellItem* chosen = item(selected_);
    return chosen && eligible(*chosen) ? chosen : nullptr;
}

QString VellController::stripKey() const {
    const QString no = QStringLiteral("false"), yes = QStringLiteral("true");
    if (sharing_) {
        const Range range = exportRange();
        return QStringLiteral("share %1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
            .arg(Cameras::raw(grid_ ? grid_->mainCamera() : Camera::front))
            .arg(qint64(range.first))
            .arg(qint64(range.second))
            .arg(history_.doc().shape, history_.doc().mark.mode, history_.doc().mark.logo ? yes : no, history_.doc().mark.corner, exporting_ ? yes : no,
                 message_, wholeClip_ ? yes : no);
    }
    if (ask_ && !dragging_) {
        QStringList kinds;
        for (VellKind kind : choices()) kinds << VellKinds::raw(kind);
        return QStringLiteral("ask ") + kinds.join(u' ');
    }
    if (const VellItem* chosen = focused()) {
        // The item's colour is in it: a new colour marks another swatch.
        return playing() ? QString() : QStringLiteral("item %1 %2").arg(chosen->id).arg(chosen->color);
    }
    return {};
}

void VellController::update() {
    if (!grid_) return;
    const QString key = stripKey();
    if (key != shown_) {
        shown_ = key;
        dropStrip();
        VellStrip* made = nullptr;
        if (key.startsWith(QLatin1String("share")))
            made = shareStrip();
        else if (key.startsWith(QLatin1String("ask")))
            made = askStrip();
        else if (const VellItem* chosen = focused(); chosen && !key.isEmpty())
            made = itemStrip(*chosen);
        strip_ = made;
        if (canvas_) canvas_->setStrip(made);
    }
    place();
    scrubber();
    if (lanes_) lanes_->refresh();
    if (canvas_) canvas_->redraw();
}

void VellController::place() {
    if (!strip_ || !canvas_) return;
    const QSize size = strip_->wanted();
    const QSizeF area = canvas_->size();
    QPointF anchor;
    const VellItem* anchoring = ask_ ? &*ask_ : item(selected_);
    if (sharing_)
        anchor = {area.width() / 2 - size.width() / 2.0, area.height() - size.height() - 56};
    else if (anchoring)
        anchor = canvas_->onScreen({std::min(anchoring->x, anchoring->x2), std::max(anchoring->y, anchoring->y2)}) +
                 QPointF(0, 18);
    else
        anchor = canvas_->origin() + QPointF(14, 14);
    const double x = std::max(std::min(anchor.x(), area.width() - size.width() - 8), 8.0);
    const double y = std::max(std::min(anchor.y(), area.height() - size.height() - 8), 8.0);
    canvas_->placeStrip(QRect(QPoint(int(std::lround(x)), int(std::lround(y))), size));
}

void VellController::redraw() {
    if (canvas_) canvas_->redraw();
    if (lanes_) lanes_->update();
}

VellLanes* VellController::lanes() {
    if (!lanes_) lanes_ = new VellLanes(this);
    return lanes_;
}

Bar* VellController::progress() {
    if (!progress_) progress_ = new Bar;
    return progress_;
}

void VellController::fetchFrame() {
    const double t = now();
    const bool needed = preview_ == VellKind::zoom ||
                        std::any_of(history_.doc().items.begin(), history_.doc().items.end(), [&](const VellItem& i) {
                            return i.kind == VellKind::zoom && here(i) && !i.hidden && t >= i.from - kSlack &&
                                   t <= i.to + kSlack;
                        });
    if (!needed) return;
    const std::optional<Slot> under = slot();
    if (!under) return;
    const auto found = under->urls.find(grid_ ? grid_->mainCamera() : Camera::front);
    if (found == under->urls.end()) return;
    grab_.fetch(found->second, t - under->startSec() + EventLoader::skip().seconds());
}
