// The main window's geometry at several window sizes.
#include "app/MainLayout.h"

#include <gtest/gtest.h>

namespace {
MainLayout::Sizes sizes(double w, double h) {
    MainLayout::Sizes s;
    s.content = {w, h};
    s.brandRow = {330, 31};
    s.headR = {210, 30};
    s.clipsLabel = {36, 16};
    s.tlInfo = {120, 18};
    s.selTools = {200, 30};
    s.tabsHeight = 30;
    return s;
}

void expectRect(const QRectF& r, double x, double y, double w, double h, const char* what) {
    EXPECT_DOUBLE_EQ(r.x(), x) << what;
    EXPECT_DOUBLE_EQ(r.y(), y) << what;
    EXPECT_DOUBLE_EQ(r.width(), w) << what;
    EXPECT_DOUBLE_EQ(r.height(), h) << what;
}
}  // namespace

TEST(MainLayout, ColumnsAtSeveralWindowSizes) {
    for (const QSizeF window : {QSizeF(1480, 900), QSizeF(1000, 620), QSizeF(2560, 1400)}) {
        const double w = window.width(), h = window.height();
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const MainLayout::Frames f = MainLayout::frames(sizes(w, h));
        expectRect(f.dropCard, 0, 0, w, h, "drop card");
        expectRect(f.brandRow, 84, 10, 330, 31, "brand row");
        // The header actions end 16 from the right edge, centred on the brand row.
        expectRect(f.headR, w - 16 - 210, 10 + 15.5 - 15, 210, 30, "header actions");
        expectRect(f.side, 12, 51, 292, h - 12 - 51, "sidebar");
        expectRect(f.clipsLabel, 14, 12, 36, 16, "CLIPS");
        expectRect(f.tabs, 8, 34, 276, 30, "tabs");
        expectRect(f.calendar, 8, 72, 276, 0, "calendar");
        // The list begins 14 below the tabs with no calendar and ends 8 above the panel's bottom.
        expectRect(f.list, 0, 64 + 14, 292, f.side.height() - 8 - 78, "list");
        // The holder is 328 narrower than the window; below it 10, the transport bar (32), 10,
        // the timeline box (0), 4, the status line (16) and 12.
        expectRect(f.holder, 316, 51, w - 328, h - 84 - 51, "holder");
        expectRect(f.bar, 316, h - 74, w - 328, 32, "transport bar");
        expectRect(f.tlBox, 316, h - 32, w - 328, 0, "timeline box");
        expectRect(f.status, 316, h - 28, w - 328, 16, "status");
        expectRect(f.emptyCard, 0, 0, w - 328, h - 135, "empty card");
        EXPECT_FALSE(f.lanes.has_value());
    }
}

TEST(MainLayout, AdjustableHeightsMoveTheirNeighbours) {
    MainLayout::Sizes s = sizes(1480, 900);
    s.calHeightC = 190;
    s.tlHeight = 200;
    s.tlTop = 46;
    s.keptH = 28;
    s.incH = 34;
    const MainLayout::Frames f = MainLayout::frames(s);
    expectRect(f.calendar, 8, 72, 276, 190, "calendar");
    EXPECT_DOUBLE_EQ(f.list.top(), 72 + 190 + 6);
    EXPECT_DOUBLE_EQ(f.list.bottom(), f.side.height() - 8);
    // The timeline box grows upward from 4 above the status line and pushes the bar and holder up.
    expectRect(f.tlBox, 316, 900 - 32 - 200, 1152, 200, "timeline box");
    EXPECT_DOUBLE_EQ(f.bar.bottom(), f.tlBox.top() - 10);
    EXPECT_DOUBLE_EQ(f.holder.bottom(), f.bar.top() - 10);
    // Inside it: the info line at (14, 12), the tools row 12 from the right on the info line's
    // centre, then kept bar, incident bar and timeline 8 apart, 12 in from the sides.
    expectRect(f.tlInfo, 14, 12, 120, 18, "info");
    expectRect(f.selTools, 1152 - 12 - 200, 21 - 15, 200, 30, "selection tools");
    expectRect(f.keptBar, 12, 46, 1128, 28, "kept bar");
    expectRect(f.incBar, 12, 82, 1128, 34, "incident bar");
    expectRect(f.timeline, 12, 124, 1128, 200 - 10 - 124, "timeline");
}

TEST(MainLayout, DeveloperLanesSitOnTheTransportBar) {
    MainLayout::Sizes s = sizes(1480, 900);
    s.lanesHeight = 0;
    MainLayout::Frames f = MainLayout::frames(s);
    ASSERT_TRUE(f.lanes.has_value());
    expectRect(*f.lanes, 316, 826, 1152, 0, "lanes");
    EXPECT_DOUBLE_EQ(f.holder.bottom(), 816);
    s.lanesHeight = 60;
    f = MainLayout::frames(s);
    expectRect(*f.lanes, 316, 766, 1152, 60, "lanes");
    EXPECT_DOUBLE_EQ(f.holder.bottom(), 756);
}

TEST(MainLayout, TooSmallGivesEmptyFramesNotNegativeOnes) {
    MainLayout::Sizes s = sizes(200, 100);
    s.tlHeight = 5;
    const MainLayout::Frames f = MainLayout::frames(s);
    for (const QRectF& r : {f.side, f.list, f.holder, f.timeline, f.keptBar}) {
        EXPECT_GE(r.width(), 0);
        EXPECT_GE(r.height(), 0);
    }
    EXPECT_DOUBLE_EQ(f.holder.height(), 0);
}
