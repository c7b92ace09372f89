#include "BrowserFixture.h"
#include "ListSource.h"

#include "browser/EventCell.h"
#include "browser/RowControls.h"
#include "kit/LineLabel.h"
#include "kit/Theme.h"
#include "kit/Tip.h"
#include "support/EventLoop.h"

#include <QHelpEvent>
#include <QScrollArea>

namespace {
QString id(const QString& start) { return Footage::standardEvent(start).id; }

class Table : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        source.events = Footage::standard().events;
        window = hostWindow({292, 500});
        scroll = new QScrollArea(window.get());
        scroll->setGeometry(0, 0, 292, 500);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table = new ClipTable;
        scroll->setWidget(table);
        scroll->show();
        source.table = table;
        table->setSource(&source);
        source.rebuild();
    }
    int rowOf(const QString& start) { return *RecordingList::rowOf(source.rows, id(start)); }
    QPoint centre(int row) { return table->rectOfRow(row).center(); }
    template <class V>
    V* in(int row) {
        TableRow* view = table->rowView(row);
        return view ? view->findChild<V*>() : nullptr;
    }
    QStringList labels(int row) {
        QStringList out;
        for (auto* label : table->rowView(row)->findChildren<LineLabel*>()) out << label->text();
        return out;
    }

    ListSource source;
    std::unique_ptr<QWidget> window;
    QScrollArea* scroll = nullptr;
    ClipTable* table = nullptr;
};
}  // namespace

TEST_F(Table, RowHeightsAndCells) {
    const QString saved = id("2024-03-01 12:00:00");
    source.expanded = {saved};
    source.expandedClips = {clipKey(saved, 0)};
    source.rebuild();
    std::map<QString, int> heights;
    for (int i = 0; i < table->numberOfRows(); ++i) {
        const Row& row = source.rows[size_t(i)];
        const QString kind = QString(row.header ? "header" : row.angle ? "camera" : row.child ? "clip" : row.clips >= 2 ? "several" : "one") +
                             (row.reason.isEmpty() ? "1" : "0");
        const int h = table->rectOfRow(i).height();
        if (heights.count(kind)) {
            EXPECT_EQ(heights[kind], h) << kind.toStdString();
        }
        heights[kind] = h;
    }
    EXPECT_EQ(heights["header1"], 30);
    EXPECT_EQ(heights["clip1"], 30);
    EXPECT_EQ(heights["camera1"], 30);
    EXPECT_EQ(heights["one0"], 56);      // one clip with a reason
    EXPECT_EQ(heights["several0"], 74);  // several clips with a reason
    EXPECT_EQ(heights["several1"], 56);  // the recent and loose recordings have no reason
    Row bare = source.rows[size_t(rowOf("2024-03-01 09:15:00"))];
    bare.reason.clear();
    EXPECT_EQ(RowCells::height(bare), 38);

    const int savedRow = rowOf("2024-03-01 12:00:00");
    EXPECT_EQ(labels(savedRow), (QStringList{"12:00:00 \u2013 12:02:00", "Saved \u00B7 3 clips \u00B7 ~3 min", "dashcam pressed"}));
    ASSERT_TRUE(in<DisclosureView>(savedRow));
    EXPECT_TRUE(in<DisclosureView>(savedRow)->open());
    EXPECT_TRUE(in<DisclosureView>(savedRow + 1)->open());   // clip 0 shows its cameras
    EXPECT_FALSE(in<DisclosureView>(savedRow + 5)->open());  // clip 1 does not
    // Camera rows: the clip's own cameras bright, a missing one dim.
    EXPECT_EQ(labels(savedRow + 2), QStringList{"Front"});
    EXPECT_EQ(in<LineLabel>(savedRow + 2)->colour(), Theme::fg);
    source.expandedClips = {clipKey(saved, 1)};
    source.rebuild();
    EXPECT_EQ(labels(savedRow + 4), QStringList{"Back (none)"});
    EXPECT_EQ(in<LineLabel>(savedRow + 4)->colour(), Theme::dim);
    EXPECT_FALSE(in<EventRow>(0));   // day headers are the table's own rows
    EXPECT_TRUE(in<EventCell>(savedRow));
    EXPECT_FALSE(dynamic_cast<EventRow*>(table->rowView(0)));
    EXPECT_TRUE(dynamic_cast<EventRow*>(table->rowView(savedRow)));

    // A one-clip row puts its length at the right, level with the title.
    const int sentryRow = rowOf("2024-03-01 09:15:00");
    auto sentryLabels = table->rowView(sentryRow)->findChildren<LineLabel*>();
    ASSERT_EQ(sentryLabels.size(), 3);
    EXPECT_EQ(sentryLabels[1]->geometry().right() + 1, 292 - 30);
    EXPECT_EQ(sentryLabels[0]->geometry().topLeft(), QPoint(34, 10));
    EXPECT_EQ(sentryLabels[2]->geometry().left(), 14);
    EXPECT_EQ(in<DisclosureView>(sentryRow)->geometry().size(), QSize(22, 22));
    EXPECT_EQ(in<DisclosureView>(sentryRow)->geometry().right() + 1, 292 - 6);
    EXPECT_EQ(in<StarView>(sentryRow)->geometry(), QRect(8, 11, 20, 20));
}

