/*
 * Checks a text field's layout and colours from rendered pictures, since the position of the text
 * can be seen only in its pixels. Text is found by brightness against the dark body, and the
 * border colour is compared before, during and after focus. Focus is what switches a field into
 * editing.
 */
#include "KitFixture.h"

#include "kit/CutField.h"

using CutFieldTest = KitTest;

namespace {
// The first column with text in it, scanning the middle band of the field.
int firstInkColumn(const QImage& image) {
    // Columns are the outer loop, so the first hit is the leftmost one. Starting at x = 2 and
    // leaving out 8 rows at top and bottom keeps the border from counting as text. Without any
    // text the result is -1, which fails the lower bound of 11.
    for (int x = 2; x < image.width(); ++x)
        for (int y = 8; y < image.height() - 8; ++y)
            if (image.pixelColor(x, y).lightness() > 60) return x;
    return -1;
}
}  // namespace

TEST_F(CutFieldTest, TextInsetElevenAndCentred) {
    Host host;
    auto* field = host.add(new CutField, QRect(10, 10, 300, 50));
    EXPECT_EQ(field->height(), 32);  // fixed
    field->setText("Hello");
    const QImage image = shot(field);
    const int ink = firstInkColumn(image);
    EXPECT_GE(ink, 11);
    EXPECT_LE(ink, 13);  // the glyph's own side bearing
    int top = -1, bottom = -1;
    for (int y = 2; y < 30; ++y)
        for (int x = 11; x < 60; ++x)
            if (image.pixelColor(x, y).lightness() > 60) {
                // The first bright row sets top once, while bottom moves on to the last one. Rows
                // 11 to 20, for example, give a middle of 15.5, within 2.5 of the centre 16.
                if (top < 0) top = y;
                bottom = y;
            }
    EXPECT_NEAR((top + bottom) / 2.0, 16, 2.5);
}

TEST_F(CutFieldTest, PlaceholderDimAndOutlineWhileEditing) {
    Host host;
    auto* field = host.add(new CutField, QRect(10, 10, 300, 32));
    auto* other = host.add(new CutField, QRect(10, 60, 300, 32));
    field->setPlaceholderText("Your name");
    EXPECT_EQ(field->palette().color(QPalette::PlaceholderText), Theme::dim);
    EXPECT_EQ(field->font().pixelSize(), 13);
    EXPECT_TRUE(pixelIs(shot(field), 0, 16, Theme::line));
    EXPECT_TRUE(pixelIs(shot(field), 150, 2, Theme::bg));
    field->setFocus();
    EXPECT_TRUE(field->editing());
    EXPECT_TRUE(pixelIs(shot(field), 0, 16, Theme::accent));
    // Focusing the second field takes focus from the first, which must then return to its plain
    // border.
    other->setFocus();
    EXPECT_TRUE(pixelIs(shot(field), 0, 16, Theme::line));
    field->setPlaceholderText(QString());
    EXPECT_TRUE(field->placeholderText().isEmpty());
}

TEST_F(CutFieldTest, ASquareFieldKeepsItsCornersAndLineBorderWhileEditing) {
    Host host;
    auto* field = host.add(new CutField, QRect(10, 10, 300, 28));
    host.add(new CutField, QRect(10, 60, 300, 32));
    field->setSquare(true);
    for (const bool editing : {false, true}) {
        // The unfocused pass has to come first, since nothing in the loop takes the focus away
        // again.
        if (editing) field->setFocus();
        ASSERT_EQ(field->editing(), editing);
        const QImage image = shot(field);
        for (const QPoint& edge : {QPoint(0, 0), QPoint(0, 14), QPoint(299, 27), QPoint(150, 0)})
            EXPECT_TRUE(pixelIs(image, edge.x(), edge.y(), Theme::line)) << editing << " " << edge.x() << "," << edge.y();
        EXPECT_TRUE(pixelIs(image, 150, 2, Theme::bg)) << editing;
    }
}
