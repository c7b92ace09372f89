/*
 * Makes six fake players for a wall and hands pointer events straight to a widget; sendEvent
 * returns only after delivery, so the events can live on the stack.
 */
#include "WallFixture.h"

#include "FakePlayer.h"

#include <QCoreApplication>
#include <QEnterEvent>

std::vector<std::unique_ptr<AbstractPlayer>> fakePlayers() {
    std::vector<std::unique_ptr<AbstractPlayer>> players;
    for (int i = 0; i < 6; ++i) players.push_back(std::make_unique<FakePlayer>());
    return players;
}

void enter(QWidget* widget, QPoint pos) {
    QEnterEvent event(pos, widget->mapTo(widget->window(), pos), widget->mapToGlobal(pos));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}
