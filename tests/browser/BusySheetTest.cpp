/*
 * Tests the sheet shown during a folder scan: its progress text, its polling timer and its Cancel
 * path. The timer runs from show to close, with or without a host window. The cancel test holds a
 * real scan on a second thread, cancels it through the sheet, then releases it and checks that it
 * ended as cancelled.
 */
#include "browser/BusySheet.h"
#include "core/Core.h"
#include "core/ScanResult.h"
#include "kit/Btn.h"
#include "kit/Sheet.h"
#include "support/EventLoop.h"
#include "support/HeldScan.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <future>
#include <memory>

TEST(BusySheet, ProgressLine) {
    EXPECT_EQ(BusySheet::progressText(0, 0), "Reading the folder...");
    // The total comes first; while it is 0 the count of 7 is not shown.
    EXPECT_EQ(BusySheet::progressText(0, 7), "Reading the folder...");
    EXPECT_EQ(BusySheet::progressText(840, 12), "Checking 12 of 840 clips");
    EXPECT_EQ(BusySheet::progressText(840, 840), "Checking 840 of 840 clips");
    EXPECT_EQ(BusySheet::progressText(1234567, 1000), "Checking 1000 of 1234567 clips");
}

TEST(BusySheet, ShowsOnItsHostAndPollsUntilClosed) {
    QWidget host;
    host.resize(1480, 900);
    host.show();
    BusySheet sheet(&host);
    EXPECT_EQ(sheet.panel()->width(), 440);
    EXPECT_EQ(sheet.msg->text(), "Reading the folder...");
    EXPECT_EQ(sheet.panel()->parent(), nullptr);  // not shown yet
    sheet.show();
    EXPECT_TRUE(sheet.panel()->isVisible());
    EXPECT_TRUE(Sheet::within(sheet.panel()));
    // A 440 wide panel centred in 1480 spans x 520 to 959, and both centres round down to 739.
    EXPECT_EQ(QRect(sheet.panel()->mapTo(&host, QPoint()), sheet.panel()->size()).center().x(), host.rect().center().x());
    EXPECT_TRUE(sheet.timer()->isActive());
    EXPECT_EQ(sheet.timer()->interval(), 200);
    sheet.close();
    EXPECT_FALSE(sheet.timer()->isActive());
    EXPECT_FALSE(sheet.panel()->isVisible());
    sheet.close();  // a second close finds nothing left to do
    EXPECT_FALSE(sheet.panel()->isVisible());
}

TEST(BusySheet, WithoutItsHostItStillPollsAndCloses) {
    auto host = std::make_unique<QWidget>();
    BusySheet sheet(host.get());
    // The host is destroyed before show, so the sheet must not rely on the pointer it was given.
    host.reset();
    sheet.show();
    EXPECT_FALSE(sheet.panel()->isVisible());
    EXPECT_TRUE(sheet.timer()->isActive());
    sheet.close();
    EXPECT_FALSE(sheet.timer()->isActive());
}

TEST(BusySheet, CancelStopsTheScanRunsOnCancelAndCloses) {
    QTemporaryDir dir;
    writeClipNames(dir.path(), 40);
    HeldScan held;
    auto scan = std::async(std::launch::async, [&] { return Core::shared().scan(dir.path()); });
    // The scan has to be under way before Escape is sent, or there would be nothing to cancel.
    ASSERT_TRUE(spinUntil([&] { return held.reached(); }));

    QWidget host;
    host.resize(800, 600);
    host.show();
    BusySheet sheet(&host);
    int cancelled = 0;
    sheet.onCancel = [&] {
        ++cancelled;
        EXPECT_TRUE(sheet.panel()->isVisible());  // the sheet closes after its owner was told
    };
    sheet.show();
    QTest::keyClick(sheet.panel(), Qt::Key_Escape);  // as Cancel
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(sheet.panel()->isVisible());
    EXPECT_FALSE(sheet.timer()->isActive());
    // Released only after the cancel, so the scan resumes with it already made; get() then waits
    // for the result.
    held.release();
    EXPECT_TRUE(scan.get().cancelled);
}
