#pragma once
// Mouse and keyboard events go through the window, as the window system delivers them.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include "app/NativeApp.h"

#include <gtest/gtest.h>

#include <memory>

// A launched controller with its window shown, each test from empty settings (support/FreshState.h),
// so no start folder from the environment or the settings, and no welcome at launch ("intro"
// "never") unless the test stores another choice.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the controller and runs its start-up; waits for the window to be shown.
    void launch();
    QWidget* content() const { return app->chrome().window()->contentView(); }
    // The window's menu item of that title, or null.
    QAction* menuItem(const QString& title) const;

    std::unique_ptr<NativeApp> app;
};
