/*
 * Prepares what the screen tests stand on: fonts registered once before the first test, a host
 * window painted in the theme's background, a picture of one widget, and a color comparison with a
 * tolerance.
 */
#include "ScreenFixture.h"

#include "kit/Theme.h"

#include <gtest/gtest.h>

#include <QPalette>
#include <cstdlib>

namespace {
class Fonts : public ::testing::Environment {
public:
    void SetUp() override { Theme::registerFonts(); }
};
// gtest owns the environment and deletes it, so nothing here may delete it.
const auto* fonts = ::testing::AddGlobalTestEnvironment(new Fonts);
}  // namespace

std::unique_ptr<QWidget> hostWindow(QSize size) {
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Theme::bg);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->show();
    // ADD_FAILURE lets the test go on, so the caller gets a window even then.
    if (!QTest::qWaitForWindowExposed(window.get())) ADD_FAILURE() << "window not exposed";
    return window;
}

QImage shot(QWidget* widget, qreal scale) {
    // At scale 2 a 100 x 50 widget fills 200 x 100 pixels.
    QImage image(widget->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    // Without DrawWindowBackground, spots the widget leaves unpainted stay transparent.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}
