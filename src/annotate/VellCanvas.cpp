/*
 * Maps between canvas pixels and editor units, and passes paints, presses and keys on to the
 * controller. One fit, worked out afresh from the current size and editor height, serves both
 * directions of the mapping. The strip's widget, frame and visibility arrive separately and in any
 * order; each is stored, and follow() applies them together, also when the canvas moves, shows or
 * hides. An application-wide event filter offers keys to the controller before menu shortcuts run.
 */
#include "annotate/VellCanvas.h"

#include "annotate/VellController.h"
#include "annotate/VellRender.h"
#include "kit/Sheet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
// Whether a sheet is up over `window`: it stands for a window of its own, whatever has the focus.
bool sheetOver(const QWidget* window) {
    const QList<QWidget*> children = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.begin(), children.end(), [](const QWidget* w) { return !w->isHidden() && Sheet::within(w); });
}
}  // namespace

VellCanvas::VellCanvas(VellController* vell, QWidget* parent) : QWidget(parent), vell_(vell) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::ClickFocus);
    qApp->installEventFilter(this);
}

VellCanvas::~VellCanvas() = default;

// Takes the smaller of the two ratios so the whole editor space shows, and splits the leftover
// evenly. A 724 by 600 canvas with height 938 gets min(0.5, 0.64) = 0.5 and starts at (0, 65.5).
VellCanvas::Fit VellCanvas::fit(QSizeF size, double height) {
    const double scale = std::min(size.width() / VellRender::width, size.height() / height);
    return {scale, {(size.width() - VellRender::width * scale) / 2, (size.height() - height * scale) / 2}};
}

double VellCanvas::editorHeight() const { return vell_ ? vell_->editorHeight() : VellRender::defaultHeight; }

double VellCanvas::scale() const { return fit(size(), editorHeight()).scale; }
QPointF VellCanvas::origin() const { return fit(size(), editorHeight()).origin; }

QPointF VellCanvas::toEditor(QPointF point) const {
    const Fit f = fit(size(), editorHeight());
    return (point - f.origin) / f.scale;
}

QPointF VellCanvas::onScreen(QPointF editor) const {
    const Fit f = fit(size(), editorHeight());
    return f.origin + editor * f.scale;
}

void VellCanvas::setStrip(QWidget* strip) {
    strip_ = strip;
    if (!strip) return;
    // A change of parent hides the strip; follow() below shows it again.
    strip->setParent(parentWidget());
    // Directly above the canvas, as a child of it would lie.
    const QObjectList& siblings = parentWidget()->children();
    // Children are listed in stacking order. stackUnder() reorders that list, so the loop must
    // stop after its first move.
    for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
        if (auto* next = qobject_cast<QWidget*>(siblings[i]); next && next != strip) {
            strip->stackUnder(next);
            break;
        }
    }
    follow();
}

void VellCanvas::placeStrip(QRect frame) {
    stripFrame_ = frame;
    follow();
}

void VellCanvas::showStrip(bool shown) {
    stripShown_ = shown;
    follow();
}

void VellCanvas::follow() {
    if (!strip_) return;
    // The strip is a sibling, so its frame needs the canvas's own position added.
    strip_->setGeometry(stripFrame_.translated(pos()));
    strip_->setVisible(stripShown_ && isVisible());
}

void VellCanvas::redraw() {
    // When the last item disappears, drawing() is already false but painted_ is still true, so one
    // more paint clears the old picture; that paint resets painted_ and later calls cost nothing.
    if (painted_ || (vell_ && vell_->drawing())) update();
}

void VellCanvas::paintEvent(QPaintEvent*) {
    painted_ = vell_ && vell_->drawing();
    if (!painted_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    vell_->paint(p, *this);
}

void VellCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (vell_) vell_->down(toEditor(event->position()));
}

void VellCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (vell_ && event->buttons()) vell_->drag(toEditor(event->position()));
}

void VellCanvas::mouseReleaseEvent(QMouseEvent*) {
    if (vell_) vell_->up();
}

void VellCanvas::moveEvent(QMoveEvent*) { follow(); }
void VellCanvas::showEvent(QShowEvent*) { follow(); }
void VellCanvas::hideEvent(QHideEvent*) { follow(); }

bool VellCanvas::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != window()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyPress) {
        // A key equivalent taken before the shortcuts still arrives as a key press; it is done.
        if (!swallow_ || key->key() != swallow_) return false;
        // Cleared at once, so only one press is eaten and the next press of the same key goes
        // through.
        swallow_ = 0;
        return true;
    }
    // The shortcut check comes once per key, to the focus widget; the filter sees it there.
    if (target != QApplication::focusWidget() && QApplication::focusWidget()) return false;
    // Behind a sheet the keys are the sheet's or the menu's.
    if (sheetOver(window())) return false;
    if (!vell_ || !vell_->keyEquivalent(key)) return false;
    swallow_ = key->key();
    // Accepting the override tells Qt the key is no shortcut, so the menu stays out of it and the
    // key comes back as an ordinary press, which swallow_ catches above.
    event->accept();
    return true;
}
