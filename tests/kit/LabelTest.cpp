/*
 * Checks that a wrapping label starts a new line at a line feed, and counts a carriage return with
 * a line feed as one break.
 */
#include "KitFixture.h"

#include "kit/Label.h"

TEST(WrapLabel, BreaksAtLineBreaks) {
    const WrapLabel one("one two", Theme::body(13), Theme::fg), two("one\ntwo", Theme::body(13), Theme::fg),
        crlf("one\r\ntwo", Theme::body(13), Theme::fg);
    EXPECT_EQ(two.heightForWidth(400), 2 * one.heightForWidth(400));
    EXPECT_EQ(crlf.heightForWidth(400), two.heightForWidth(400));
    EXPECT_LT(two.sizeHint().width(), one.sizeHint().width());
}
