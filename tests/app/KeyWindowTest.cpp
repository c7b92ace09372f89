// Which key events the main window offers to its key callbacks before the normal dispatch.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include "app/KeyWindow.h"
#include "kit/CutField.h"
#include "kit/Sheet.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QVBoxLayout>

namespace {
// A focusable view that records the keys the normal dispatch brings it.
class Target : public QWidget {
public:
    Target() { setFocusPolicy(Qt::StrongFocus); }
    std::vector<int> pressed;
    bool takes = true;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        pressed.push_back(event->key());
        if (!takes) event->ignore();
    }
};

struct Shown {
    KeyWindow window;
    QWidget* content = new QWidget;
    Target* target = new Target;
    CutField* field = new CutField;
    std::vector<std::pair<char, int>> offered;  // 'd' or 'u', key
    bool answer = true;

    Shown() {
        auto* column = new QVBoxLayout(content);
        column->addWidget(target);
        column->addWidget(field);
        window.setContentView(content);
        window.resize(300, 200);
        window.onKeyDown = [this](QKeyEvent* e) {
            offered.push_back({'d', e->key()});
            return answer;
        };
        window.onKeyUp = [this](QKeyEvent* e) {
            offered.push_back({'u', e->key()});
            return answer;
        };
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        target->setFocus();
    }
};
}  // namespace

TEST(KeyWindow, OffersKeysFirstAndSwallowsWhatIsHandled) {
    Shown s;
    QTest::keyClick(s.target, Qt::Key_1);
    EXPECT_EQ(s.offered, (std::vector<std::pair<char, int>>{{'d', Qt::Key_1}, {'u', Qt::Key_1}}));
    EXPECT_TRUE(s.target->pressed.empty());

    // Answered false, the key goes on to the focus view.
    s.offered.clear();
    s.answer = false;
    QTest::keyClick(s.target, Qt::Key_Space);
    EXPECT_EQ(s.offered.size(), 2u);
    EXPECT_EQ(s.target->pressed, std::vector<int>{Qt::Key_Space});

    // A key the focus view leaves climbs to its parents, but is offered only once.
    s.offered.clear();
    s.target->takes = false;
    QTest::keyPress(s.target, Qt::Key_M);
    EXPECT_EQ(s.offered, (std::vector<std::pair<char, int>>{{'d', Qt::Key_M}}));
    QTest::keyRelease(s.target, Qt::Key_M);
}

TEST(KeyWindow, NeverOffersCtrlKeysTextEditingClicksOrSheetKeys) {
    Shown s;
    QTest::keyClick(s.target, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(s.target, Qt::Key_Shift);  // a modifier alone
    QTest::mouseClick(s.target, Qt::LeftButton);
    EXPECT_TRUE(s.offered.empty());

    // Typing a digit into a text field types it.
    s.field->setFocus();
    QTest::keyClicks(s.field, "5");
    EXPECT_EQ(s.field->text(), "5");
    EXPECT_TRUE(s.offered.empty());

    // A sheet stands for its own window.
    Sheet sheet(&s.window);
    auto* inSheet = new Target;
    inSheet->setParent(sheet.panel());
    sheet.panel()->resize(100, 60);
    sheet.show();
    inSheet->show();
    inSheet->setFocus();
    QTest::keyClick(inSheet, Qt::Key_2);
    EXPECT_TRUE(s.offered.empty());
    EXPECT_EQ(inSheet->pressed, std::vector<int>{Qt::Key_2});

    // Back on the window, keys are offered again.
    sheet.close();
    s.target->setFocus();
    QTest::keyClick(s.target, Qt::Key_3);
    EXPECT_EQ(s.offered.size(), 2u);
}

TEST(KeyWindow, WithoutCallbacksKeysGoStraightOn) {
    Shown s;
    s.window.onKeyDown = nullptr;
    s.window.onKeyUp = nullptr;
    QTest::keyClick(s.target, Qt::Key_4);
    EXPECT_EQ(s.target->pressed, std::vector<int>{Qt::Key_4});
}
