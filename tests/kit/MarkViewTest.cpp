// Writes build/test-output/mark-*.png: the mark at a few values of `lit`, twice its size.
#include "kit/MarkView.h"
#include "kit/Paint.h"
#include "kit/Theme.h"
#include "support/OutputDir.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <limits>
#include <optional>

namespace {
// The pixel at mark point (x, y), facet units (y growing down the mark), in a w x h view.
QPoint at(QSize view, double x, double y) {
    // One mark unit is a hundredth of the smaller side, and (0, 0) is the centre of the view. In
    // 200 x 200, u is 2, so (-6, 0) lands on pixel (88, 100).
    const double u = std::min(view.width(), view.height()) / 100.0;
    return QPoint(int(std::floor(view.width() / 2.0 + x * u)), int(std::floor(view.height() / 2.0 + y * u)));
}

// The mean of the corner points, used as a sample spot away from the facet's edges. The facet
// needs at least one point, as the sum is divided by their number.
QPointF centroid(const MarkView::Facet& facet) {
    QPointF sum;
    for (const QPointF& p : facet.points) sum += p;
    return sum / double(facet.points.size());
}

}  // namespace

TEST(MarkView, LightsFacetsInOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { std::optional<double> lit; std::array<double, 6> facets; double tip; };
    // Each whole unit of `lit` fills one more facet, and the fraction is the next facet's opacity
    // as it stands, with 0.14 as the floor: 2.5 gives 1, 1, 0.5, then 0.14. No value means fully
    // lit, NaN and negatives count as 0, and values above 6 count as 6. The tip follows the sixth
    // facet with a floor of 0.2.
    const Case cases[] = {
        {std::nullopt, {1, 1, 1, 1, 1, 1}, 1},
        {0, {0.14, 0.14, 0.14, 0.14, 0.14, 0.14}, 0.2},
        {-3, {0.14, 0.14, 0.14, 0.14, 0.14, 0.14}, 0.2},
        {nan, {0.14, 0.14, 0.14, 0.14, 0.14, 0.14}, 0.2},
        {2.5, {1, 1, 0.5, 0.14, 0.14, 0.14}, 0.2},
        {5.5, {1, 1, 1, 1, 1, 0.5}, 0.5},
        {6, {1, 1, 1, 1, 1, 1}, 1},
        {9, {1, 1, 1, 1, 1, 1}, 1},
    };
    const QSize size(200, 200);
    MarkView mark;
    mark.resize(size);
    for (const Case& c : cases) {
        // The same view takes all the cases in turn, so each one also shows that nothing of the
        // previous value is left.
        mark.setLit(c.lit);
        const QImage image = shot(&mark);
        const QString which = c.lit ? QString::number(*c.lit) : QStringLiteral("none");
        for (int i = 0; i < 6; ++i) {
            const MarkView::Facet& facet = MarkView::facets()[size_t(i)];
            const QPointF mid = centroid(facet);
            const QColor pixel = image.pixelColor(at(size, mid.x(), mid.y()));
            EXPECT_NEAR(pixel.alphaF(), c.facets[size_t(i)], 0.01) << "lit " << which.toStdString() << " facet " << i;
            // Low alphas keep little colour precision.
            EXPECT_TRUE(near(Theme::rgb(facet.colour, pixel.alphaF()), pixel, 8)) << "facet " << i;
        }
        // The tip's level shows in its colour, not its alpha: at 0.2 the dark centre colour is
        // mixed with a fifth of the accent.
        const QColor expectedTip = Paint::blend(Theme::rgb(0x12161A), c.tip, Theme::accent);
        EXPECT_TRUE(near(image.pixelColor(at(size, 0, 0)), expectedTip)) << "tip at lit " << which.toStdString();
        // The centre beside the tip is always opaque.
        EXPECT_TRUE(near(image.pixelColor(at(size, -6, 0)), Theme::rgb(0x12161A), 1)) << which.toStdString();
    }
}

TEST(MarkView, ScalesWithTheSmallerSideAndStaysCentred) {
    // In 132 x 132, u is 1.32, so the box is 74.6 * 1.32 = 98.47 wide and starts half of that left
    // of 66. In 200 x 100 the height decides and u is 1.
    struct Case { QSize size; QRectF box; };
    // The facets span 74.6 x 85.4 mark units, u = the smaller side / 100.
    for (const Case& c : {Case{{132, 132}, QRectF(66 - 49.24, 66 - 56.36, 98.47, 112.73)},
                          Case{{200, 100}, QRectF(100 - 37.3, 50 - 42.7, 74.6, 85.4)}}) {
        MarkView mark;
        mark.resize(c.size);
        mark.setLit(std::nullopt);
        const QRect box = paintedBox(shot(&mark));
        EXPECT_NEAR(box.left(), c.box.left(), 1.5) << c.size.width();
        // QRect::right() is the last column inside the box, while QRectF::right() is the edge
        // itself, hence the added 1 here and at the bottom.
        EXPECT_NEAR(box.right() + 1, c.box.right(), 1.5) << c.size.width();
        EXPECT_NEAR(box.top(), c.box.top(), 1.5) << c.size.width();
        EXPECT_NEAR(box.bottom() + 1, c.box.bottom(), 1.5) << c.size.width();
    }
}

TEST(MarkView, Pictures) {
    struct Shot { std::optional<double> lit; const char* name; };
    for (const Shot& s : {Shot{0, "mark-0.png"}, Shot{2.5, "mark-2.5.png"}, Shot{5.5, "mark-5.5.png"},
                          Shot{std::nullopt, "mark-full.png"}}) {
        MarkView mark;
        mark.resize(132, 132);
        mark.setLit(s.lit);
        QImage image(264, 264, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        // Unlit facets are mostly see-through, so the theme's background goes behind the mark.
        image.fill(Theme::bg);
        QPainter p(&image);
        p.drawImage(QPoint(0, 0), shot(&mark, 2));
        p.end();
        EXPECT_TRUE(image.save(testOutputDir() + "/" + s.name)) << s.name;
    }
}
