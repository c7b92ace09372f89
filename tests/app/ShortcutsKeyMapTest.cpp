// The shortcuts sheet's list held to the window's real key map, and the glass bar's place in
// the Escape chain.
#include "PlaybackFixture.h"

#include "edit/EditModel.h"
#include "kit/Sheet.h"
#include "screens/GlassBar.h"
#include "screens/Shortcuts.h"
#include "screens/ShortcutsSheet.h"
#include "support/EventLoop.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <set>

namespace {
using Combo = std::pair<int, int>;  // key, modifiers

Combo comboOf(QKeyCombination c) { return {c.key(), int(c.keyboardModifiers())}; }

std::string name(Combo c) {
    return QKeySequence(QKeyCombination(Qt::KeyboardModifiers(c.second), Qt::Key(c.first)))
        .toString()
        .toStdString();
}

// What a US keyboard types for the key.
QString typed(int key, Qt::KeyboardModifiers modifiers) {
    if (key < Qt::Key_Space || key > Qt::Key_AsciiTilde) return {};
    const QString c = QChar(key);
    return modifiers & Qt::ShiftModifier ? c : c.toLower();
}

// Every key press a US keyboard makes: each printable character as it is typed (capitals and
// the upper symbols with Shift) and the keys that type nothing, with and without Shift.
std::vector<Combo> keyboard() {
    std::vector<Combo> out;
    const QString shifted = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
    for (char16_t c = u'!'; c <= u'~'; ++c) {
        const QChar ch(c);
        if (ch.isLower()) continue;  // a letter's key is its capital; typed without Shift below
        const bool shift = ch.isUpper() || shifted.contains(ch);
        out.push_back({int(c), shift ? int(Qt::ShiftModifier) : 0});
        if (ch.isUpper()) out.push_back({int(c), 0});
    }
    for (int key : {int(Qt::Key_Space), int(Qt::Key_Escape), int(Qt::Key_Tab), int(Qt::Key_Backspace),
                    int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Insert), int(Qt::Key_Delete),
                    int(Qt::Key_Home), int(Qt::Key_End), int(Qt::Key_PageUp), int(Qt::Key_PageDown),
                    int(Qt::Key_Left), int(Qt::Key_Up), int(Qt::Key_Right), int(Qt::Key_Down)})
        for (int shift : {0, int(Qt::ShiftModifier)}) out.push_back({key, shift});
    for (int f = Qt::Key_F1; f <= Qt::Key_F12; ++f) out.push_back({f, 0});
    return out;
}
}  // namespace

class ShortcutsKeyMap : public PlaybackTest {
protected:
    // Edit mode with a selection, the state every line of the list acts in.
    void prepare() {
        app->edit().model().editMode = true;
        app->edit().setSel(TimeRange{1, 2});
    }
    // Offers the press as the window does (KeyWindow::offered, then the key map) and answers
    // whether it was handled; then lets go of what it started.
    bool route(Combo combo) {
        const auto modifiers = Qt::KeyboardModifiers(combo.second);
        QKeyEvent press(QEvent::KeyPress, combo.first, modifiers, typed(combo.first, modifiers));
        const bool handled = KeyWindow::offered(&press, nullptr) && app->keyDown(&press);
        QKeyEvent up(QEvent::KeyRelease, combo.first, modifiers);
        app->keyUp(&up);
        if (Sheet* sheet = app->sheets().shortcuts()) sheet->close();
        return handled;
    }
};

TEST_F(ShortcutsKeyMap, EveryListedKeyIsHandledAndTheMapHandlesNoOthersButItsAliases) {
    launchOnFootage();
    open(saved());
    QAction* undo = nullptr;
    for (QAction* menu : app->chrome().window()->menuBar()->actions())
        if (menu->text() == "Edit") undo = menu->menu()->actions().value(0);
    ASSERT_TRUE(undo && undo->text() == "Undo");

    std::set<Combo> listed;
    for (const Shortcut& line : Shortcuts::lines()) {
        for (QKeyCombination key : line.keys) {
            SCOPED_TRACE(line.text.toStdString() + ": " + name(comboOf(key)));
            listed.insert(comboOf(key));
            if (key.keyboardModifiers() & Qt::ControlModifier) {
                // Ctrl keys never reach the key map: they are the menu's.
                QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
                EXPECT_FALSE(KeyWindow::offered(&press, nullptr));
                EXPECT_TRUE(undo->shortcuts().contains(QKeySequence(key)));
                continue;
            }
            prepare();
            EXPECT_TRUE(route(comboOf(key)));
        }
    }
    // "?" shows the sheet that lists them.
    prepare();
    QKeyEvent question(QEvent::KeyPress, Qt::Key_Question, Qt::ShiftModifier, "?");
    ASSERT_TRUE(app->keyDown(&question));
    ASSERT_NE(app->sheets().shortcuts(), nullptr);
    EXPECT_TRUE(app->sheets().shortcuts()->shown());
    app->sheets().shortcuts()->close();

    // Held with Shift a listed key is the same line (letters in either case; Shift+M goes
    // back). Beyond those the map's only keys are its aliases: "n" and "p" beside "]" and "[",
    // "?" for the list itself, and in developer builds "," and "." for the turn signals.
    const std::set<Combo> aliases{{Qt::Key_N, 0}, {Qt::Key_N, Qt::ShiftModifier}, {Qt::Key_P, 0},
                                  {Qt::Key_P, Qt::ShiftModifier}, {Qt::Key_Question, Qt::ShiftModifier}};
    const std::set<Combo> developer{{Qt::Key_Comma, 0}, {Qt::Key_Period, 0}};
    std::set<Combo> extra;
    for (Combo combo : keyboard()) {
        prepare();
        const bool same = listed.count(combo) || listed.count({combo.first, 0});
        if (route(combo) && !same) extra.insert(combo);
    }
    for (Combo combo : extra)
        EXPECT_TRUE(aliases.count(combo) || developer.count(combo)) << "handled but not listed: " << name(combo);
    for (Combo combo : aliases) EXPECT_TRUE(extra.count(combo)) << "alias not handled: " << name(combo);
}

TEST_F(ShortcutsKeyMap, EscapeTakesTheGlassBarBeforeTheSelection) {
    launchOnFootage();
    open(saved());
    app->edit().setSel(TimeRange{1, 2});
    GlassBar::show(content());
    key(Qt::Key_Escape);
    EXPECT_TRUE(content()->findChildren<GlassBar*>().isEmpty());
    EXPECT_TRUE(app->edit().selRange());
    key(Qt::Key_Escape);
    EXPECT_FALSE(app->edit().selRange());
}
