/*
 * Exercises a prompt card that switches between a drop invitation and an opening state, and a view
 * that takes file drags. Qt events are built on the stack and sent with QApplication::sendEvent,
 * so each handler has run by the time a helper reads isAccepted(). Recorded puts the view's hover
 * and drop callbacks into one log, which lets the tests compare order as well as count.
 */
#include "browser/DropView.h"
#include "browser/EmptyCard.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/Label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <memory>

TEST(EmptyCard, DropAndOpeningStates) {
    EmptyCard card;
    card.resize(1152, 766);
    card.show();
    EXPECT_EQ(card.title->text(), "Drop clips here");
    EXPECT_EQ(card.body->text(), "Drop a TeslaCam folder or your clips anywhere in this window.");
    EXPECT_TRUE(card.openBtn->isVisibleTo(&card));
    // Kept for the last check: showDrop() has to undo the growth that a long path causes in
    // showOpening().
    const QRect dropBox = card.box->geometry();
    EXPECT_EQ(dropBox.width(), 480);
    EXPECT_EQ(dropBox.center().x(), card.rect().center().x());
    // QRect::center() works in whole pixels, so a box whose height differs in parity from the
    // card's can sit one pixel off.
    EXPECT_NEAR(dropBox.center().y(), card.rect().center().y(), 1);

    // A long path wraps inside the 420-wide body: the box keeps its width and grows in height.
    const QString path = "/run/media/someone/" + QString(160, 'x') + "/TeslaCam";
    card.showOpening(path);
    EXPECT_EQ(card.title->text(), "Opening folder...");
    EXPECT_EQ(card.body->text(), path);
    EXPECT_FALSE(card.openBtn->isVisibleTo(&card));
    EXPECT_EQ(card.box->width(), 480);
    EXPECT_LE(card.body->width(), 420);
    EXPECT_GT(card.body->height(), 2 * QFontMetrics(card.body->font()).height());

    card.showDrop();
    EXPECT_TRUE(card.openBtn->isVisibleTo(&card));
    EXPECT_EQ(card.openBtn->title(), "Choose folder");
    EXPECT_EQ(card.box->geometry(), dropBox);
}

TEST(EmptyCard, ChooseFolderRunsTheCallbackOnlyWhenSet) {
    EmptyCard card;
    card.openBtn->onClick();  // unset: nothing happens
    int chosen = 0;
    card.onChoose = [&] { ++chosen; };
    card.openBtn->onClick();
    EXPECT_EQ(chosen, 1);
}

namespace {
// All three actions are offered, so a refusal comes from the data and not from a missing action.
constexpr Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// Drag events as the window delivers them: after an accepted entry, moves, the drop and the
// exit go to the view that took the entry.
bool enter(DropView& view, const QMimeData& data) {
    QDragEnterEvent event(QPoint(10, 10), offered, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&view, &event);
    return event.isAccepted();
}

// A Qt drop event starts out ignored, so the result is true only if a handler ran and accepted it.
bool drop(DropView& view, const QMimeData& data) {
    QDropEvent event(QPointF(10, 10), offered, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&view, &event);
    return event.isAccepted();
}

// Both callbacks capture this, so the recorder must stay at its address while the view can call
// them; a copy would not receive the events.
struct Recorded {
    std::vector<QString> events;
    QList<QUrl> delivered;

    explicit Recorded(DropView& view) {
        view.onHover = [this](bool over) { events.push_back(over ? "hover" : "leave"); };
        view.onDrop = [this](const QList<QUrl>& urls) {
            events.push_back("drop");
            delivered = urls;
        };
    }
};
}  // namespace

TEST(DropView, RefusesDragsWithoutFileUrls) {
    DropView view;
    Recorded r(view);
    QMimeData text;
    text.setText("hello");
    // A URL alone is not enough: this one is a web address, not a local file.
    text.setUrls({QUrl("https://example.test/a.zip")});
    EXPECT_FALSE(enter(view, text));
    EXPECT_FALSE(drop(view, text));  // a refused drag gets no drop
    EXPECT_TRUE(r.events.empty());
    EXPECT_TRUE(DropView::urls(&text).isEmpty());
    EXPECT_TRUE(DropView::urls(nullptr).isEmpty());
}

TEST(DropView, DeliversTheFileUrlsInOrderAfterEndingTheHover) {
    QTemporaryDir dir;
    DropView view;
    Recorded r(view);
    QMimeData mixed;
    const QUrl a = QUrl::fromLocalFile(dir.filePath("a")), b = QUrl::fromLocalFile(dir.filePath("b.mp4"));
    // The web address sits between the two files, so the result shows both the filtering and the
    // kept order.
    mixed.setUrls({a, QUrl("https://example.test/x"), b});
    EXPECT_TRUE(enter(view, mixed));
    EXPECT_TRUE(drop(view, mixed));
    EXPECT_EQ(r.events, (std::vector<QString>{"hover", "leave", "drop"}));
    EXPECT_EQ(r.delivered, (QList<QUrl>{a, b}));
}

TEST(DropView, LeavingOrADropWithoutFilesOnlyEndsTheHover) {
    QTemporaryDir dir;
    DropView view;
    Recorded r(view);
    QMimeData files, text;
    files.setUrls({QUrl::fromLocalFile(dir.path())});
    text.setText("hello");
    ASSERT_TRUE(enter(view, files));
    QDragLeaveEvent leave;
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(r.events, (std::vector<QString>{"hover", "leave"}));

    r.events.clear();
    // The leave ended the first drag, so a new entry is needed. Its files make the view accept,
    // and the drop then arrives with text only.
    ASSERT_TRUE(enter(view, files));
    EXPECT_FALSE(drop(view, text));
    EXPECT_EQ(r.events, (std::vector<QString>{"hover", "leave"}));
    EXPECT_TRUE(r.delivered.isEmpty());
}
