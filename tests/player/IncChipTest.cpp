// Incident chips (size, number, time, camera diamonds, hover, selection, clicks) and the
// live-cut banner.
#include "kit/Paint.h"
#include "kit/Theme.h"
#include "player/IncChip.h"
#include "player/LiveBanner.h"
#include "support/EventLoop.h"
#include "support/HostWindow.h"
#include "support/OutputDir.h"
#include "support/Pictures.h"
#include "WallFixture.h"

#define QTEST_QPA_MOUSE_HANDLING
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// Measures in the same font the tests expect the chip to use for its time, so the expected
// positions follow the fonts installed rather than fixed numbers.
qreal timeWidth(const QString& time) { return Paint::textSize(time, Theme::bodyMedium(13)).width(); }
}  // namespace

TEST(IncChip, IsAsWideAsItsNumberTimeAndDiamonds) {
    const IncChip chip(12, "1:05", {Camera::front, Camera::leftRepeater});
    // The time's width is rounded up to a whole pixel before the fixed parts are added. These come
    // to 82 with two cameras here, and to 40 for the chip without cameras below.
    EXPECT_DOUBLE_EQ(chip.intrinsicWidth(), 34 + std::ceil(timeWidth("1:05")) + 16 + 24 + 8);
    EXPECT_EQ(chip.sizeHint().height(), 30);
    const IncChip bare(7, "0:42", {});
    EXPECT_DOUBLE_EQ(bare.intrinsicWidth(), std::ceil(timeWidth("0:42")) + 8 + 32);
}

TEST(IncChip, DrawsTheCamerasDiamondsAndShowsHoverAndSelection) {
    auto window = hostWindow({400, 200});
    // The window is the chip's parent and deletes it, so the test never does.
    auto* chip = new IncChip(12, "1:05", {Camera::front, Camera::leftRepeater}, window.get());
    chip->setGeometry(QRect(QPoint(20, 20), chip->sizeHint()));
    chip->show();
    int clicks = 0;
    chip->onClick = [&] { ++clicks; };

    const QImage plain = shot(chip);
    const qreal numberWidth = Paint::textSize("12", Theme::bodyW(13, 600)).width();
    // Adds up the parts from the left edge to a point inside the first diamond; the second lies 17
    // further right. Row 15 is the middle of the 30 pixel height.
    const qreal first = 12 + numberWidth + 8 + timeWidth("1:05") + 8 + 4.5;
    EXPECT_TRUE(pixelIs(plain, int(first), 15, Theme::cam(Camera::front), 8));
    EXPECT_TRUE(pixelIs(plain, int(first + 17), 15, Theme::cam(Camera::leftRepeater), 8));
    // Column 6 lies left of the number, which starts at 12, so only the body's fill shows there.
    // The hover check reads the same pixel again.
    EXPECT_TRUE(pixelIs(plain, 6, 15, Theme::panel, 2));
    EXPECT_TRUE(pixelIs(plain, 1, 28, Theme::panel, 2));  // the body fills up to the edge

    enter(chip, {6, 15});
    EXPECT_TRUE(chip->hover());
    EXPECT_TRUE(pixelIs(shot(chip), 6, 15, Theme::raise, 2));
    chip->setSelected(true);
    const QImage selected = shot(chip);
    // Samples the top edge halfway along, clear of the corners. The tolerance is 60 where the
    // fills get 2, so an approximate accent colour is enough.
    EXPECT_TRUE(near(selected.pixelColor(chip->width() / 2, 0), Theme::accent, 60));
    QTest::mouseClick(chip, Qt::LeftButton, {}, {6, 15});
    EXPECT_EQ(clicks, 1);
    chip->onClick = nullptr;
    QTest::mouseClick(chip, Qt::LeftButton, {}, {6, 15});  // ignored
    leave(chip);
    EXPECT_FALSE(chip->hover());
}

TEST(LiveBanner, FitsItsTextWithMargins) {
    const LiveBanner banner;
    EXPECT_EQ(banner.label()->text(), "\u25CF CUTTING LIVE: CLICK A CAMERA AS THE ACTION MOVES");
    EXPECT_EQ(banner.height(), 32);
    // 16 pixels of margin on each side of the label.
    EXPECT_EQ(banner.width(), banner.label()->width() + 32);
    EXPECT_EQ(banner.label()->x(), 16);
    EXPECT_EQ(banner.label()->y(), (32 - banner.label()->height()) / 2);
}

TEST(IncChip, PictureOfChipsAndTheBanner) {
    auto window = hostWindow({640, 120});
    std::vector<IncChip*> chips;
    int x = 16;
    for (int i = 0; i < 3; ++i) {
        auto* chip = new IncChip(i + 1, QStringList{"0:07", "1:05", "12:40"}[i],
                                 i == 0 ? std::vector<Camera>{Camera::front}
                                        : std::vector<Camera>{Camera::back, Camera::leftPillar, Camera::rightRepeater},
                                 window.get());
        chip->setGeometry(QRect(QPoint(x, 16), chip->sizeHint()));
        chip->show();
        // Widths differ with the text and the number of cameras, so each chip starts 8 pixels
        // after the end of the one before.
        x += chip->width() + 8;
        chips.push_back(chip);
    }
    // With the third selected and the second hovered, the first stays plain and the picture holds
    // all three states.
    chips[2]->setSelected(true);
    enter(chips[1], {8, 10});
    auto* banner = new LiveBanner(window.get());
    // The chips end at 16 + 30 = 46, which leaves 20 pixels above the banner.
    banner->move(16, 66);
    banner->show();
    spinPosted();
    const QImage image = shot(window.get(), 2);
    // Only the saving is checked, which fails if the file cannot be written; the pixels are
    // compared with nothing.
    EXPECT_TRUE(image.save(testOutputDir() + "/incident-chips.png"));
}
