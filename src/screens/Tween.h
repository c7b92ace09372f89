#pragma once
#include <QEasingCurve>
#include <QPointF>
#include <functional>

class QObject;

// A timed change on Qt's animation clock, standing in for one layer animation: `apply` receives
// the eased progress from 0 to 1 over `seconds`, beginning `delay` seconds from now, and 0 at
// once, so a delayed change shows its start value meanwhile and keeps its end value after;
// `done`, when given, runs once the change has reached its end. The animation is a child of
// `owner` and ends with it. Main thread.
void tween(QObject* owner, double seconds, double delay, const QEasingCurve& curve, std::function<void(double)> apply,
           std::function<void()> done = {});

// A cubic Bezier timing curve through (0, 0), the control points and (1, 1).
QEasingCurve cubicBezier(QPointF c1, QPointF c2);
// The platform's ease-in-ease-out: control points (0.42, 0) and (0.58, 1).
QEasingCurve easeInEaseOut();

// `fraction` of the way from `from` to `to` (colours: Paint::blend).
double mix(double from, double to, double fraction);
QPointF mix(QPointF from, QPointF to, double fraction);
