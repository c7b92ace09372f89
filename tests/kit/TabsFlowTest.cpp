/*
 * Feeds widgets of known size to a TabsFlow 200 wide and checks where each one lands and which
 * height the flow asks for. Positions and contentHeight are right at once, but the fixed height
 * arrives through a posted event, so a test must call settle before it reads fixedHeight or
 * height.
 */
#include "KitFixture.h"

#include "kit/Btn.h"
#include "kit/TabsFlow.h"
#include "support/EventLoop.h"

#include <vector>

using TabsFlowTest = KitTest;

namespace {
// Its size hint never changes, so the expected positions can be worked out by hand and do not
// depend on fonts.
class Fixed : public QWidget {
public:
    Fixed(int w, int h) : size_(w, h) {}
    QSize sizeHint() const override { return size_; }
private:
    QSize size_;
};

// Runs the deferred height update.
void settle() { spinPosted(); }
}  // namespace

TEST_F(TabsFlowTest, WrapsLikeWordsAndFixesItsHeight) {
    Host host;
    auto* flow = host.add(new TabsFlow, QRect(10, 10, 200, 30));
    flow->spacing = 2;
    std::vector<QWidget*> tabs;
    for (int i = 0; i < 4; ++i) {
        tabs.push_back(new Fixed(60, 26));
        flow->addArrangedSubview(tabs.back());
    }
    EXPECT_EQ(tabs[0]->geometry(), QRect(0, 0, 60, 26));
    EXPECT_EQ(tabs[1]->pos(), QPoint(62, 0));
    EXPECT_EQ(tabs[2]->pos(), QPoint(124, 0));
    // The third tab ends at 124 + 60 = 184; a fourth would start at 186 and end at 246, past 200,
    // so it wraps. A row counts as at least 30 high with 4 below it, hence 34, and two rows end at
    // 34 + 30 = 64.
    EXPECT_EQ(tabs[3]->pos(), QPoint(0, 34));
    EXPECT_EQ(flow->contentHeight(), 64);
    settle();
    EXPECT_EQ(flow->fixedHeight(), 64);
    EXPECT_EQ(flow->height(), 64);
    EXPECT_EQ(flow->arrangedSubviews().size(), 4);

    // Removing only lays out again; the owner removes the view itself.
    flow->removeArrangedSubview(tabs[3]);
    delete tabs[3];
    flow->relayout();
    settle();
    EXPECT_EQ(flow->height(), 30);
}

TEST_F(TabsFlowTest, EdgeCases) {
    Host host;
    auto* flow = host.add(new TabsFlow, QRect(10, 10, 200, 30));
    flow->relayout();  // no subviews: height 0, requested once
    EXPECT_EQ(flow->contentHeight(), 0);
    settle();
    EXPECT_EQ(flow->fixedHeight(), 0);

    auto* exact = new Fixed(100, 20);
    auto* fits = new Fixed(96, 20);  // 100 + 4 + 96 = 200: still on the row
    flow->addArrangedSubview(exact);
    flow->addArrangedSubview(fits);
    EXPECT_EQ(fits->pos(), QPoint(104, 0));
    auto* wide = new Fixed(260, 20);
    flow->addArrangedSubview(wide);
    EXPECT_EQ(wide->geometry(), QRect(0, 34, 260, 20));  // alone on its row, full width
    auto* next = new Fixed(20, 20);
    flow->addArrangedSubview(next);
    EXPECT_EQ(next->pos(), QPoint(0, 68));
    settle();
    // Three rows start at 0, 34 and 68. Each counts as 30 high although its widgets are only 20,
    // so the flow ends at 98.
    EXPECT_EQ(flow->height(), 98);
}

TEST_F(TabsFlowTest, AFirstHeightOfThirtyRequestsNothing) {
    Host host;
    auto* flow = new TabsFlow;
    flow->resize(200, 30);
    flow->addArrangedSubview(new Fixed(60, 30));
    flow->addArrangedSubview(new Fixed(60, 30));  // one row of 30: the height assumed at first
    host.add(flow, QRect(10, 10, 200, 30));
    settle();
    EXPECT_EQ(flow->fixedHeight(), std::nullopt);
    // 60 + 4 + 60 + 4 + 60 = 188 still fits on one row, so only the row's height changes, from 30
    // to 31, and that is the first request made.
    flow->addArrangedSubview(new Fixed(60, 31));
    settle();
    EXPECT_EQ(flow->fixedHeight(), 31);
}

TEST_F(TabsFlowTest, ARetitledTabReflowsTheRow) {
    Host host;
    auto* flow = host.add(new TabsFlow, QRect(10, 10, 200, 30));
    auto* first = new Btn("All", Btn::Style::tab);
    auto* second = new Btn("Sentry", Btn::Style::tab);
    flow->addArrangedSubview(first);
    flow->addArrangedSubview(second);
    first->setTitle("Everything recorded on this drive");
    // Nobody calls relayout here: the new title alone must trigger it, some turns of the event
    // loop later. The longer first tab then leaves no room beside it.
    EXPECT_TRUE(spinUntil([&] { return second->pos() == QPoint(0, 34); }, 1));
}
