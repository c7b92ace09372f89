/*
 * Paints driving data as a full-width strip or, without a sample, a small panel, and wraps that
 * painting in a widget. The static draw() scales the painter, works out the width in card units
 * and picks drawStrip() or drawPanel(); a sample wins over a no-data reason. In the widget,
 * setters only store into the card, redraw() asks the OverlayPicture, and the picture is given
 * callbacks for the card's state, its bounds and the drawing. The strip is laid out around the
 * bar's middle, y = 51, and outwards from the speed in the centre.
 */
#include "player/HudView.h"

#include "kit/Paint.h"
#include "kit/Theme.h"
#include "player/OverlayPicture.h"
#include "player/WallGeometry.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <cmath>

// The drawing below writes these out as 28, 46 and 74, so changing a constant alone would not move
// the bar.
static_assert(HudView::stripBar + HudView::stripTop == WallGeometry::cardHeight);

namespace {
constexpr double kRate = 15;  // redraws a second at most: the refresh tick's rate
const QColor kBar = Theme::rgb(0x0B0E11);
const QColor kGreen = Theme::rgb(0x46D37A);
const QColor kGold = Theme::rgb(0xD9A93A);

QColor white(qreal alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }
QColor faded(QColor c, qreal alpha) {
    c.setAlphaF(float(alpha));
    return c;
}
qreal deviceRatio(const QPainter& p) { return p.device() ? p.device()->devicePixelRatioF() : 1; }

QString gearLetter(std::int64_t gear) {
    static const char* const letters[] = {"P", "D", "R", "N"};
    return gear >= 0 && gear <= 3 ? QString::fromLatin1(letters[gear]) : QString();
}

QString assistLabel(std::int64_t ap) {
    if (ap == 2) return QStringLiteral("AUTOSTEER");
    if (ap == 3) return QStringLiteral("TACC");
    // Values without a label of their own, zero included, also end here; for zero labelColor()
    // makes the text faint rather than hiding it.
    return QStringLiteral("FSD ACTIVE");
}

QColor wheelColor(std::int64_t ap) {
    if (ap == 1) return kGold;
    if (ap >= 2) return QColor::fromRgbF(0.79f, 0.79f, 0.79f);
    return white(0.28);
}

QColor labelColor(std::int64_t ap) {
    if (ap == 1) return kGold;
    if (ap >= 2) return faded(Theme::fg, 0.85);
    return faded(Theme::dim, 0.35);
}

void ridges(QPainter& p, qreal x0, qreal x1, std::initializer_list<qreal> ys) {
    QPen pen(kBar, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    for (qreal y : ys) p.drawLine(QPointF(x0, y), QPointF(x1, y));
}

// A pedal in its local 28 x 30 box at `origin`, filled from its foot to `level`.
void pedal(QPainter& p, QPointF origin, const QPainterPath& shape, double level, const QColor& fill,
           qreal ridgeX0, qreal ridgeX1, std::initializer_list<qreal> ridgeYs) {
    p.save();
    p.translate(origin);
    p.scale(0.95, 0.95);
    p.fillPath(shape, white(0.15));
    if (level > 0.01) {
        p.save();
        p.setClipPath(shape);
        // The fill rises from y = 30, and the clip trims it to the pedal: level 0.5 gives h = 14,
        // so it starts at y = 16. Levels above 1 count as full, and the extra unit of height only
        // runs past the foot.
        const qreal h = std::min(level, 1.0) * 28;
        p.fillRect(QRectF(0, 30 - h, 28, h + 1), fill);
        p.restore();
    }
    ridges(p, ridgeX0, ridgeX1, ridgeYs);
    p.restore();
}

QPainterPath brakeShape() {
    QPainterPath path;
    path.addRoundedRect(QRectF(1.5, 14, 25, 14), 3.5, 3.5);
    // The stem meets the pad at y = 14 without overlapping it. Under the path's default odd-even
    // fill an overlap would show as a hole.
    path.moveTo(8, 14);
    path.lineTo(10, 4.2);
    path.cubicTo(10.2, 3, 10.8, 2, 11.8, 2);
    path.lineTo(16.2, 2);
    path.cubicTo(17.2, 2, 17.8, 3, 18, 4.2);
    path.lineTo(20, 14);
    path.closeSubpath();
    return path;
}

QPainterPath acceleratorShape() {
    QPainterPath path;
    path.addRoundedRect(QRectF(7.5, 1.5, 13, 22), 3.5, 3.5);
    path.addRoundedRect(QRectF(4, 24.5, 20, 4), 2, 2);
    return path;
}

void arrow(QPainter& p, bool left, qreal x, bool lit) {
    static const QPointF leftPoints[] = {{12, 1}, {1, 11}, {12, 21}, {12, 15}, {29, 15}, {29, 7}, {12, 7}};
    static const QPointF rightPoints[] = {{18, 1}, {29, 11}, {18, 21}, {18, 15}, {1, 15}, {1, 7}, {18, 7}};
    QPainterPath path;
    const QPointF* points = left ? leftPoints : rightPoints;
    for (int i = 0; i < 7; ++i) {
        // The points lie in a box 22 high, so 42.2 + 0.8 * 11 puts the arrow's middle at 51, the
        // middle of the bar.
        const QPointF at(x + 0.8 * points[i].x(), 42.2 + 0.8 * points[i].y());
        if (i == 0) path.moveTo(at);
        else path.lineTo(at);
    }
    path.closeSubpath();
    if (!lit) {
        p.fillPath(path, white(0.14));
        return;
    }
    Paint::glow(p, path.boundingRect(), faded(kGreen, 0.55), 6 * deviceRatio(p),
                [&](QPainter& q) { q.fillPath(path, kGreen); });
}

void drawStrip(QPainter& p, qreal W, const HudView::Card& card) {
    const Telemetry::Sample& s = *card.sample;
    QLinearGradient shade(QPointF(0, 74), QPointF(0, 28));
    shade.setColorAt(0, faded(kBar, 0.8));
    shade.setColorAt(1, faded(kBar, 0.95));
    p.fillRect(QRectF(0, 28, W, 46), shade);
    p.fillRect(QRectF(0, 28, W, 1), white(0.08));
    // The side margin is 3.2 % of the width but at least 16: 32 at a width of 1000, and 16 from
    // 500 down.
    const qreal m = std::max(16.0, 0.032 * W);

    // The brake is only on or off, while the accelerator is a percentage. With the trend setting
    // on and a trend present, one signed value replaces both, negated for the brake.
    double brake = s.brake ? 1 : 0, accel = s.pedal / 100.0;
    if (Telemetry::showTrend() && s.trend) {
        brake = Telemetry::level(-*s.trend);
        accel = Telemetry::level(*s.trend);
    }
    pedal(p, {m, 36.75}, brakeShape(), brake, Theme::rec, 5, 23, {18.3, 21.5, 24.7});

    const QRectF gearBox(m + 40, 36, 30, 30);
    p.setPen(QPen(white(0.13), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(gearBox.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QFont gearFont = Theme::head(18, QStringLiteral("SemiBold"));
    const QString letter = gearLetter(s.gear);
    const QSizeF letterSize = Paint::textSize(letter, gearFont);
    Paint::text(p, gearBox.center() - QPointF(letterSize.width() / 2, letterSize.height() / 2), letter, gearFont, Theme::fg);

    const qreal r = W - m - 28;
    pedal(p, {r, 36.75}, acceleratorShape(), accel, kGreen, 10.5, 17.5, {6, 9.5, 13, 16.5, 20});

    p.save();
    p.translate(r - 30, 51);
    p.rotate(std::isfinite(s.steer) ? s.steer : 0);
    // Applied to the drawing first: it moves the wheel's centre (16, 16) to the origin, so the
    // rotation turns the wheel in place. A steering angle that is not finite draws it straight.
    p.translate(-16, -16);
    const QColor wheel = wheelColor(s.ap);
    p.setPen(QPen(wheel, 3.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(2, 6.4, 28, 19.2), 7.2, 7.2);
    p.fillRect(QRectF(11.2, 14, 9.6, 4), wheel);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::rec);
    p.drawEllipse(QRectF(14.08, 4.48, 3.84, 3.84));
    p.restore();

    const QFont speedFont = Paint::kerned(Theme::head(26, QStringLiteral("SemiBold")), 0.5);
    const QFont unitFont = Paint::kerned(Theme::head(11, QStringLiteral("Medium")), 1.5);
    // Room for three digits is reserved and the number right-aligned in it, so the unit and arrows
    // stay put when the speed goes from 9 to 10 or 99 to 100.
    const qreal w0 = Paint::textSize(QStringLiteral("000"), speedFont).width();
    const qreal wu = Paint::textSize(QStringLiteral("MPH"), unitFont).width();
    const qreal total = w0 + 5 + wu, left = W / 2 - total / 2;
    const QString number = HudView::speedText(s.speed);
    const QSizeF numberSize = Paint::textSize(number, speedFont);
    const qreal numberY = 51 - numberSize.height() / 2;
    Paint::text(p, {left + w0 - numberSize.width(), numberY}, number, speedFont, Theme::fg);
    // Shifts the smaller unit down by the difference in ascent so that both texts share a
    // baseline.
    const qreal unitY = numberY + QFontMetricsF(speedFont).ascent() - QFontMetricsF(unitFont).ascent();
    Paint::text(p, {left + w0 + 5, unitY}, QStringLiteral("MPH"), unitFont, Theme::dim);

    // An arrow's box is 30 * 0.8 = 24 wide, so starting 44 to the left leaves the same 20 units of
    // space as on the right.
    arrow(p, true, left - 44, s.left && card.blinkOn);
    arrow(p, false, left + total + 20, s.right && card.blinkOn);

    const QFont assistFont = Paint::kerned(Theme::head(12, QStringLiteral("SemiBold")), 1.6);
    const QString label = assistLabel(s.ap);
    const QSizeF labelSize = Paint::textSize(label, assistFont);
    Paint::text(p, {left - 44 - 22 - labelSize.width(), 51 - labelSize.height() / 2}, label, assistFont, labelColor(s.ap));

    const QString line = HudView::topLine(card);
    if (line.isEmpty()) return;
    const QFont lineFont = Paint::kerned(Theme::head(11, QStringLiteral("Medium")), 0.66);
    const QSizeF lineSize = Paint::textSize(line, lineFont);
    const QRectF lineRect(QPointF((W - lineSize.width()) / 2, 28 - lineSize.height() - 9), lineSize);
    Paint::shadowed(p, lineRect, {QColor::fromRgbF(0, 0, 0, 0.7f), {}, 3 * deviceRatio(p)},
                    [&](QPainter& q) { Paint::text(q, lineRect.topLeft(), line, lineFont, faded(Theme::fg, 0.8)); });
}

void drawPanel(QPainter& p, qreal W, const HudView::Card& card) {
    const qreal H = HudView::formHeight(card);
    // Centres the 190-wide panel with its foot at y = 68; a place makes it grow upwards. The shift
    // is not undone here: draw() restores the painter.
    p.translate((W - 190) / 2, 74 - H - 6);
    p.setPen(QPen(white(0.07), 1));
    p.setBrush(QColor::fromRgbF(0.07f, 0.09f, 0.105f, 0.7f));
    p.drawRoundedRect(QRectF(0.5, 0.5, 189, H - 1), 6, 6);
    Paint::text(p, {14, 11}, *card.noData, Theme::bodyMedium(13), Theme::dim);
    if (!card.place.isEmpty()) Paint::text(p, {14, 29}, card.place, Theme::body(11), faded(Theme::dim, 0.8));
}
}  // namespace

QString HudView::speedText(float metresPerSecond) {
    const double v = std::round(double(metresPerSecond) * 2.23694);
    // Checked before the cast, which is undefined for NaN or a value out of range. 13.4 m/s gives
    // 29.97 and so "30"; the integer also turns a rounded -0 into "0".
    if (!std::isfinite(v) || std::fabs(v) > 1e9) return {};
    return QString::number(qint64(v));
}

QString HudView::topLine(const Card& card) {
    QStringList items;
    // Only latitude and longitude both at zero count as no position, so a point on the equator
    // still shows its heading.
    const bool positioned = card.sample && (card.sample->lat != 0 || card.sample->lon != 0);  // NaN counts as set
    if (positioned && Telemetry::showHeading()) items << Telemetry::point(card.sample->heading);
    if (!card.place.isEmpty()) items << card.place;
    return items.join(QStringLiteral("   "));
}

qreal HudView::formHeight(const Card& card) {
    if (card.noData && !card.sample) return card.place.isEmpty() ? 40 : 58;
    return card.place.isEmpty() ? 126 : 149;
}

void HudView::draw(QPainter& p, QSizeF size, const Card& card) {
    if (!card.sample && !card.noData) return;
    // The floor keeps the division finite at scale zero. A view 1448 wide at scale 2 is laid out
    // 724 card units wide.
    const qreal scale = std::max(card.scale, 0.01);
    const qreal W = size.width() / scale;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(card.scale, card.scale);
    if (card.sample) drawStrip(p, W, card);
    else drawPanel(p, W, card);
    p.restore();
}

HudView::HudView(QWidget* parent)
    : QWidget(parent), picture_(new OverlayPicture(this, kRate, [this] { return state(); }, [this] { return bounds(); },
                                                   [this](QPainter& p) { draw(p, size(), card_); })) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void HudView::redraw() { picture_->request(); }

QByteArray HudView::state() const {
    QByteArray sample;
    if (const auto& s = card_.sample)
        sample = pictureState(qint64(s->gear), qint64(s->ap), s->speed, s->pedal, s->steer, s->left, s->right, s->brake,
                              s->trend.has_value(), s->trend.value_or(0), s->lat, s->lon, s->heading);
    // Holds the card's fields and the two settings draw() reads, so a newly drawn value belongs
    // here too. The has_value() flags tell an empty reason from none, and a trend of zero from a
    // missing one.
    return pictureState(sample, card_.place, card_.scale, card_.noData.value_or(QString()), card_.noData.has_value(),
                        card_.blinkOn, Telemetry::showHeading(), Telemetry::showTrend());
}

// Uses the same test as draw(): empty when neither a sample nor a reason is set.
QRect HudView::bounds() const { return card_.sample || card_.noData ? rect() : QRect(); }

QSize HudView::sizeHint() const {
    const bool panel = card_.noData && !card_.sample;
    return QSize(panel ? 190 : 276, int(formHeight(card_)));
}

void HudView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    picture_->paint(p);
}
