#pragma once
// Mouse events go through the window, so the widget under the pointer is found as on a desktop.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include "support/Pictures.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <memory>

// A shown top-level window painted in the theme's background, for hosting a screen.
std::unique_ptr<QWidget> hostWindow(QSize size);