TEST_F(Table, SelectionOpensOrSeeks) {
    const int sentryRow = rowOf("2024-03-01 09:15:00");
    QTest::mouseClick(table, Qt::LeftButton, {}, centre(0));  // a day header
    EXPECT_EQ(table->selectedRow(), -1);
    EXPECT_TRUE(source.picks.empty());
    QTest::mouseClick(table, Qt::LeftButton, {}, centre(sentryRow));
    EXPECT_EQ(table->selectedRow(), sentryRow);
    ASSERT_EQ(source.picks.size(), 1u);
    EXPECT_EQ(source.picks[0].kind, RowCells::Pick::Kind::open);
    EXPECT_FALSE(source.picks[0].setsPending);
    EXPECT_EQ(source.currentEventID, id("2024-03-01 09:15:00"));
    EXPECT_TRUE(table->rowView(sentryRow)->selected());
    QTest::mouseClick(table, Qt::LeftButton, {}, centre(sentryRow));  // already selected: nothing new
    EXPECT_EQ(source.picks.size(), 1u);

    // The clip and camera rows of the recording shown seek; a camera it has is shown big.
    const QString saved = id("2024-03-01 12:00:00");
    source.currentEventID = saved;
    source.slots = 3;
    source.expanded = {saved};
    source.expandedClips = {clipKey(saved, 1)};
    source.rebuild();
    const int savedRow = rowOf("2024-03-01 12:00:00");
    EXPECT_EQ(table->selectedRow(), savedRow);  // the rebuild reselects the recording row
    EXPECT_EQ(source.picks.size(), 1u);         // without opening it
    QTest::mouseClick(table, Qt::LeftButton, {}, centre(savedRow + 2));  // clip 1
    EXPECT_EQ(source.picks.back().kind, RowCells::Pick::Kind::seek);
    EXPECT_EQ(source.picks.back().clip, 1);
    EXPECT_FALSE(source.picks.back().camera);
    QTest::mouseClick(table, Qt::LeftButton, {}, centre(savedRow + 4));  // clip 1's missing back camera
    EXPECT_EQ(source.picks.back().kind, RowCells::Pick::Kind::seek);
    EXPECT_FALSE(source.picks.back().camera);
    QTest::mouseClick(table, Qt::LeftButton, {}, centre(savedRow + 5));  // its left repeater
    EXPECT_EQ(source.picks.back().camera, Camera::leftRepeater);
    EXPECT_FALSE(source.pendingClip);

    // A clip row of another recording, or beyond the timeline, opens with a pending start.
    source.slots = 1;
    QTest::mouseClick(table, Qt::LeftButton, {}, centre(savedRow + 5));
    QTest::mouseClick(table, Qt::LeftButton, {}, centre(savedRow + 4));
    EXPECT_EQ(source.picks.back().kind, RowCells::Pick::Kind::open);
    EXPECT_EQ(source.pendingClip, 1);
    EXPECT_EQ(source.pendingCam, Camera::back);
    source.slots.reset();
    source.currentEventID = id("recent");
    QTest::mouseClick(table, Qt::LeftButton, {}, centre(savedRow + 2));
    EXPECT_EQ(source.picks.back().kind, RowCells::Pick::Kind::open);
    EXPECT_EQ(source.pendingClip, 1);
    EXPECT_FALSE(source.pendingCam);
    EXPECT_EQ(source.currentEventID, saved);
}

