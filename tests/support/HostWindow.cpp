/*
 * Makes a plain widget filled with the theme's background, shows it and waits until it is exposed;
 * if that fails, the test is marked failed but still gets the window.
 */
#include "support/HostWindow.h"

#include "kit/Theme.h"

#include <gtest/gtest.h>

#include <QPalette>
#include <QTest>

std::unique_ptr<QWidget> hostWindow(QSize size) {
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Theme::bg);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) ADD_FAILURE() << "window not exposed";
    window->activateWindow();
    return window;
}
