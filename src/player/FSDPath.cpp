/*
 * Turns the recorded track after a given moment into a ribbon in picture space and paints it.
 * draw() calls shape(), which takes length and opacity from reveal(), integrates the samples after
 * t into ground points, offsets them to both sides and projects them; paint() then fills the
 * outline and edges with gradients from colors(). The code looks back from t for the driving state
 * and forward for the route, so the data must be sorted by time and reach beyond t. Nothing is
 * kept between calls.
 */
#include "player/FSDPath.h"

#include "platform/Defaults.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kStale = 0.5;     // seconds: older data draws no ribbon
constexpr double kGap = 1;         // seconds: a longer break in the data ends the path
constexpr double kStepCap = 0.2;   // seconds: a longer step counts as this long
constexpr double kSample = 0.5;    // metres of travel between recorded points
constexpr double kNear = 2;        // metres of path skipped in front of the camera
constexpr double kAhead = 2.5;     // metres: edge points closer than this are skipped

using Ramp = std::vector<std::pair<double, double>>;
const Ramp kNearRamp{{526, 0}, {545, 0.015}, {570, 0.04}, {600, 0.08}, {640, 0.14}, {690, 0.24}, {750, 0.35}, {800, 0.43}};
const Ramp kBottomFade{{800, 1}, {840, 0.98}, {885, 0.5}, {916, 0}};

double smooth(double x) { return x * x * (3 - 2 * x); }

// Piecewise-linear lookup, held flat beyond both ends.
double curve(const Ramp& points, double x) {
    if (x <= points.front().first) return points.front().second;
    if (x > points.back().first) return points.back().second;
    for (size_t i = 1; i < points.size(); ++i) {
        if (x <= points[i].first) {
            const auto [x0, y0] = points[i - 1];
            const auto [x1, y1] = points[i];
            // Row 720 on kNearRamp lies halfway between 690 and 750, so it gives 0.24 + 0.11 * 0.5
            // = 0.295.
            return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        }
    }
    // Only NaN gets this far; it reads as the last value.
    return points.back().second;
}

// The number of points at or before t.
size_t before(const std::vector<TurnFinder::P>& data, double t) {
    // The binary search needs ascending times. Points at exactly t are counted, so the one before
    // the result is the newest usable one.
    return size_t(std::upper_bound(data.begin(), data.end(), t, [](double v, const TurnFinder::P& p) { return v < p.t; }) -
                  data.begin());
}

QLinearGradient ramp(const std::array<QColor, 25>& colors) {
    QLinearGradient g(QPointF(0, FSDPath::rows.front()), QPointF(0, FSDPath::rows.back()));
    for (size_t i = 0; i < colors.size(); ++i)
        g.setColorAt((FSDPath::rows[i] - FSDPath::rows.front()) / (FSDPath::rows.back() - FSDPath::rows.front()), colors[i]);
    return g;
}
}  // namespace

bool FSDPath::fits() { return Defaults::standard().string(QStringLiteral("car")) == QStringLiteral("cybertruck"); }

bool FSDPath::on() { return fits() && Defaults::standard().string(QStringLiteral("fsdpath")) != QStringLiteral("off"); }

QPointF FSDPath::project(QPointF ground, double lift) {
    // At zero lift a point 10 m ahead lands on row 456 + 3150 / 10 = 771, one 50 m ahead on row
    // 519. The distance must not be zero; shape() passes only points beyond kAhead.
    return {cx + focal * ground.x() / ground.y(), horizon + lift + focal * eye / ground.y()};
}

std::pair<double, double> FSDPath::reveal(const std::vector<TurnFinder::P>& data, double t) {
    const size_t n = before(data, t);
    if (n == 0 || !(t - data[n - 1].t < kStale)) return {0, 0};
    const TurnFinder::P& last = data[n - 1];
    const bool engaged = last.fsd;
    const std::pair<double, double> steady = engaged ? std::pair(full, 1.0) : std::pair(0.0, 0.0);
    double a = last.t;
    // Walks back through the current state's run, moving a to its earliest sample. A run of 4 s
    // outlasts both the 2.4 s growth and the 1.4 s shrinking, and a gap hides when the change
    // came, so both give the steady state.
    for (size_t i = n - 1; i-- > 0;) {
        const TurnFinder::P& p = data[i];
        if (a - p.t >= kGap) return steady;
        if (p.fsd == engaged) {
            if (t - p.t >= 4) return steady;
            a = p.t;
            continue;
        }
        // The state changed at a.
        const double e = t - a;
        const double b = engaged ? e / 2.4 : 1 - e / 1.4;
        if (!(b > 0)) return {0, 0};
        // Opacity is complete at b = 0.45, before the length is. At 1.2 s after engaging b is 0.5:
        // 4 + 46 * 0.5 = 27 m at full opacity. 0.7 s after disengaging gives the same.
        const double c = std::min(b, 1.0), d = std::min(b / 0.45, 1.0);
        return {4 + 46 * smooth(c), smooth(d)};
    }
    return steady;
}

