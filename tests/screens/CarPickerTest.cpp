// The vehicle picker. Writes build/test-output/car-picker.png (1480 x 900).
#include "ScreenFixture.h"

#include "kit/Btn.h"
#include "screens/CarPicker.h"
#include "support/OutputDir.h"

#include <gtest/gtest.h>

// Click positions are indexes into `buttons()`, so the title order checked first fixes what the
// later clicks mean: index 1 is MODEL 3 and must report `model3`, index 4 is MODEL X and must
// report `modelx`.
TEST(CarPicker, OffersTheVehiclesAndReportsThePick) {
    auto window = hostWindow({1480, 900});
    auto* picker = new CarPicker(window.get());
    picker->setGeometry(window->rect());
    picker->show();
    QStringList titles;
    for (const Btn* b : picker->buttons()) titles << b->title();
    EXPECT_EQ(titles, QStringList({"CYBERTRUCK", "MODEL 3", "MODEL Y", "MODEL S", "MODEL X"}));

    QTest::mouseClick(picker->buttons()[1], Qt::LeftButton);  // no callback yet: nothing happens
    QStringList picks;
    picker->onPick = [&](const QString& id) { picks << id; };
    QTest::mouseClick(picker->buttons()[1], Qt::LeftButton);
    QTest::mouseClick(picker->buttons()[4], Qt::LeftButton);
    EXPECT_EQ(picks, QStringList({"model3", "modelx"}));
    EXPECT_TRUE(window->grab().save(testOutputDir() + "/car-picker.png"));
}

TEST(CarPicker, ColumnStaysCentred) {
    auto window = hostWindow({1480, 900});
    auto* picker = new CarPicker(window.get());
    picker->show();
    for (QSize size : {QSize(1480, 900), QSize(1000, 620), QSize(2200, 1300)}) {
        // Resizes the picker after it is shown, so each size checks a fresh layout, including one
        // larger than the host window.
        picker->setGeometry(QRect(QPoint(), size));
        const double cx = size.width() / 2.0;
        const QRect first = picker->buttons().front()->geometry(), last = picker->buttons().back()->geometry();
        // `QRect::right()` is left + width - 1, hence the + 1 to get the real edge. At width 1480
        // the middle must lie within 1.5 of 740.
        EXPECT_NEAR((first.left() + last.right() + 1) / 2.0, cx, 1.5) << size.width();
        EXPECT_NEAR(picker->titleFrame().center().x(), cx, 0.5);
        EXPECT_NEAR(picker->subtitleFrame().center().x(), cx, 0.5);
        // The column runs from the top of the title to the bottom of the last button; at height
        // 900 its middle must be near 450.
        EXPECT_NEAR((picker->titleFrame().top() + last.bottom() + 1) / 2.0, size.height() / 2.0, 1.5) << size.height();
        EXPECT_NEAR(picker->subtitleFrame().top() - picker->titleFrame().bottom(), 18, 0.5);
        EXPECT_NEAR(picker->buttons()[1]->geometry().left() - first.right() - 1, 8, 1);
    }
}