TEST_F(Table, RightClicksKeysAndReloads) {
    std::vector<int> context;
    table->onContext = [&](int row) { context.push_back(row); };
    const int sentryRow = rowOf("2024-03-01 09:15:00");
    QTest::mouseClick(table, Qt::RightButton, {}, centre(sentryRow));
    QTest::mouseClick(table, Qt::RightButton, {}, centre(0));
    EXPECT_EQ(context, (std::vector<int>{sentryRow, 0}));
    EXPECT_EQ(table->selectedRow(), -1);  // a right click selects nothing
    // Below the last row: no callback.
    scroll->resize(292, 800);
    QTest::mouseClick(table, Qt::RightButton, {}, QPoint(100, table->rectOfRow(table->numberOfRows() - 1).bottom() + 20));
    EXPECT_EQ(context.size(), 2u);
    EXPECT_EQ(table->rowAt(QPoint(100, 99999)), -1);

    // Up and Down step over day headers.
    QTest::mouseClick(table, Qt::LeftButton, {}, centre(sentryRow));
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->selectedRow(), sentryRow + 2);
    QTest::keyClick(table, Qt::Key_Up);
    QTest::keyClick(table, Qt::Key_Up);
    EXPECT_EQ(table->selectedRow(), sentryRow - 1);
    // A reload keeps a selection that is still inside the rows; a shorter list drops it.
    table->reloadData();
    EXPECT_EQ(table->selectedRow(), sentryRow - 1);
    source.rows.resize(2);
    const int changes = source.selectionChanges;
    table->reloadData();
    EXPECT_EQ(table->selectedRow(), -1);
    EXPECT_EQ(source.selectionChanges, changes + 1);
}

TEST_F(Table, ViewsAreMadeAsTheirRowsComeIntoView) {
    // Many rows: every clip's cameras.
    for (const EventRecord& record : source.events) {
        source.expanded.insert(record.id);
        for (int m = 0; m < int(record.clips.size()); ++m) source.expandedClips.insert(clipKey(record.id, m));
    }
    scroll->resize(292, 200);
    source.rowViewsMade = 0;
    source.rebuild();
    const int last = table->numberOfRows() - 1;
    ASSERT_GT(table->rectOfRow(last).bottom(), 600);
    EXPECT_TRUE(table->rowView(0));
    EXPECT_FALSE(table->rowView(last));
    EXPECT_LT(source.rowViewsMade, 12);
    table->scrollRowToVisible(last);
    EXPECT_TRUE(table->rowView(last));
    EXPECT_EQ(table->rowView(last)->geometry(), table->rectOfRow(last));
}

