#pragma once
// Mouse events go through the window, so the widget under the pointer is found as on a desktop.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include <QColor>
#include <QImage>
#include <QWidget>
#include <memory>

// A shown top-level window painted in the theme's background, for hosting a screen.
std::unique_ptr<QWidget> hostWindow(QSize size);
// Renders `widget` and its children at `scale` times its size over a transparent canvas.
QImage shot(QWidget* widget, qreal scale = 1);
// Colours equal within `tolerance` per 8-bit channel, alpha included.
bool near(QColor a, QColor b, int tolerance = 3);
