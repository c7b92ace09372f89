/*
 * Works out every spark once in the constructor, then only evaluates its motion against an elapsed
 * clock, so no spark changes from frame to frame and a late frame just lands further along. A
 * timer asks for a repaint about 30 times a second until the burst's time is up, then has the
 * widget delete itself. Painting and the alive count test the same end conditions for a spark and
 * must be changed together.
 */
#include "exporter/Sparks.h"

#include "kit/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTimer>

#include <cmath>
#include <numbers>

namespace {
constexpr double kFall = 160;   // points a second squared, downwards
constexpr double kFade = 0.45;  // alpha lost a second

// The spark's picture: a 12 x 12 diamond, in `colour`.
QPainterPath diamond() {
    QPainterPath path;
    path.moveTo(6, 0);
    path.lineTo(12, 6);
    path.lineTo(6, 12);
    path.lineTo(0, 6);
    path.closeSubpath();
    // Centred on the origin because painting rotates and scales about it; otherwise a spark would
    // circle its position instead of spinning in place.
    return path.translated(-6, -6);
}

// Uniform within `value` ± `range`.
double around(QRandomGenerator& random, double value, double range) { return value + range * (2 * random.generateDouble() - 1); }
}  // namespace

SparkBurst::SparkBurst(QWidget* view, QPointF at, float rate) : QWidget(view), at_(at), frames_(new QTimer(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(view->rect());
    const struct {
        QColor colour;
        double speed;
    } cells[] = {{Theme::accent, 340}, {Theme::rgb(0xD9A93A, 1), 300}, {Qt::white, 260}, {Theme::rgb(0x9AA5AD, 1), 220}};
    // The same burst every time: it is a flourish, not information.
    QRandomGenerator random(0x5A11);
    for (const auto& cell : cells) {
        // Births are 1/rate apart: a rate of 100 gives k = 0 to 21, so 22 sparks in each colour
        // and 88 in all. A rate of zero or less gives none.
        for (int k = 0; rate > 0 && k / double(rate) < Sparks::emitting; ++k) {
            const double angle = random.generateDouble() * 2 * std::numbers::pi;
            const double speed = around(random, cell.speed, 0.4 * cell.speed);
            // Alpha reaches zero 1 / 0.45 = 2.22 s after birth, so a life drawn above that, up to
            // 2.8 s, is cut short by the fade.
            sparks_.push_back({k / double(rate), around(random, 2.2, 0.6), QPointF(std::cos(angle), std::sin(angle)) * speed,
                               around(random, 0.7, 0.4), around(random, 2.4, 3), cell.colour});
        }
    }
    clock_.start();
    frames_->setInterval(1000 / 30);
    connect(frames_, &QTimer::timeout, this, [this] {
        if (clock_.elapsed() >= Sparks::lasting * 1000) deleteLater();
        else update();
    });
    frames_->start();
    show();
    raise();
}

int SparkBurst::aliveAt(double seconds) const {
    int alive = 0;
    for (const Spark& spark : sparks_) {
        const double age = seconds - spark.born;
        if (age >= 0 && age < spark.life && 1 - kFade * age > 0) ++alive;
    }
    return alive;
}

void SparkBurst::paintEvent(QPaintEvent*) {
    const double now = clock_.elapsed() / 1000.0;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setPen(Qt::NoPen);
    static const QPainterPath shape = diamond();
    for (const Spark& spark : sparks_) {
        const double age = now - spark.born;
        const double alpha = 1 - kFade * age;
        if (age < 0 || age >= spark.life || alpha <= 0) continue;
        // One second after birth gravity has added 0.5 * 160 = 80 points downwards.
        const QPointF where = at_ + spark.velocity * age + QPointF(0, 0.5 * kFall * age * age);
        p.save();
        p.translate(where);
        p.rotate(spark.spin * age * 180 / std::numbers::pi);
        p.scale(spark.scale, spark.scale);
        QColor colour = spark.colour;
        colour.setAlphaF(float(alpha));
        p.setBrush(colour);
        p.drawPath(shape);
        p.restore();
    }
}

SparkBurst* Sparks::burst(QWidget* view, QPointF at, float rate) { return view ? new SparkBurst(view, at, rate) : nullptr; }
