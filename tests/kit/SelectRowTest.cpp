/*
 * Checks a settings row that ties a button to one stored string. A click on the button opens a
 * menu of the options; a pick stores the option's value, updates the title and then calls
 * onChange. The tests click the real button and menu rows, then read back the stored value, the
 * title and the check marks. The key is removed around each test, because a stored value would
 * otherwise carry over to the next.
 */
#include "KitFixture.h"

#include "kit/Btn.h"
#include "kit/PopMenu.h"
#include "kit/SelectRow.h"

#include <memory>

namespace {
const char* kKey = "zt.testRow";

class SelectRowTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Defaults::standard().remove(kKey);
    }
    void TearDown() override {
        Defaults::standard().remove(kKey);
        KitTest::TearDown();
    }
    std::vector<SelectRow::Option> options{{"off", "Off"}, {"on", "On"}, {"", "Not set"}};
};

// Needs an open menu. An index past the last row gives nullptr, as QList::value does.
QWidget* rowAt(int index) {
    return PopMenu::current()->snapshotView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(index);
}

// Whether the open menu's row shows the check mark: its first stroke passes (w - 17.5, h / 2 + 2.5).
bool checkedAt(int index) {
    QWidget* row = rowAt(index);
    // For a row 30 high the stroke passes (w - 17.5, 17.5), which is inside pixel (w - 18, 17).
    return near(shot(row).pixelColor(row->width() - 18, 17), Theme::accent, 60);
}
}  // namespace

TEST_F(SelectRowTest, UnsetKeyShowsTheFallbackAndChecksNothing) {
    Host host;
    SelectRow row(kKey, options, "on");
    EXPECT_EQ(row.btn()->title(), "On");
    EXPECT_TRUE(row.btn()->chevrons());
    EXPECT_EQ(row.btn()->style(), Btn::Style::normal);
    host.add(row.btn(), QRect(20, 20, 160, 30));
    QTest::mouseClick(row.btn(), Qt::LeftButton, {}, {20, 15});
    ASSERT_NE(PopMenu::current(), nullptr);
    // The menu opens under the button, as wide as the card's minimum.
    EXPECT_EQ(PopMenu::current()->card().width(), 200);
    // The fallback only supplies the button's title; with nothing stored under the key, no entry
    // counts as chosen.
    EXPECT_FALSE(checkedAt(0) || checkedAt(1) || checkedAt(2));

    int changes = 0;
    row.onChange = [&] {
        ++changes;
        EXPECT_EQ(Defaults::standard().string(kKey), "off");  // stored before the call
        EXPECT_EQ(row.btn()->title(), "Off");
    };
    QTest::mouseClick(rowAt(0), Qt::LeftButton, {}, {20, 15});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(PopMenu::current(), nullptr);
    // Opens the menu anew, and its marks now come from the value just stored.
    QTest::mouseClick(row.btn(), Qt::LeftButton, {}, {20, 15});
    EXPECT_TRUE(checkedAt(0));
    EXPECT_FALSE(checkedAt(1));
}

TEST_F(SelectRowTest, CheckMarksFollowTheStoredValue) {
    Host host;
    Defaults::standard().set(kKey, "");
    SelectRow row(kKey, options, "on");
    EXPECT_EQ(row.btn()->title(), "Not set");  // the empty string is a value
    host.add(row.btn(), QRect(20, 20, 160, 30));
    QTest::mouseClick(row.btn(), Qt::LeftButton, {}, {20, 15});
    EXPECT_TRUE(checkedAt(2));
    EXPECT_FALSE(checkedAt(0) || checkedAt(1));

    // Picking the checked entry stores it again and still reports.
    int changes = 0;
    row.onChange = [&] { ++changes; };
    QTest::mouseClick(rowAt(2), Qt::LeftButton, {}, {20, 15});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Defaults::standard().string(kKey), "");

    Defaults::standard().set(kKey, "sideways");  // matches no option
    SelectRow unknown(kKey, options, "on");
    // A stored value that matches no option shows the first option's title. The fallback "on"
    // would have given "On", but it serves an unset key.
    EXPECT_EQ(unknown.btn()->title(), "Off");
    host.add(unknown.btn(), QRect(20, 60, 160, 30));
    QTest::mouseClick(unknown.btn(), Qt::LeftButton, {}, {20, 15});
    EXPECT_FALSE(checkedAt(0) || checkedAt(1) || checkedAt(2));
}

TEST_F(SelectRowTest, ClicksDoNothingOnceTheRowIsGone) {
    Host host;
    auto row = std::make_unique<SelectRow>(kKey, options, "off");
    Btn* btn = row->btn();
    host.add(btn, QRect(20, 20, 160, 30));  // the window owns the button now
    // Destroys the row while its button lives on in the window, so the click below must not reach
    // the row any more.
    row.reset();
    QTest::mouseClick(btn, Qt::LeftButton, {}, {20, 15});
    EXPECT_EQ(PopMenu::current(), nullptr);
}
