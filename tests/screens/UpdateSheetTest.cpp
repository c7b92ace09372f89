/*
 * Builds the update sheet from hand-made results, so no check runs. One test reads back the texts,
 * buttons and width for each outcome. The other clicks the buttons and looks at whether the sheet
 * is closed and what was handed on.
 */
#include "ScreenFixture.h"

#include "kit/Sheet.h"
#include "screens/UpdateSheet.h"
#include "support/UrlCatcher.h"

#include <gtest/gtest.h>

#include <QDesktopServices>

namespace {
using Kind = UpdateCheck::Result::Kind;
}  // namespace

TEST(UpdateSheet, RowsOfEachOutcome) {
    QWidget host;
    host.resize(1000, 700);
    // The result's fields are the kind, version, download address and notes, in that order.
    UpdateSheet current(&host, {Kind::current, {}, {}, {}});
    EXPECT_EQ(wrapTexts(current.panel()), (QStringList{"Zentrel is up to date.", "Version " + UpdateCheck::myVersion()}));
    EXPECT_NE(buttonOn(current.panel(), "Done"), nullptr);
    EXPECT_EQ(current.panel()->width(), 420);

    UpdateSheet failed(&host, {Kind::failed, {}, {}, {}});
    EXPECT_EQ(wrapTexts(failed.panel()), QStringList{"Couldn't check for updates. Try again later."});
    EXPECT_EQ(failed.panel()->findChildren<Btn*>().size(), 1);

    UpdateSheet newer(&host, {Kind::newer, "2.0", QUrl("https://zentrel.test/get"), ""});
    EXPECT_EQ(wrapTexts(newer.panel()), (QStringList{"Zentrel 2.0 is ready", "A new version is available."}));
    for (const char* title : {"Later", "Download", "Release notes"}) EXPECT_NE(buttonOn(newer.panel(), title), nullptr);
}

TEST(UpdateSheet, ButtonsCloseAndHandOn) {
    QWidget host;
    host.resize(1000, 700);
    host.show();
    UpdateSheet sheet(&host, {Kind::newer, "2.0", QUrl("https://zentrel.test/get"), "Faster wall"});
    // Starts as true so that a callback that does not run fails the test too.
    bool notesWhileShown = true;
    sheet.onNotes = [&] { notesWhileShown = sheet.shown(); };
    sheet.show();
    ASSERT_TRUE(sheet.shown());
    buttonOn(sheet.panel(), "Release notes")->onClick();
    EXPECT_FALSE(notesWhileShown);

    // Has to exist before the click, since it collects the address that Download opens.
    UrlCatcher catcher;
    // The click on "Release notes" closed the sheet, so it is shown again for the next button.
    sheet.show();
    buttonOn(sheet.panel(), "Download")->onClick();
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl("https://zentrel.test/get")});
    EXPECT_FALSE(sheet.shown());
}