std::optional<FSDPath::Shape> FSDPath::shape(const std::vector<TurnFinder::P>& data, double t, double lift) {
    const auto [length, strength] = reveal(data, t);
    if (!(length > 0.5)) return std::nullopt;
    const size_t n = before(data, t);
    if (n == 0 || !(t - data[n - 1].t < kStale)) return std::nullopt;
    const size_t i = n - 1;
    const double h0 = data[i].heading;
    double x = 0, y = 0, d = 0, r = 0;
    std::vector<QPointF> recorded{{0, 0}};
    for (size_t j = i + 1; j < data.size() && d < length + 4; ++j) {
        const double dt = data[j].t - data[j - 1].t;
        if (dt > kGap) break;
        const double step = std::clamp(dt, 0.0, kStepCap) * std::fabs(data[j].v);
        // Relative to the heading at t, so y points where the car points now. Wrapping is
        // harmless: 350 to 10 degrees gives -340, with the sine and cosine of 20.
        const double angle = (data[j].heading - h0) * kPi / 180;
        x += std::sin(angle) * step;
        y += std::cos(angle) * step;
        d += step;
        if (d - r >= kSample) {
            recorded.emplace_back(x, y);
            r = d;
        }
    }
    // Six points beyond the origin mean at least 3 m of travel, so a standing car gets no ribbon.
    if (recorded.size() < 7) return std::nullopt;

    std::vector<QPointF> left, right;
    double s = 0;
    const size_t last = recorded.size() - 1;
    for (size_t k = 0; k <= last; ++k) {
        if (k > 0) s += std::hypot(recorded[k].x() - recorded[k - 1].x(), recorded[k].y() - recorded[k - 1].y());
        if (s > length + 2) break;
        if (s < kNear) continue;
        // Spans two points either side, fewer at the ends, which evens out the jitter of single
        // steps.
        QPointF dir = recorded[std::min(k + 2, last)] - recorded[k >= 2 ? k - 2 : 0];
        const double len = std::hypot(dir.x(), dir.y());
        dir = len < 0.01 ? QPointF(0, 1) : dir / len;
        const QPointF at = recorded[k];
        const QPointF l(at.x() - half * dir.y(), at.y() + half * dir.x());
        const QPointF rt(at.x() + half * dir.y(), at.y() - half * dir.x());
        // Projection divides by y, so a pair with either edge too near or behind the camera is
        // dropped whole. Left and right therefore keep equal lengths and match by index.
        if (!(l.y() > kAhead && rt.y() > kAhead)) continue;
        left.push_back(project(l, lift));
        right.push_back(project(rt, lift));
    }
    if (left.size() < 3) return std::nullopt;

    Shape out;
    // Filled by winding: where the road doubles back over itself the ribbon stays filled.
    out.outline.setFillRule(Qt::WindingFill);
    out.outline.moveTo(left.front());
    for (size_t k = 1; k < left.size(); ++k) out.outline.lineTo(left[k]);
    for (size_t k = right.size(); k-- > 0;) out.outline.lineTo(right[k]);
    out.outline.closeSubpath();
    for (const auto* side : {&left, &right}) {
        out.edges.moveTo(side->front());
        for (size_t k = 1; k < side->size(); ++k) out.edges.lineTo((*side)[k]);
    }
    out.tip = length < 49.5 ? (left.back().y() + right.back().y()) / 2 : 0;
    out.strength = strength;
    out.lift = lift;
    return out;
}

std::array<QColor, 25> FSDPath::colors(double tip, double strength, double lift, bool edge) {
    std::array<QColor, 25> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double row = rows[i];
        // The near ramp moves with the lift, as the projected road does; the bottom fade stays
        // fixed to the picture.
        double a = curve(kNearRamp, row - lift) * curve(kBottomFade, row) * strength;
        // Fades in over the 90 rows below the tip: with the tip at 675, row 720 keeps half its
        // opacity.
        if (tip > 0) a *= smooth(std::clamp((row - tip) / 90, 0.0, 1.0));
        out[i] = edge ? QColor::fromRgbF(1, 0.86f, 0.5f, float(std::clamp(0.9 * a, 0.0, 1.0)))
                      : QColor::fromRgbF(232 / 255.f, 181 / 255.f, 66 / 255.f, float(std::clamp(a, 0.0, 1.0)));
    }
    return out;
}

void FSDPath::paint(QPainter& p, const Shape& shape) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient ends at the first and last rows: nothing is drawn beyond them.
    p.setClipRect(QRectF(0, rows.front(), 1448, rows.back() - rows.front()), Qt::IntersectClip);
    p.fillPath(shape.outline, ramp(colors(shape.tip, shape.strength, shape.lift, false)));
    QPainterPathStroker stroker;
    stroker.setWidth(1.8);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(2);
    p.fillPath(stroker.createStroke(shape.edges), ramp(colors(shape.tip, shape.strength, shape.lift, true)));
    p.restore();
}

void FSDPath::draw(QPainter& p, const std::vector<TurnFinder::P>& data, double t, double lift) {
    if (const auto s = shape(data, t, lift)) paint(p, *s);
}
