/*
 * Runs timed changes as self-deleting Qt animations, and supplies the easing curves and
 * interpolation to shape them.
 */
#include "screens/Tween.h"

#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

void tween(QObject* owner, double seconds, double delay, const QEasingCurve& curve, std::function<void(double)> apply,
           std::function<void()> done) {
    apply(0);
    auto* move = new QVariantAnimation;
    move->setStartValue(0.0);
    move->setEndValue(1.0);
    // Rounded to the nearest millisecond (0.25 s gives 250), and at least 1, so a zero duration
    // still runs as an animation.
    move->setDuration(std::max(1, int(seconds * 1000 + 0.5)));
    move->setEasingCurve(curve);
    QObject::connect(move, &QVariantAnimation::valueChanged, move, [apply](const QVariant& v) { apply(v.toDouble()); });
    // An empty std::function would throw when called, so only a given one is connected.
    if (done) QObject::connect(move, &QVariantAnimation::finished, move, std::move(done));
    if (delay <= 0) {
        move->setParent(owner);
        move->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    auto* group = new QSequentialAnimationGroup(owner);
    group->addPause(int(delay * 1000 + 0.5));
    // The group takes ownership of the animation, so deleting the group when it stops frees both.
    group->addAnimation(move);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

QEasingCurve cubicBezier(QPointF c1, QPointF c2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

QEasingCurve easeInEaseOut() { return cubicBezier({0.42, 0}, {0.58, 1}); }

// A fraction outside 0 to 1 extrapolates: mix(10, 20, 1.5) is 25.
double mix(double from, double to, double fraction) { return from + (to - from) * fraction; }

QPointF mix(QPointF from, QPointF to, double fraction) { return from + (to - from) * fraction; }
