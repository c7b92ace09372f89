#pragma once
// Mouse events go through the window, so the widget under the pointer is found as on a desktop.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include "support/HostWindow.h"
#include "support/Pictures.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <memory>

