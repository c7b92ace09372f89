/*
 * Checks the key caps, the shortcuts sheet and the about sheet by their sizes, texts and button
 * actions, without pictures. Expected texts come partly from the program's own list, so a new
 * shortcut line is followed by itself, while the caps are spelled out here and must be updated by
 * hand.
 */
#include "ScreenFixture.h"

#include "kit/Paint.h"
#include "kit/Sheet.h"
#include "kit/Theme.h"
#include "screens/AboutSheet.h"
#include "screens/Kbd.h"
#include "screens/Shortcuts.h"
#include "screens/ShortcutsSheet.h"
#include "support/UrlCatcher.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <cmath>

TEST(Kbd, CapsAreTheirTextWide) {
    const auto textWidth = [](const char* text) {
        // Rounded up so the text is never cut: a width of 7.2 counts as 8, and with 14 of padding
        // the cap is 22 wide.
        return int(std::ceil(Paint::textSize(text, Theme::bodyMedium(12)).width()));
    };
    const Kbd x("X"), space("Space"), shift("Shift");
    EXPECT_EQ(x.sizeHint(), QSize(textWidth("X") + 14, 22));
    EXPECT_GT(space.sizeHint().width(), x.sizeHint().width());
    EXPECT_EQ(shift.sizeHint(), QSize(textWidth("Shift") + 14, 22));
}

TEST(ShortcutsSheet, ListsEveryLineAndFitsItsStack) {
    QWidget host;
    host.resize(1000, 760);
    host.show();
    ShortcutsSheet sheet(&host);
    QWidget* panel = sheet.panel();
    EXPECT_EQ(panel->width(), 520);
    QStringList shown;
    for (auto* label : panel->findChildren<QLabel*>()) shown << label->text();
    QStringList expected{"SHORTCUTS"};
    for (const Shortcut& line : Shortcuts::lines()) expected << line.text;
    EXPECT_EQ(shown, expected);
    QStringList caps;
    for (auto* cap : panel->findChildren<Kbd*>()) caps << cap->text();
    EXPECT_EQ(caps, (QStringList{"Space", "1", "6", "\u2190", "\u2192", "X", "L", "[", "]", "M", "Ctrl", "Z", "Esc", "S",
                                 "G", "Shift"}));
    // The footer is a wrapping label, so it is checked here and is absent from the QLabel texts
    // above.
    EXPECT_EQ(wrapTexts(panel), QStringList{Shortcuts::footer()});
    // Done stands 22 above the bottom edge, so the panel is the stack's height + 56.
    panel->layout()->activate();
    EXPECT_EQ(buttonOn(panel, "Done")->geometry().bottom() + 1 + 22, panel->height());

    sheet.show();
    host.close();  // the window goes first
    // Done must still close the sheet once its window has been closed.
    buttonOn(panel, "Done")->onClick();
    EXPECT_FALSE(sheet.shown());
}

TEST(AboutSheet, VersionCreditsAndPrivacy) {
    EXPECT_EQ(AboutSheet::versionLine(""), "Version dev");
    EXPECT_EQ(AboutSheet::versionLine("1.2.0"), "Version 1.2.0");
    QWidget host;
    host.resize(1000, 700);
    AboutSheet sheet(&host);
    EXPECT_EQ(sheet.panel()->width(), 400);
    const QStringList texts = wrapTexts(sheet.panel());
    // Fatal on purpose, since the lines below index into the list.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], AboutSheet::versionLine(ZENTREL_VERSION));
    EXPECT_TRUE(texts[2].endsWith("Not affiliated with Tesla, Inc.")) << texts[2].toStdString();

    // Made before the click, so it is there to record the link being opened.
    UrlCatcher catcher;
    buttonOn(sheet.panel(), "Privacy policy")->onClick();
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0].scheme(), "https");
    EXPECT_EQ(catcher.opened[0].path(), "/privacy");
}
