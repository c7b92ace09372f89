#pragma once
#include "media/AbstractPlayer.h"

#include <QPoint>
#include <QWidget>
#include <memory>
#include <vector>

// Six recording players, as the engine holds them (indexed by camera value).
std::vector<std::unique_ptr<AbstractPlayer>> fakePlayers();
// Sends `widget` the pointer's entering and leaving directly, as the window system would.
void enter(QWidget* widget, QPoint pos = {20, 20});
void leave(QWidget* widget);