TEST_F(Table, StarAndDisclosureReportAndTheListRebuilds) {
    const int sentryRow = rowOf("2024-03-01 09:15:00");
    StarView* star = in<StarView>(sentryRow);
    ASSERT_TRUE(star);
    EXPECT_EQ(star->alpha(), 0);
    auto* cell = in<EventCell>(sentryRow);
    QTest::mouseMove(cell, QPoint(100, 20));
    EXPECT_TRUE(cell->rowHover());
    EXPECT_EQ(star->alpha(), 1);
    QTest::mouseMove(window.get(), QPoint(100, 2));  // onto the day header above
    EXPECT_FALSE(cell->rowHover());
    EXPECT_EQ(star->alpha(), 0);

    // The star stores the favourite, rebuilds keeping that recording, and does not open it.
    QTest::mouseClick(star, Qt::LeftButton, {}, QPoint(10, 10));
    const QString sentry = id("2024-03-01 09:15:00");
    EXPECT_TRUE(RecordingList::isFav(sentry));
    EXPECT_EQ(table->selectedRow(), sentryRow);
    EXPECT_TRUE(source.picks.empty());
    spinPosted();
    StarView* newStar = in<StarView>(sentryRow);
    EXPECT_TRUE(newStar->on());
    EXPECT_EQ(newStar->alpha(), 1);
    QTest::mouseMove(window.get(), QPoint(100, 2));
    EXPECT_EQ(newStar->alpha(), 1);  // a favourite's star stays
    // A click on the star reports only; the star itself stays as it is until rebuilt.
    auto* lone = new StarView(window.get());
    lone->setGeometry(250, 450, 20, 20);
    lone->show();
    int toggles = 0;
    lone->onToggle = [&] { ++toggles; };
    QTest::mouseClick(lone, Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(lone->on());

    // A one-clip recording's disclosure shows its camera rows right under it.
    QTest::mouseClick(in<DisclosureView>(sentryRow), Qt::LeftButton, {}, QPoint(11, 11));
    EXPECT_TRUE(source.expandedClips.contains(clipKey(sentry, 0)));
    EXPECT_EQ(source.rows[size_t(sentryRow + 1)].angle, Camera::front);
    EXPECT_TRUE(source.picks.empty());
    // A longer one's shows its clips.
    const int savedRow = rowOf("2024-03-01 12:00:00");
    QTest::mouseClick(in<DisclosureView>(savedRow), Qt::LeftButton, {}, QPoint(11, 11));
    EXPECT_EQ(source.rows[size_t(savedRow + 1)].child, 0);
    EXPECT_FALSE(source.rows[size_t(savedRow + 1)].angle);
}

TEST_F(Table, TheShownRecordingCarriesTheProgressLine) {
    const QString saved = id("2024-03-01 12:00:00");
    source.loadedID = saved;
    source.loadedCount = 5;  // two clips of the recording after it were carried over
    source.shownClip = 1;
    source.rebuild();
    const int savedRow = rowOf("2024-03-01 12:00:00");
    EXPECT_EQ(source.progress.parentWidget(), in<EventCell>(savedRow));
    EXPECT_EQ(source.progress.text(), "Saved \u00B7 2 of 5 clips \u00B7 ~3 min");
    ASSERT_TRUE(source.progress.line);
    EXPECT_EQ(source.progress.line->text(), "Saved \u00B7 2 of 5 clips \u00B7 ~3 min");
    EXPECT_EQ(source.progress.line->runs()[1].text, "2 of 5");
    EXPECT_EQ(source.progress.line->runs()[1].colour, Theme::accent);
    EXPECT_EQ(source.progress.geometry(), QRect(34, 74 - 4, 292 - 46, 2));
    // Survives the rebuilds that remake its cell.
    source.rebuild();
    spinPosted();
    EXPECT_EQ(source.progress.parentWidget(), in<EventCell>(savedRow));
    // A longer position text, as the next clip plays, widens the line instead of cutting it.
    source.loadedCount = 10;
    source.shownClip = 8;
    source.rebuild();
    spinPosted();
    source.progress.setAt(9);
    source.progress.write();
    spinPosted();
    ASSERT_TRUE(source.progress.line);
    EXPECT_EQ(source.progress.line->text(), "Saved \u00B7 10 of 10 clips \u00B7 ~3 min");
    EXPECT_GE(source.progress.line->width(), source.progress.line->sizeHint().width());
    // Not in a one-clip recording that shows alone.
    source.loadedID = id("2024-03-01 09:15:00");
    source.loadedCount = 1;
    source.rebuild();
    spinPosted();
    EXPECT_NE(source.progress.parentWidget(), in<EventCell>(rowOf("2024-03-01 09:15:00")));
}

TEST(ClipProgressLine, BarAndPositionText) {
    struct Case {
        int count, at, own;
        QString plain;
        qreal fraction;
        QString text;
    };
    const std::vector<Case> cases = {
        {1, 0, 1, "Sentry \u00B7 0:58", 1.0, "1 of 1 \u00B7 Sentry \u00B7 0:58"},
        {5, 1, 3, "Saved \u00B7 3 clips \u00B7 4:10 of footage", 0.4, "Saved \u00B7 2 of 5 clips \u00B7 4:10"},
        {5, 7, 3, "3 clips \u00B7 ~3 min", 1.0, "5 of 5 clips \u00B7 ~3 min"},
        {0, 0, 2, "2 clips \u00B7 0:30 of footage", 0.0, "0 of 0 clips \u00B7 0:30"},
        {3, 0, 2, "1 of 3 and 2 clips", 1.0 / 3, "1 of 3 and 1 of 3 clips"},
    };
    for (const Case& c : cases) {
        ClipProgress bar;
        bar.setCount(c.count);
        bar.setAt(c.at);
        bar.own = c.own;
        bar.plain = c.plain;
        EXPECT_DOUBLE_EQ(bar.fraction(), c.fraction) << c.plain.toStdString();
        EXPECT_EQ(bar.text(), c.text);
        LineLabel label("", Theme::body(12), Theme::dim);
        bar.line = &label;
        bar.write();
        ASSERT_EQ(label.runs().size(), 3u);
        // The bold accent span is the first occurrence of the position.
        EXPECT_EQ(label.runs()[0].text, c.text.left(c.text.indexOf(bar.position())));
        EXPECT_EQ(label.runs()[1].font.weight(), Theme::bodyBold(12).weight());
    }
    ClipProgress orphan;
    orphan.write();  // no label: nothing
    EXPECT_FALSE(orphan.line);

    // Drawn: the accent over two fifths of the width.
    ClipProgress drawn;
    drawn.resize(100, 2);
    drawn.setCount(5);
    drawn.setAt(1);
    const QImage picture = shot(&drawn);
    EXPECT_TRUE(near(picture.pixelColor(38, 1), Theme::accent));
    EXPECT_TRUE(near(picture.pixelColor(42, 1), Theme::line));
}

TEST_F(Table, SelfDrivingMarksFollowTheScan) {
    const QString sentry = id("2024-03-01 09:15:00");
    const int sentryRow = rowOf("2024-03-01 09:15:00");
    auto* row = dynamic_cast<EventRow*>(table->rowView(sentryRow));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->fsd());
    RecordingList::flagFsd(source.rows, {}, {sentry}, *table);
    EXPECT_TRUE(row->fsd());
    EXPECT_EQ(row->toolTip(), "FSD used in this recording");
    const QImage marked = shot(row);
    EXPECT_TRUE(near(marked.pixelColor(row->width() - 2, 1), Theme::rgb(0xE9B949), 8));
    EXPECT_TRUE(near(marked.pixelColor(row->width() - 2, row->height() - 1), Theme::line));
    row->setFsd(true);  // the same value: no change
    EXPECT_EQ(row->toolTip(), "FSD used in this recording");
    // Resting on the row shows it in the window's own tooltip, from any child of the row.
    QHelpEvent rest(QEvent::ToolTip, QPoint(100, 20), row->mapToGlobal(QPoint(100, 20)));
    QApplication::sendEvent(row->childAt(QPoint(100, 20)), &rest);
    ASSERT_TRUE(Tip::current());
    EXPECT_EQ(Tip::current()->window(), window.get());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    EXPECT_FALSE(Tip::current());
    RecordingList::flagFsd(source.rows, {sentry}, {}, *table);
    EXPECT_FALSE(row->fsd());
    EXPECT_EQ(row->toolTip(), "");
    // New row views are made with the flag.
    source.fsdEvents = {sentry};
    source.rebuild();
    EXPECT_TRUE(dynamic_cast<EventRow*>(table->rowView(sentryRow))->fsd());
    EXPECT_FALSE(dynamic_cast<EventRow*>(table->rowView(sentryRow - 1))->fsd());

    // Selected: the dark fill with the accent bar on the left.
    table->selectRow(sentryRow);
    const QImage selected = shot(table->rowView(sentryRow));
    EXPECT_TRUE(near(selected.pixelColor(1, 20), Theme::accent));
    EXPECT_TRUE(near(selected.pixelColor(200, 50), Theme::selected));
}
