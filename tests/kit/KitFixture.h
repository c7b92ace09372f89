#pragma once
// Mouse events go through the window, as the window system delivers them: enter and leave,
// implicit grabs and application event filters all take part.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>
#include <initializer_list>
#include <memory>

// A shown top-level window with the theme's background, for hosting controls under test.
struct Host {
    std::unique_ptr<QWidget> window;

    explicit Host(QSize size = {480, 320});
    template <class W>
    W* add(W* widget, QRect geometry) {
        widget->setParent(window.get());
        widget->setGeometry(geometry);
        widget->show();
        return widget;
    }
};

// Removes the look settings from the user defaults before and after each test.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override { clearLook(); }
    void TearDown() override { clearLook(); }
    static void clearLook();
};

// Moves the pointer onto `widget` at `pos` from outside it, so that it enters even when the
// pointer already rested there.
void hoverOver(QWidget* widget, QPoint pos);
