// The product mark's geometry at 720, 1080 and 2160 high, and pictures of it over a frame.
#include "render/Hud.h"
#include "support/OutputDir.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <optional>

TEST(Mark, SitsInTheBottomRightCornerScaledByHeight) {
    struct Case {
        QSizeF size;
        double s;
    };
    double nameWidth1080 = 0;
    for (const Case& c : {Case{{1920, 1080}, 1}, Case{{1280, 720}, 0.7}, Case{{1000, 700}, 0.7}, Case{{3840, 2160}, 2}}) {
        const auto mark = Hud::watermark(c.size);
        const QRectF root = mark->frame();
        EXPECT_DOUBLE_EQ(mark->opacity, 0.36);
        EXPECT_NEAR(root.y(), 28 * c.s, 1e-9);
        EXPECT_NEAR(root.height(), 34 * c.s, 1e-9);
        EXPECT_NEAR(c.size.width() - root.right(), 28 * c.s, 1e-9);  // whatever the name's width
        ASSERT_EQ(mark->sublayers.size(), 9u);                       // eight facets, the name
        EXPECT_EQ(mark->sublayers[0]->frame(), QRectF(0, 0, 34 * c.s, 34 * c.s));
        const auto& name = mark->sublayers[8];
        EXPECT_NEAR(name->frame().x(), 44 * c.s, 1e-9);
        EXPECT_NEAR(root.width(), 44 * c.s + name->frame().width(), 1e-9);
        EXPECT_EQ(name->contents.size(), QSize(int(2 * name->frame().width()), int(68 * c.s)));
        if (c.s == 1) nameWidth1080 = name->frame().width();
        if (c.s == 2) {
            EXPECT_NEAR(name->frame().width() - 4, 2 * (nameWidth1080 - 4), 4);  // hinted glyphs
        }
    }
}

// In a narrow portrait picture the readout card spans nearly the whole width: the mark stands
// above the card instead of over its gear letter and bars; where there is room beside the card,
// or without one, it keeps its corner.
TEST(Mark, StandsAboveAPortraitCardItWouldCover) {
    struct Case {
        QSizeF size;
        std::optional<QRectF> card;  // y upward, as the readout lays it out
        double y;
    };
    const QRectF small(7, 12.8, 220.8, 100.8), tall(193, 12.8, 220.8, 100.8);
    for (const Case& c : {Case{{234, 416}, small, 12.8 + 100.8 + 7}, Case{{234, 416}, std::nullopt, 28 * 0.7},
                          Case{{606, 1080}, tall, 28}}) {
        const QRectF mark = Hud::watermark(c.size, c.card)->frame();
        EXPECT_NEAR(mark.y(), c.y, 1e-9) << c.size.width();
        EXPECT_NEAR(c.size.width() - mark.right(), 28 * std::max(c.size.height() / 1080, 0.7), 1e-9);
        if (c.card) EXPECT_FALSE(mark.intersects(*c.card));
    }
}

TEST(Mark, Pictures) {
    for (int height : {720, 1080, 2160}) {
        const QSize size(height * 16 / 9, height);
        QImage frame(size, QImage::Format_RGB32);
        QPainter painter(&frame);
        QLinearGradient road(0, 0, 0, height);
        road.setColorAt(0, QColor(70, 96, 128));
        road.setColorAt(1, QColor(150, 150, 140));
        painter.fillRect(frame.rect(), road);
        const auto mark = Hud::watermark(QSizeF(size));
        Layer::draw(painter, *mark, 0, height);
        painter.end();
        // The mark lightens the picture inside its box and leaves the rest alone.
        const double s = std::max(height / 1080.0, 0.7);
        const QRectF box = mark->frame();
        const QRect onScreen = QRectF(box.x(), height - box.bottom(), box.width(), box.height()).toAlignedRect();
        const QPoint facet = onScreen.topLeft() + QPoint(int(25 * s), int(17 * s));
        const QPoint beside = onScreen.topLeft() + QPoint(-int(10 * s), int(17 * s));
        EXPECT_GT(qGray(frame.pixel(facet)), qGray(frame.pixel(beside)) + 5) << height;
        frame.save(testOutputDir() + QString("/export-mark-%1.png").arg(height));
        frame.copy(onScreen.adjusted(-int(40 * s), -int(20 * s), int(20 * s), int(20 * s)))
            .save(testOutputDir() + QString("/export-mark-%1-corner.png").arg(height));
    }
}
