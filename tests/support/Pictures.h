#pragma once
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

// Renders `widget` (children included) at `scale` times its size over a transparent canvas.
QImage shot(QWidget* widget, qreal scale = 1);
// Colours equal within `tolerance` per 8-bit channel, alpha included.
bool near(QColor a, QColor b, int tolerance = 3);
// The box of the pixels whose alpha is above `alpha`; empty when none is.
QRect paintedBox(const QImage& image, int alpha = 0);
// How far the pixels of `area` in two pictures lie apart, on average per colour channel (0 to 255).
double difference(const QImage& a, const QImage& b, const QRect& area);
// The mean grey level (qGray, 0 to 255) of the pixels of `area`.
double meanGray(const QImage& image, const QRect& area);
::testing::AssertionResult pixelIs(const QImage& image, int x, int y, QColor expected, int tolerance = 3);
