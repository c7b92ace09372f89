#include "KitFixture.h"

#include "kit/Btn.h"
#include "kit/PopMenu.h"
#include "kit/Theme.h"

#include <QKeyEvent>
#include <QShortcut>
#include <vector>

using PopMenuTest = KitTest;

namespace {
PopItem item(const char* title, std::function<void()> action = {}, bool disabled = false) {
    return {title, false, disabled, false, std::move(action)};
}

// The row widget of the open menu at `index`, counting separators.
QWidget* row(int index) {
    QWidget* view = PopMenu::current()->snapshotView();
    auto rows = view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return rows.value(index);
}

class Keys : public QWidget {
public:
    std::vector<int> keys;
protected:
    void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
};
}  // namespace

TEST_F(PopMenuTest, CardWidth) {
    Host host({900, 600});
    auto* narrow = host.add(new QWidget, QRect(20, 20, 120, 30));
    auto* wide = host.add(new QWidget, QRect(20, 100, 260, 30));
    struct Case { QWidget* under; int minWidth; const char* title; int width; };
    const char* longTitle = "A title much longer than the card would be by itself";
    const int longRow = int(std::ceil(QFontMetricsF(Theme::bodyMedium(13)).horizontalAdvance(longTitle))) + 44 + 12;
    for (const Case& c : {Case{narrow, 0, "1x", 200}, Case{wide, 0, "1x", 260}, Case{narrow, 300, "1x", 300},
                          Case{wide, 300, "1x", 300}, Case{narrow, 0, longTitle, longRow}}) {
        QPointer<PopMenu> menu = PopMenu::show({item(c.title)}, c.under, std::nullopt, c.minWidth);
        EXPECT_EQ(menu->card().width(), c.width) << c.title;
    }
    // Under the control: left edges aligned, the card's top 4 above the control's bottom.
    QPointer<PopMenu> menu = PopMenu::show({item("1x")}, narrow);
    const QRect card = menu->card().translated(menu->snapshotView()->pos());
    EXPECT_EQ(card.topLeft(), QPoint(20, 20 + 30 - 4));
}

