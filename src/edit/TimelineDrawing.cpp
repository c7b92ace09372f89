// How the timeline paints itself, back to front. The view has no background: the panel behind
// it shows through.
#include "edit/TimelineView.h"

#include "core/Camera.h"
#include "edit/EditModel.h"
#include "kit/Paint.h"
#include "kit/Theme.h"
#include "kit/TimeText.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace {
const QColor kKept = Theme::rgb(0xF1D58C);
const QColor kDeep = Theme::rgb(0x0C0E10);
const QColor kInk = Theme::rgb(0x101214);
// With the coarsest steps, 60 s between minor ticks, this limit is reached at a window of
// 6,000,000 s; past it the ruler draws nothing.
constexpr double kMaxTicks = 100000;

// Outlines keep their corners square and their points sharp (Qt would bevel them).
QPen strokePen(const QColor& colour, double width) {
    QPen pen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// A label that kept() has measured and placed but not painted. run() paints it after the playhead,
// so the lines drawn in between do not cross the words.
struct KeptLabel {
    QString text;
    QPointF at;
    double width;
};

// One redraw: the window's numbers, worked out once, and the passes.
class Passes {
public:
    // The three heights depend on the motion lane and must change together, because everything
    // ends on one bottom edge. Without motion 18 + 106, 56 + 68 and 108 + 16 all give 124; with it
    // 18 + 140, 56 + 102 and 142 + 16 all give 158.
    Passes(const TimelineView& v, QPainter& p)
        : v(v), p(p), W(v.usableWidth()), end(v.visibleEnd()), span(v.span()), zoomed(v.zoomedView()),
          lineH(v.hasMotion() ? 140 : 106), pieceH(v.hasMotion() ? 102 : 68),
          fsdY(v.hasMotion() ? 142 : 108) {}

    // The order of the calls is the stacking order. Each pass expects the painter without pen or
    // brush and leaves it that way, so a pass that sets either one must reset it before returning.
    void run() {
        ruler();
        // In a zoomed view kept() returns no labels and draws no outlines, so this heading takes
        // their place.
        if (zoomed && !v.cuts().empty())
            Paint::text(p, {0, 4}, QStringLiteral("Kept piece"), Theme::bodyW(11, 500), kKept);
        pins();
        laneLabels();
        p.fillRect(QRectF(TimelineView::left, TimelineView::editY, W, TimelineView::editH), Theme::panel);
        p.fillRect(QRectF(TimelineView::left, fsdY, W, TimelineView::fsdH), Theme::panel);
        switches();
        if (v.hasMotion()) motion();
        fsd();
        clipBounds();
        removed();
        const std::vector<KeptLabel> labels = kept();
        trigger();
        selectionArea();
        if (const auto s = v.skimmer(); s && v.visible(*s))
            p.fillRect(QRectF(v.xOf(*s) - 0.5, 18, 1, lineH), kKept);
        playhead();
        // Each label gets a dark plate, 4 points wider than the text on both sides, to stay
        // readable over the lines already painted.
        for (const KeptLabel& l : labels) {
            p.fillRect(QRectF(l.at.x() - 4, l.at.y() - 1, l.width + 8, 15), Theme::rgb(0x15181B));
            Paint::text(p, l.at, l.text, Theme::bodyW(11, 500), kKept);
        }
        // The tags span y 34 to 54 and the kept labels start at 37, so where they meet the tags
        // must be painted last to stay whole.
        selectionTags();
    }

private:
    static double textWidth(const QString& text, const QFont& font) { return Paint::textSize(text, font).width(); }

    void ruler() {
        // With a NaN or infinite end, the break tests in the tick loops would never be true and
        // painting would not return.
        if (!std::isfinite(v.viewA()) || !std::isfinite(end)) return;
        double major = 300;
        // Takes the finest step that splits the window into at most 14 parts. For 60 s, steps 1
        // and 2 give 60 and 30 parts and step 5 gives 12, so labels come every 5 s and minor ticks
        // every 1 s. Windows over 4200 s keep the 300 s step.
        for (double step : {1, 2, 5, 10, 15, 30, 60, 120, 300}) {
            if (span / step <= 14) {
                major = step;
                break;
            }
        }
        const double minor = major / 5;
        // A clip that claims a length of years would make these loops endless; no real
        // recording comes near this many ticks.
        if ((end - v.viewA()) / minor > kMaxTicks) return;
        // Each time is computed as k * minor instead of being summed up, so rounding errors do not
        // pile up along the ruler. Rounding down may start one tick before the window, which the
        // test in the loop leaves out.
        for (double k = std::floor(v.viewA() / minor);; ++k) {
            const double t = k * minor;
            if (t > end + 0.001) break;
            if (t >= v.viewA()) p.fillRect(QRectF(v.xOf(t), 22, 1, 4), Theme::line);
        }
        for (double k = std::floor(v.viewA() / major);; ++k) {
            const double t = k * major;
            if (t > end + 0.001) break;
            // The millisecond of slack keeps the label of a tick that lies on the window's start
            // when viewA is a rounding error above it.
            if (t < v.viewA() - 0.001) continue;
            p.fillRect(QRectF(v.xOf(t), 18, 1, 10), Theme::line);
            Paint::text(p, {v.xOf(t) + 4, 4}, TimeText::whole(t), Theme::body(11), Theme::dim);
        }
    }

    void pins() {
        p.setPen(strokePen(kInk, 1));
        for (const TimelineView::Pin& pin : v.pins()) {
            if (!v.visible(pin.t)) continue;
            const double x = v.xOf(pin.t);
            p.setBrush(Theme::cam(pin.cam));
            p.drawPolygon(QPolygonF({QPointF(x - 6, 18), QPointF(x + 6, 18), QPointF(x, 30)}));
        }
        // The trigger flag and the playhead's knob are drawn as shapes later and would get this
        // outline if the pen stayed set.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::NoBrush);
    }

    void laneLabels() {
        Paint::text(p, {0, 62}, QStringLiteral("Edit"), Theme::body(11), Theme::dim);
        // The name follows the skimmer while there is one, otherwise the playhead.
        const Camera shown = v.camAt(v.skimmer().value_or(v.playhead()));
        Paint::text(p, {0, 78}, Cameras::label(shown), Theme::bodyMedium(12), Theme::fg);
        Paint::text(p, {0, fsdY + 1}, QStringLiteral("FSD"), Theme::body(11), Theme::dim);
    }

    void switches() {
        const auto& sw = v.switches();
        const QFont font = Theme::bodyMedium(12);
        for (size_t i = 0; i < sw.size(); ++i) {
            const double a = std::max(sw[i].t, v.viewA());
            // A switch lasts until the next one's time, the last one until the recording's end, so
            // the list has to be in time order. An entry that does not start before its successor
            // gets no block.
            const double b = std::min(end, i + 1 < sw.size() ? sw[i + 1].t : v.total());
            if (!(a < b)) continue;
            const double xa = v.xOf(a);
            // A very short switch still gets 6 points. What sticks out past its end is covered by
            // the next block, which is painted afterwards from its own start.
            const double w = std::max(v.xOf(b) - xa, 6.0);
            p.fillRect(QRectF(xa, TimelineView::editY, w, TimelineView::editH), Theme::cam(sw[i].cam));
            p.fillRect(QRectF(xa, TimelineView::editY, 1, TimelineView::editH), Theme::rgb(0xFFFFFF, 0.18));
            // The label moves past a removed piece that covers its start (one pass).
            double lx = xa + 6;
            bool startCovered = false;
            for (const auto& [cs, ce] : v.cuts()) {
                const double cx0 = v.xOf(cs), cx1 = v.xOf(ce);
                // A block starting at x 200 wants its label at 206. A cut from 190 to 260 moves it
                // to 266, and a later cut in the list can push it on from there. Cuts that end at
                // or before the block's start are passed over.
                if (lx >= cx0 && cx1 > lx - 6) lx = cx1 + 6;
                if (cx0 <= xa + 4 && xa + 4 < cx1) startCovered = true;
            }
            // The full name needs 38 points after its shifted start. Failing that, the camera's
            // number is written at the block's start, if the block has 14 points and no cut hides
            // that spot.
            if (xa + w > lx + 38)
                Paint::text(p, {lx, 69}, Cameras::label(sw[i].cam), font, Qt::white);
            else if (w >= 14 && !startCovered)
                Paint::text(p, {xa + 4, 69}, QString::number(Cameras::raw(sw[i].cam) + 1), font, Qt::white);
        }
    }

    void motion() {
        Paint::text(p, {0, 114}, QStringLiteral("Motion"), Theme::body(11), Theme::dim);
        p.fillRect(QRectF(TimelineView::left, 106, W, TimelineView::motionH), kDeep);
        p.setPen(strokePen(Theme::line, 1));
        p.drawRect(QRectF(TimelineView::left + 0.5, 106.5, W - 1, TimelineView::motionH - 1));
        p.setPen(Qt::NoPen);
        p.save();
        // Screen blending lightens instead of covering, so bars of several cameras at the same
        // moment all show through. The save and restore around it keep the mode away from later
        // passes.
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        // The lane is divided into slots about 3 points wide, at least one even in a very narrow
        // widget. A width of 600 gives 200 slots with bars of 2.5 points and a gap of 0.5.
        const int n = std::max(int(W / 3), 1);
        const double barW = std::max(W / n - 0.5, 1.0);
        for (const auto& [cam, scores] : v.motion()) {
            std::vector<double> buckets(size_t(n), 0);
            for (const TimelineView::Score& s : scores) {
                if (!v.visible(s.t)) continue;
                // A reading exactly at the window's end computes to n, one past the last slot, and
                // is counted in the last one.
                const int i = std::min(int((s.t - v.viewA()) / span * n), n - 1);
                // A slot keeps its highest reading, so a brief peak stays visible however many
                // readings share the slot.
                buckets[size_t(i)] = std::max(buckets[size_t(i)], s.z);
            }
            for (int i = 0; i < n; ++i) {
                // A score of 15 or more fills the lane's 30 points; a score of 6 gives 0.4 and a
                // bar of 12 points. Scores under 0.9 fall below the 0.06 limit and draw nothing.
                const double h = std::min(buckets[size_t(i)] / 15, 1.0);
                if (!(h >= 0.06)) continue;
                const double barH = h * TimelineView::motionH;
                p.fillRect(QRectF(TimelineView::left + i * W / n, 136 - barH, barW, barH), Theme::cam(cam));
            }
        }
        p.restore();
    }

    void fsd() {
        for (const auto& [s, e] : v.fsd()) {
            const double a = std::max(s, v.viewA()), b = std::min(e, end);
            if (!(a < b)) continue;
            const double xa = v.xOf(a);
            p.fillRect(QRectF(xa, fsdY, std::max(v.xOf(b) - xa, 2.0), TimelineView::fsdH), Theme::rgb(0xD9A93A));
        }
        // Scan progress comes first. The "No FSD" text waits until the scan is done, so an empty
        // list before that shows no message.
        QString text;
        if (const auto r = v.fsdReading())
            text = QStringLiteral("Reading FSD data, %1 of %2 clips").arg(r->done).arg(r->total);
        else if (v.fsd().empty() && v.fsdDone())
            text = QStringLiteral("No FSD in this recording");
        if (!text.isEmpty()) Paint::text(p, {120, fsdY + 1}, text, Theme::body(11), Theme::dim);
    }

    void clipBounds() {
        QPen pen(Theme::rgb(0xFFFFFF, 0.18), 1);
        pen.setDashPattern({3, 3});
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        for (double b : v.bounds()) {
            // A bound on either edge of the window is left out, such as a clip starting at 0 when
            // the whole recording is shown.
            if (!(v.viewA() < b && b < end)) continue;
            const double x = v.xOf(b) + 0.5;
            p.drawLine(QPointF(x, TimelineView::editY), QPointF(x, fsdY + TimelineView::fsdH));
        }
        p.setPen(Qt::NoPen);
    }

    void removed() {
        const QFont font = Theme::body(11);
        const double top = TimelineView::editY, H = pieceH;
        for (const auto& [s, e] : v.cuts()) {
            const double a = std::max(s, v.viewA()), b = std::min(e, end);
            if (!(a < b)) continue;
            const double xa = v.xOf(a), xb = v.xOf(b);
            const QRectF r(xa, top, xb - xa, H);
            p.save();
            // The hatch lines begin and end outside the piece, so without the clip they would run
            // into its neighbours.
            p.setClipRect(r);
            p.fillRect(r, Theme::rgb(0x0C0E10, zoomed ? 1 : 0.7));
            QPainterPath hatch;
            // Every line rises H over a run of H, so the first must start H to the left for the
            // upper left corner to be hatched too. For a piece at x 200 with H 68 it runs from 132
            // at the bottom to 200 at the top.
            for (double x = r.left() - H; x < r.right(); x += 12) {
                hatch.moveTo(x, r.bottom());
                hatch.lineTo(x + H, top);
            }
            QPen pen(zoomed ? Theme::rgb(0x23282D) : Theme::rgb(0x8A939C, 0.16), 6);
            pen.setCapStyle(Qt::FlatCap);
            p.strokePath(hatch, pen);
            p.restore();
            p.fillRect(QRectF(xa, top, 1, H), Theme::dim);
            p.fillRect(QRectF(xb - 1, top, 1, H), Theme::dim);
            // The length is that of the whole cut, even when the window shows just a part of it. A
            // cut of 75.9 s reads "75.9s" when zoomed and "Removed 1:15" otherwise.
            const QString label = zoomed ? TimeText::seconds(e - s) : QStringLiteral("Removed ") + TimeText::whole(e - s);
            const QSizeF size = Paint::textSize(label, font);
            if (size.width() + 8 < xb - xa)
                Paint::text(p, {(xa + xb - size.width()) / 2, (H - size.height()) / 2 + top}, label, font, Theme::dim);
        }
    }

    // Outlines the kept pieces now and hands their labels back for run() to paint later. A zoomed
    // view or an edit without cuts yields an empty list.
    std::vector<KeptLabel> kept() {
        std::vector<KeptLabel> labels;
        if (zoomed || v.cuts().empty()) return labels;
        const QFont font = Theme::bodyW(11, 500);
        // The outline starts at y 54 and ends at 126 or 160, so it stands 2 points outside the
        // lanes at top and bottom.
        const double outlineH = v.hasMotion() ? 106 : 72;
        double lastEnd = 0;
        for (const auto& [a, b] : EditModel::keepRanges(v.cuts(), v.total(), 0.05)) {
            const auto xs = v.clipX({a, b});
            if (!xs) continue;
            const auto [x0, x1] = *xs;
            const double w = x1 - x0;
            // A tiny piece gets an outline of 8 points around its middle: one from x 300 to 302 is
            // outlined from 297 to 305. The extra width lies over removed hatching, so it is
            // filled with the camera's colour below.
            const double ow = w < 8 ? 8 : w;
            const QRectF outline((x0 + x1 - ow) / 2, 54, ow, outlineH);
            if (w < 8)
                p.fillRect(QRectF(outline.left(), TimelineView::editY, ow, TimelineView::editH), Theme::cam(v.camAt(a)));
            p.setPen(strokePen(kKept, 2));
            p.drawRect(outline.adjusted(0.5, 0.5, -0.5, -0.5));
            p.setPen(Qt::NoPen);
            const QString text = QStringLiteral("Kept ") + TimeText::whole(b - a);
            const double tw = textWidth(text, font);
            double lx = outline.center().x() - tw / 2;
            // The centred label is pushed inside the lane. The left limit is applied last and wins
            // when the text is wider than the lane.
            lx = std::max(std::min(lx, v.width() - 12 - tw), TimelineView::left);
            // A label that would start within 8 points of the previous one's end is dropped, while
            // its outline stays. This compares with the last accepted label alone, so it counts on
            // pieces coming from left to right.
            if (lx > lastEnd) {
                labels.push_back({text, {lx, 37}, tw});
                lastEnd = lx + tw + 8;
            }
        }
        return labels;
    }

    void trigger() {
        if (!v.trig()) return;
        // Same limit as in triggerTime(), so the flag is drawn where presses and hovering look for
        // it.
        const double t = std::min(*v.trig(), v.total());
        if (!v.visible(t)) return;
        const double x = v.xOf(t);
        p.fillRect(QRectF(x - 1, 18, 2, lineH), QColor::fromRgbF(0.957f, 0.965f, 0.973f, 0.85f));
        const QPolygonF flag({QPointF(x - 7, 16), QPointF(x + 7, 16), QPointF(x + 7, 28), QPointF(x, 36),
                              QPointF(x - 7, 28)});
        p.setBrush(Theme::rgb(0xF4F6F8));
        p.drawPolygon(flag);
        p.setBrush(Qt::NoBrush);
        const QFont font = Paint::kerned(Theme::head(11), 0.9);
        // In the last fifth of the window the word moves to the left of the flag, where it has
        // room.
        const double tx = (t - v.viewA()) / span > 0.8 ? x - 12 - textWidth(v.trigTag, font) : x + 12;
        Paint::text(p, {tx, 21}, v.trigTag, font, Theme::rgb(0xF4F6F8));
    }

    void selectionArea() {
        if (!v.sel()) return;
        const auto xs = v.clipX(*v.sel());
        if (!xs) return;
        // A selection too short to see at this zoom is still drawn 2 points wide.
        const QRectF r(xs->first, TimelineView::editY, std::max(xs->second - xs->first, 2.0), pieceH);
        p.fillRect(r, Theme::rgb(0xE4E9EC, 0.16));
        p.setPen(strokePen(Qt::white, 1));
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(Qt::NoPen);
    }

    void playhead() {
        if (!v.visible(v.playhead())) return;
        const double x = v.xOf(v.playhead());
        p.fillRect(QRectF(x - 1, 18, 2, lineH), Qt::white);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(x - 5, 12, 10, 14), 3, 3);
        p.setBrush(Qt::NoBrush);
    }

    void selectionTags() {
        if (!v.sel()) return;
        const auto [start, stop] = *v.sel();
        const double a = std::max(start, v.viewA()), b = std::min(stop, end);
        if (!(a < b)) return;
        const double x0 = v.xOf(a), x1 = v.xOf(b);
        const QFont font = Theme::bodyW(12, 700);
        const double d = stop - start;
        const QString duration = d < 60 ? TimeText::seconds(d) : TimeText::clock(d);
        const double durationW = textWidth(duration, font);
        // The duration goes on a plate inside the selection if it fits with 7 points to spare on
        // each side; otherwise it is added to the OUT tag.
        const bool pill = x1 - x0 > durationW + 14;
        const QString in = QStringLiteral("IN ") + TimeText::clock(start);
        const QString out = QStringLiteral("OUT ") + TimeText::clock(stop) + (pill ? QString() : QStringLiteral(" · ") + duration);
        const double inW = std::ceil(textWidth(in, font)) + 16, outW = std::ceil(textWidth(out, font)) + 16;
        // IN ends at the selection's start but moves left until both tags and a gap of 4 fit. With
        // width 800, tags of 80 and 90 and a start at 780, it goes to 626 instead of 700, and OUT
        // goes to 710, ending exactly at 800.
        const double inX = std::max(std::min(x0 - inW, v.width() - inW - outW - 4), 0.0);
        const double outX = std::min(std::max(inX + inW + 4, x1), v.width() - outW);
        tag(inX, inW, in, font);
        tag(outX, outW, out, font);
        if (pill) {
            const QRectF r((x0 + x1 - durationW) / 2 - 6, v.hasMotion() ? 122 : 88, durationW + 12, 18);
            p.fillRect(r, Theme::rgb(0x101214, 0.85));
            Paint::text(p, {r.left() + 6, r.top() + 1}, duration, font, Qt::white);
        }
    }

    // A selection tag: its top-left and bottom-right corners cut by 5 points.
    void tag(double x, double w, const QString& text, const QFont& font) {
        const QPolygonF shape({QPointF(x + 5, 34), QPointF(x + w, 34), QPointF(x + w, 49), QPointF(x + w - 5, 54),
                               QPointF(x, 54), QPointF(x, 39)});
        p.setBrush(Theme::accent);
        p.drawPolygon(shape);
        p.setBrush(Qt::NoBrush);
        Paint::text(p, {x + 8, 36}, text, font, Theme::accentFg);
    }

    const TimelineView& v;
    QPainter& p;
    const double W, end, span;
    const bool zoomed;
    const double lineH, pieceH, fsdY;
};
}  // namespace

// Passes copies the window's numbers when it is built, so it is made anew for each paint and not
// kept.
void TimelineView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    Passes(*this, p).run();
}
