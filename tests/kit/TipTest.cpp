/*
 * Shows tooltips at chosen points of the host window and checks their number, place and text. Tip
 * keeps a single current tooltip, so each show replaces the one before and hide leaves none.
 * Points are given in global coordinates, while the resulting geometry is read in the window's
 * own.
 */
#include "KitFixture.h"

#include "kit/Paint.h"
#include "kit/Tip.h"

#include <QFontMetricsF>
#include <QLabel>

using TipTest = KitTest;

TEST_F(TipTest, OneTooltipBesideThePointer) {
    Host host;
    Tip::hide();  // nothing shown: nothing happens
    EXPECT_EQ(Tip::current(), nullptr);
    Tip::show("First", host.window->mapToGlobal(QPoint(100, 100)), host.window.get());
    Tip::show("Second tip", host.window->mapToGlobal(QPoint(300, 200)), host.window.get());
    // A widget given to deleteLater stays a child of the window until this event is delivered, and
    // would then be counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QLabel*> labels = host.window->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), "Second tip");
    QWidget* tip = Tip::current();
    const QSize fitted = labels.front()->sizeHint();
    // The tip sits 12 right of and 6 below the pointer at (300, 200). The label starts at (10, 6),
    // with the same margin on the far sides, which adds 20 by 12.
    EXPECT_EQ(tip->geometry(), QRect(QPoint(312, 206), fitted + QSize(20, 12)));
    EXPECT_EQ(labels.front()->geometry().topLeft(), QPoint(10, 6));
    EXPECT_TRUE(tip->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Near the window's edges it stays inside: moved left at the right, above the point at
    // the bottom.
    Tip::show("Skim: hover the timeline to preview it", host.window->mapToGlobal(QPoint(430, 100)), host.window.get());
    EXPECT_EQ(Tip::current()->geometry().right() + 1, 480 - 8);
    EXPECT_EQ(Tip::current()->geometry().top(), 106);
    Tip::show("Edge", host.window->mapToGlobal(QPoint(470, 310)), host.window.get());
    const QRect corner = Tip::current()->geometry();
    EXPECT_EQ(corner.right() + 1, 480 - 8);
    EXPECT_EQ(corner.bottom() + 1, 310 - 6);
    Tip::hide();
    EXPECT_EQ(Tip::current(), nullptr);
}

TEST_F(TipTest, TextIsShownAsItStands) {
    Host host;
    const QString text = "<b>Trip</b> & <i>back</i>";  // a name read from a file, never markup
    Tip::show(text, host.window->mapToGlobal(QPoint(40, 40)), host.window.get());
    const QList<QLabel*> labels = Tip::current()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    // The width is measured with the tags included; a label that read them as markup would drop
    // them and come out narrower.
    const qreal literal = QFontMetricsF(Theme::bodyMedium(12)).horizontalAdvance(text);
    EXPECT_NEAR(labels.front()->sizeHint().width(), literal, 2);
    EXPECT_NEAR(Tip::current()->width(), literal + 20, 2);
}