TEST_F(PopMenuTest, RowsSeparatorsAndPicks) {
    Host host;
    std::vector<std::string> picked;
    QPointer<PopMenu> menu = PopMenu::show({item("One", [&] { picked.push_back("one"); }), PopItem::sep(),
                                            item("Off", [&] { picked.push_back("off"); }, true),
                                            item("Two", [&] { picked.push_back("two"); })},
                                           nullptr, host.window->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(menu);
    EXPECT_EQ(row(0)->height(), 30);
    EXPECT_EQ(row(1)->height(), 9);
    EXPECT_EQ(menu->card().height(), 30 + 9 + 30 + 30 + 3 * 2 + 12);
    // The card's top-left corner is at the point.
    EXPECT_EQ(menu->snapshotView()->pos() + menu->card().topLeft(), QPoint(40, 40));
    const QImage sep = shot(row(1));
    EXPECT_TRUE(pixelIs(sep, 2, 4, Theme::line));
    EXPECT_TRUE(pixelIs(sep, row(1)->width() - 3, 4, Theme::line));
    EXPECT_EQ(sep.pixelColor(1, 4).alpha(), 0);
    EXPECT_EQ(sep.pixelColor(2, 3).alpha(), 0);

    // A disabled row never highlights and a click on it keeps the menu open.
    hoverOver(row(2), {20, 15});
    EXPECT_EQ(shot(row(2)).pixelColor(4, 4).alpha(), 0);
    QTest::mouseClick(row(2), Qt::LeftButton, {}, {20, 15});
    EXPECT_TRUE(menu);
    EXPECT_EQ(PopMenu::current(), menu.data());
    // A press on the card's margin is the menu's own.
    QTest::mouseClick(menu->snapshotView(), Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(PopMenu::current(), menu.data());
    // A press dragged off the row picks nothing.
    QTest::mousePress(row(3), Qt::LeftButton, {}, {20, 15});
    QTest::mouseMove(row(3), {20, 45});
    QTest::mouseRelease(row(3), Qt::LeftButton, {}, {20, 45});
    EXPECT_TRUE(picked.empty());

    hoverOver(row(3), {20, 15});
    EXPECT_TRUE(pixelIs(shot(row(3)), 4, 4, Theme::raise));
    QTest::mouseClick(row(3), Qt::LeftButton, {}, {20, 15});
    EXPECT_EQ(picked, std::vector<std::string>({"two"}));
    EXPECT_EQ(PopMenu::current(), nullptr);
}

TEST_F(PopMenuTest, PickClosesBeforeTheActionSoItMayOpenAnother) {
    Host host;
    auto* anchor = host.add(new QWidget, QRect(20, 20, 120, 30));
    QPointer<PopMenu> second;
    QPointer<PopMenu> first = PopMenu::show({item("Next", [&] {
        EXPECT_EQ(PopMenu::current(), nullptr);
        second = PopMenu::show({item("Inner")}, anchor);
    })}, anchor);
    QTest::mouseClick(row(0), Qt::LeftButton, {}, {20, 15});
    ASSERT_TRUE(second);
    EXPECT_EQ(PopMenu::current(), second.data());
    QCoreApplication::processEvents();
    EXPECT_FALSE(first);  // gone for good
}

TEST_F(PopMenuTest, EscapeIsSwallowedOtherKeysPass) {
    Host host;
    auto* keys = host.add(new Keys, QRect(0, 200, 100, 30));
    keys->setFocusPolicy(Qt::StrongFocus);
    keys->setFocus();
    int shortcuts = 0;
    QShortcut escape(QKeySequence(Qt::Key_Escape), host.window.get());
    QObject::connect(&escape, &QShortcut::activated, [&] { ++shortcuts; });

    PopMenu::show({item("One")}, nullptr, host.window->mapToGlobal(QPoint(40, 40)));
    QTest::keyClick(keys, Qt::Key_A);
    EXPECT_NE(PopMenu::current(), nullptr);
    EXPECT_EQ(keys->keys, std::vector<int>({Qt::Key_A}));
    QTest::keyClick(keys, Qt::Key_Escape);
    EXPECT_EQ(PopMenu::current(), nullptr);
    EXPECT_EQ(keys->keys, std::vector<int>({Qt::Key_A}));
    EXPECT_EQ(shortcuts, 0);
    QTest::keyClick(keys, Qt::Key_Escape);  // with no menu the window has it again
    EXPECT_EQ(shortcuts, 1);
}

TEST_F(PopMenuTest, OutsidePressClosesAndStillReachesItsTarget) {
    Host host;
    int clicks = 0;
    auto* other = host.add(new Btn("Other", Btn::Style::normal, [&] { ++clicks; }), QRect(300, 200, 100, 30));
    QPointer<PopMenu> menu = PopMenu::show({item("One")}, nullptr, host.window->mapToGlobal(QPoint(40, 40)));
    QTest::mouseClick(other, Qt::LeftButton, {}, {50, 15});
    EXPECT_FALSE(PopMenu::current());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(menu);  // deleted once closed

    menu = PopMenu::show({item("One")}, nullptr, host.window->mapToGlobal(QPoint(40, 40)));
    menu->close();
    menu->close();  // a second close changes nothing
    EXPECT_EQ(PopMenu::current(), nullptr);

    menu = PopMenu::show({item("One")}, nullptr, host.window->mapToGlobal(QPoint(40, 40)));
    QTest::mouseClick(other, Qt::RightButton, {}, {50, 15});
    EXPECT_FALSE(PopMenu::current());

    // Opening a second menu closes the first and its watch of the keyboard.
    QPointer<PopMenu> a = PopMenu::show({item("A")}, other);
    QPointer<PopMenu> b = PopMenu::show({item("B")}, other);
    EXPECT_EQ(PopMenu::current(), b.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(a);
}

TEST_F(PopMenuTest, KeptInsideTheWindow) {
    Host host({480, 320});
    const auto cardOf = [](const QPointer<PopMenu>& m) { return m->card().translated(m->snapshotView()->pos()); };
    const auto cardAt = [&](QPoint local, int rows = 2) {
        std::vector<PopItem> items;
        for (int i = 0; i < rows; ++i) items.push_back(item("Row"));
        return cardOf(PopMenu::show(std::move(items), nullptr, host.window->mapToGlobal(local)));
    };
    // 8 from the window's edges: moved left at the right, opened upwards from the point at the
    // bottom, moved in at the left and the top.
    const QRect right = cardAt({450, 40});
    EXPECT_EQ(right.right() + 1, 480 - 8);
    EXPECT_EQ(right.top(), 40);
    const QRect bottom = cardAt({40, 300});
    EXPECT_EQ(bottom.bottom() + 1, 300);
    EXPECT_EQ(bottom.left(), 40);
    EXPECT_EQ(cardAt({-30, 40}).left(), 8);
    EXPECT_EQ(cardAt({40, -30}).top(), 8);
    // Taller than the room on either side: on the side with more, inside; taller than the
    // window, its top rows stay in view.
    EXPECT_EQ(cardAt({40, 200}, 6).top(), 8);
    EXPECT_EQ(cardAt({40, 150}, 6).bottom() + 1, 320 - 8);
    EXPECT_EQ(cardAt({40, 200}, 20).top(), 8);

    // Under a control at the bottom right (the rate button): above it, its bottom 4 below the
    // control's top, and its right edge inside.
    auto* rate = host.add(new QWidget, QRect(410, 280, 61, 30));
    const QRect above = cardOf(PopMenu::show({item("0.5x"), item("1x"), item("2x"), item("4x")}, rate));
    EXPECT_EQ(above.bottom() + 1, 280 + 4);
    EXPECT_EQ(above.right() + 1, 480 - 8);
}
