/*
 * Draws the document's items as rows and turns presses, drags and wheel steps into calls on the
 * controller, which holds the document. The widget itself keeps only the scroll offset, its height
 * and the drag in progress. Painting and pressing each work out the rows and columns from the same
 * constants, so a change of layout must be made in both. A drag runs from press to release: the
 * press stores the item's times, every move computes new times from those stored ones, and the
 * release commits.
 */
#include "annotate/VellLanes.h"

#include "annotate/VellController.h"
#include "annotate/VellRender.h"
#include "kit/Theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kGap = 16;      // between the bar area and the end column
constexpr double kShownRows = 4;
constexpr double kGrip = 9;      // a press this close to a bar's end takes that end
// In seconds; dragging either end holds it this far from the other.
constexpr double kShortest = 0.3;
const QColor kTrack = Theme::rgb(0x14191D);

QFont laneFont() { return Theme::head(12, QStringLiteral("SemiBold")); }

// `text` in `rect`, one line, cut at its tail.
void line(QPainter& p, const QRectF& rect, const QString& text, const QColor& color) {
    p.setPen(color);
    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetricsF(p.font()).elidedText(text, Qt::ElideRight, rect.width()));
}
}  // namespace

VellLanes::VellLanes(VellController* vell, QWidget* parent) : QWidget(parent), vell_(vell) {
    // With a fixed vertical policy the layout uses sizeHint() as the exact height, which is why
    // refresh() must announce each change of it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Three items give 3 * 24 + 22 = 94; four or more give 118.
double VellLanes::wantedHeight(int items) { return items == 0 ? 0 : std::min<double>(items, kShownRows) * rowH + 22; }

double VellLanes::barWidth(double width) { return std::max(width - nameW - endW - kGap, 10.0); }

// A span under 0.1 counts as 0.1, so there is no division by zero. In a view 600 wide the bar area
// is 312, so time 15 of the span 10 to 20 lies at 160 + 156 = 316. Times outside the span land on
// the nearer edge.
double VellLanes::xOf(double t, double a, double b, double width) {
    const double s = b - a >= 0.1 ? b - a : 0.1;
    return nameW + barWidth(width) * std::clamp((t - a) / s, 0.0, 1.0);
}

int VellLanes::count() const { return vell_ ? int(vell_->doc().items.size()) : 0; }

QSize VellLanes::sizeHint() const { return {0, height_}; }

// The inner max keeps the upper limit at 0 for fewer than four rows; std::clamp must not be given
// a limit below its lower one. Six items allow an offset of up to 48.
void VellLanes::clampOffset() { offset_ = std::clamp(offset_, 0.0, std::max((count() - kShownRows) * rowH, 0.0)); }

void VellLanes::refresh() {
    const int wanted = int(wantedHeight(count()));
    if (wanted != height_) {
        height_ = wanted;
        updateGeometry();
    }
    // After items have gone, the old offset can lie beyond the last row, so it is limited again
    // before drawing.
    clampOffset();
    update();
}

void VellLanes::wheelEvent(QWheelEvent* event) {
    // A touchpad gives pixels; a wheel step scrolls 15 points, as a line does.
    const QPoint pixels = event->pixelDelta();
    offset_ -= pixels.isNull() ? event->angleDelta().y() / 8.0 : pixels.y();
    clampOffset();
    update();
}

void VellLanes::paintEvent(QPaintEvent*) {
    if (!vell_ || vell_->doc().items.empty() || height() <= 10) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width(), V = std::max(height() - 10.0, 0.0), w = barWidth(W);
    p.fillPath(cutBezier(QRectF(0, 0, W, V), 10), Theme::panel);
    const auto [a, b] = vell_->span();
    p.save();
    // Rows scrolled partly out of view are cut off here, 4 inside the panel's upper and lower
    // edges; the playhead line is cut by the same clip.
    p.setClipRect(QRectF(0, 4, W, V - 8));
    p.setFont(laneFont());
    const std::vector<VellItem>& items = vell_->doc().items;
    for (size_t i = 0; i < items.size(); ++i) {
        const VellItem& item = items[i];
        const double y = top + rowH * double(i) - offset_;
        const bool selected = vell_->selected() == item.id;
        if (selected) p.fillRect(QRectF(4, y, W - 8, 22), Theme::raise);
        const QColor swatch = item.kind == VellKind::spot ? Theme::dim : VellRender::color(item.color);
        p.fillPath(cutBezier(QRectF(12, y + 6, 10, 10), 3), swatch);
        line(p, QRectF(30, y + 3, 122, 17), item.title() + QStringLiteral(" · ") + Cameras::label(item.camera()),
             selected ? Theme::fg : Theme::dim);
        p.fillRect(QRectF(nameW, y + 2, w, 18), kTrack);
        // Strict on both sides, so an item that only touches the span's edge gets no bar. The
        // press handler uses the same test, so only a drawn bar can be dragged.
        if (a < item.to && item.from < b) {
            // At least 8 wide, so a very short item stays visible.
            const double x1 = xOf(item.from, a, b, W), x2 = std::max(xOf(item.to, a, b, W), x1 + 8);
            QColor bar = swatch;
            bar.setAlphaF(item.hidden ? 0.18 : selected ? 1.0 : 0.6);
            p.fillPath(cutBezier(QRectF(x1, y + 4, x2 - x1, 14), 5), bar);
            QColor grip = Theme::bg;
            grip.setAlphaF(0.55);
            p.fillRect(QRectF(x1 + 2, y + 7, 3, 8), grip);
            p.fillRect(QRectF(x2 - 5, y + 7, 3, 8), grip);
        } else if (std::isfinite(item.from) && std::abs(item.from) < double(std::numeric_limits<int>::max())) {
            // The surrounding test matters because converting a double that int cannot hold is
            // undefined. A start of 75.4 reads "at 1:15".
            const int whole = int(item.from);
            line(p, QRectF(170, y + 3, w - 20, 17),
                 QString::asprintf("at %d:%02d, click the name to go there", whole / 60, whole % 60), Theme::dim);
        }
        line(p, QRectF(nameW + w + 14, y + 3, 40, 17), item.hidden ? QStringLiteral("Show") : QStringLiteral("Hide"),
             Theme::fg);
        line(p, QRectF(nameW + w + 62, y + 3, 50, 17), QStringLiteral("Delete"), Theme::fg);
    }
    const double now = vell_->now();
    if (a <= now && now <= b) p.fillRect(QRectF(xOf(now, a, b, W) - 0.75, 0, 1.5, V), Theme::fg);
    p.restore();
}

void VellLanes::mousePressEvent(QMouseEvent* event) {
    if (!vell_) return;
    if (VellCanvas* canvas = vell_->canvas()) canvas->setFocus(Qt::MouseFocusReason);
    const QPointF p = event->position();
    // The inverse of the row position in paintEvent. floor is needed above the first row: y = 3
    // unscrolled gives -0.125, which becomes -1, where plain truncation would pick row 0.
    const int row = int(std::floor((p.y() - top + offset_) / rowH));
    const std::vector<VellItem>& items = vell_->doc().items;
    if (row < 0 || row >= int(items.size())) return;
    // A copy, so that the id and times used below do not depend on the list after the controller's
    // calls have run.
    const VellItem item = items[size_t(row)];
    const double w = barWidth(width());
    // Tested from the right: "Delete" is drawn from 62 past the bar area and "Hide" from 14, and
    // each takes presses from a little before its text.
    if (p.x() > nameW + w + 56) {
        vell_->remove(item.id);
    } else if (p.x() > nameW + w + 6) {
        vell_->change(item.id, [](VellItem& i) { i.hidden = !i.hidden; });
        vell_->commit();
    } else {
        vell_->reveal(item.id);
        // Read after reveal, since bringing the item on screen can change the span the bars are
        // laid over.
        const auto [a, b] = vell_->span();
        if (a < item.to && item.from < b && p.x() >= nameW) {
            const double s = std::max(b - a, 0.1);
            const double start = std::max((item.from - a) / s * w + nameW, nameW);
            const double end = std::min((item.to - a) / s * w + nameW, nameW + w);
            // The start is tested first, so it wins on a bar so short that both grips reach the
            // press.
            const int mode = std::abs(p.x() - start) < kGrip ? 0 : std::abs(p.x() - end) < kGrip ? 1 : 2;
            drag_ = Drag{item.id, mode, p.x(), item.from, item.to};
        }
    }
}

void VellLanes::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_ || !vell_) return;
    const auto [a, b] = vell_->span();
    // Measured from the press, not from the last move, so rounding does not add up. With a span of
    // 10 s over a bar area of 312, moving 78 to the right gives 2.5 s.
    const double dt = (b - a) * (event->position().x() - drag_->x) / barWidth(width());
    const double total = vell_->total();
    const Drag d = *drag_;
    vell_->change(d.id, [&](VellItem& i) {
        switch (d.mode) {
        case 0:
            i.from = std::max(0.0, std::min(d.from + dt, d.to - kShortest));
            break;
        case 1:
            // The outer max makes the shortest length win over the recording's end when both
            // cannot hold.
            i.to = std::max(d.from + kShortest, std::min(d.to + dt, total));
            break;
        default: {
            // The shift is limited rather than each end, which keeps the length: an item from 2 to
            // 5 dragged by -3 shifts by -2 and lands on 0 to 3.
            const double shift = std::max(-d.from, std::min(dt, total - d.to));
            i.from = d.from + shift;
            i.to = d.to + shift;
        }
        }
    });
}

void VellLanes::mouseReleaseEvent(QMouseEvent*) {
    if (!drag_) return;
    drag_.reset();
    // The moves only change the item; this one commit closes the whole drag.
    if (vell_) vell_->commit();
}
