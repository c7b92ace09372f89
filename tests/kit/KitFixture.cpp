/*
 * Builds the host window for control tests, resets the look state that tests share, and moves the
 * pointer so that a widget sees it enter.
 */
#include "KitFixture.h"

#include "kit/PopMenu.h"
#include "kit/Tip.h"
#include "support/HostWindow.h"

#include <QPainter>

Host::Host(QSize size) : window(hostWindow(size)) {}

void KitTest::clearLook() {
    for (const char* key : {"edges", "glass", "glassAmount", "snap"}) Defaults::standard().remove(key);
    // The menu and the tip are reached through static calls, so one left open by a test would
    // still be there for the next.
    if (PopMenu* menu = PopMenu::current()) menu->close();
    Tip::hide();
}

void hoverOver(QWidget* widget, QPoint pos) {
    QWidget* window = widget->window();
    const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
    // A point of the window outside the widget: below it, or else above it.
    const QPoint away = inWindow.bottom() + 2 < window->height() ? QPoint(inWindow.left(), inWindow.bottom() + 2)
                                                                 : QPoint(inWindow.left(), std::max(0, inWindow.top() - 2));
    QTest::mouseMove(window, away);
    QTest::mouseMove(widget, pos);
}

