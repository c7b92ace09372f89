#pragma once
#include <QEasingCurve>
#include <vector>

class QWidget;

// A widget's opacity over what lies behind it, as an opacity effect that exists only while the
// widget is not fully opaque (so an opaque widget, the camera wall above all, paints directly).
// Main thread only.
class Alpha {
public:
    static qreal of(const QWidget* widget);
    static void set(QWidget* widget, qreal alpha);
    // Fades every widget from its alpha to 1 over `seconds`, all on one animation owned by the
    // first widget; a widget deleted meanwhile is skipped.
    static void reveal(const std::vector<QWidget*>& widgets, double seconds, QEasingCurve curve);
};
