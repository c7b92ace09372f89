/*
 * Sets widget opacity through a graphics effect and fades groups of widgets in. A widget without
 * an opacity effect counts as 1, and reaching 1 removes the effect again. A widget holds one
 * effect at a time, so setting less than 1 replaces one of another kind.
 */
#include "app/Alpha.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

qreal Alpha::of(const QWidget* widget) {
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1;
}

void Alpha::set(QWidget* widget, qreal alpha) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (alpha >= 1) {
        if (effect) widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::max<qreal>(alpha, 0));
}

void Alpha::reveal(const std::vector<QWidget*>& widgets, double seconds, QEasingCurve curve) {
    if (widgets.empty()) return;
    struct Part {
        QPointer<QWidget> widget;
        qreal from;
    };
    std::vector<Part> parts;
    for (QWidget* w : widgets) parts.push_back({w, of(w)});
    auto* animation = new QVariantAnimation(widgets.front());
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(int(seconds * 1000));
    animation->setEasingCurve(curve);
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation, [parts](const QVariant& v) {
        const qreal k = v.toReal();
        // Each widget covers its own remaining distance: from 0.4, halfway gives 0.7. Deleted
        // widgets are skipped, but the first one owns the animation, so its deletion ends the fade
        // for all.
        for (const Part& part : parts)
            if (part.widget) set(part.widget, part.from + (1 - part.from) * k);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
