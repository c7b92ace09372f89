#pragma once
// Mouse events go through the window, as the window system delivers them.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include "edit/TimelineView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>

class CutBox;

// A shown window with the timeline inside its panel, as the main window places it. The view
// is 1124 wide, so its lane runs 1000 points from x 112; with `total` 100 a second is 10 points.
class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs every callback, each writing one line into `log`.
    void record();
    // The view's picture, at twice its size when `scale` is 2.
    QImage shot(qreal scale = 1) const;
    // The panel with the view in it, at twice its size, written to testOutputDir()/timeline-<name>.png.
    void save(const std::string& name) const;

    std::unique_ptr<QWidget> window;
    CutBox* box = nullptr;
    TimelineView* view = nullptr;
    std::vector<std::string> log;
};

std::string fmt(double v);
