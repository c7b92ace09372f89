// Stories and live cuts of the motion scan's incidents, and the incident bar that offers them.
#include "app/EditSession.h"

#include "app/NativeApp.h"
#include "kit/Btn.h"
#include "player/CamGrid.h"
#include "player/LiveBanner.h"
#include "player/PlaybackEngine.h"

#include <QLabel>

void EditSession::renderInc() {}

void EditSession::endLive() {
    edit_.liveEnd.reset();
    if (CamGrid* grid = app_.screen().grid()) grid->live->hide();
    if (const auto& engine = app_.screen().engine()) engine->pause();
    app_.chrome().status()->setText(
        QStringLiteral("That's your cut. Press Play to watch it, fix any shot, then Export."));
}
