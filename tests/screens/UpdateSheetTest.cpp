#include "kit/Btn.h"
#include "kit/Label.h"
#include "kit/Sheet.h"
#include "screens/UpdateSheet.h"
#include "support/UrlCatcher.h"

#include <gtest/gtest.h>

#include <QDesktopServices>

namespace {
QStringList texts(QWidget* panel) {
    QStringList out;
    for (auto* label : panel->findChildren<WrapLabel*>()) out << label->text();
    return out;
}

Btn* button(QWidget* panel, const QString& title) {
    for (auto* b : panel->findChildren<Btn*>())
        if (b->title() == title) return b;
    return nullptr;
}

using Kind = UpdateCheck::Result::Kind;
}  // namespace

TEST(UpdateSheet, RowsOfEachOutcome) {
    QWidget host;
    host.resize(1000, 700);
    UpdateSheet current(&host, {Kind::current, {}, {}, {}});
    EXPECT_EQ(texts(current.panel()), (QStringList{"Zentrel is up to date.", "Version " + UpdateCheck::myVersion()}));
    EXPECT_NE(button(current.panel(), "Done"), nullptr);
    EXPECT_EQ(current.panel()->width(), 420);

    UpdateSheet failed(&host, {Kind::failed, {}, {}, {}});
    EXPECT_EQ(texts(failed.panel()), QStringList{"Couldn't check for updates. Try again later."});
    EXPECT_EQ(failed.panel()->findChildren<Btn*>().size(), 1);

    UpdateSheet newer(&host, {Kind::newer, "2.0", QUrl("https://zentrel.test/get"), ""});
    EXPECT_EQ(texts(newer.panel()), (QStringList{"Zentrel 2.0 is ready", "A new version is available."}));
    for (const char* title : {"Later", "Download", "Release notes"}) EXPECT_NE(button(newer.panel(), title), nullptr);
}

TEST(UpdateSheet, ButtonsCloseAndHandOn) {
    QWidget host;
    host.resize(1000, 700);
    host.show();
    UpdateSheet sheet(&host, {Kind::newer, "2.0", QUrl("https://zentrel.test/get"), "Faster wall"});
    bool notesWhileShown = true;
    sheet.onNotes = [&] { notesWhileShown = sheet.sheet()->shown(); };
    sheet.show();
    ASSERT_TRUE(sheet.sheet()->shown());
    button(sheet.panel(), "Release notes")->onClick();
    EXPECT_FALSE(notesWhileShown);

    UrlCatcher catcher;
    sheet.show();
    button(sheet.panel(), "Download")->onClick();
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl("https://zentrel.test/get")});
    EXPECT_FALSE(sheet.sheet()->shown());
}
