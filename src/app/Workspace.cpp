/*
 * Passes the window's events to one annotation controller and, as that controller's host, answers
 * its questions from the recording screen and the edit. The host overrides look these up on each
 * call and keep no copy.
 */
#include "app/Workspace.h"

#include "app/NativeApp.h"
#include "player/TurnSearch.h"

#include <QCoreApplication>

// The controller is handed this object while it is still being built. app_ is declared before
// vell_, so it is already set should an override be called.
Workspace::Workspace(NativeApp& app) : app_(app), vell_(*this) {}

Workspace::~Workspace() = default;

void Workspace::load() { vell_.hold(); }

void Workspace::show() {
    // Without a loaded recording there is no id to open, and the controller is not called.
    if (const std::optional<QString> id = app_.screen().loadedID()) vell_.open(*id);
}

void Workspace::refresh() { vell_.tick(); }

bool Workspace::keyDown(QKeyEvent* event) { return vell_.keyDown(event); }

void Workspace::layout(CamGrid& wall) { vell_.layout(wall); }

void Workspace::turnsFound() { vell_.update(); }

VellLanes* Workspace::lanes() { return vell_.lanes(); }

std::shared_ptr<const BurnIn> Workspace::burnIn(const QString& id) const { return vell_.burnIn(id); }

void Workspace::startDemo(const QString& mode) {
    vell_.demo(mode, {app_.chrome().contentView(), [] { QCoreApplication::quit(); }});
}

std::shared_ptr<PlaybackEngine> Workspace::engine() const { return app_.screen().engine(); }

const std::vector<Turn>& Workspace::turns() const { return app_.screen().turnSearch().turns(); }

Scrub* Workspace::scrub() const { return app_.screen().scrub(); }

void Workspace::togglePlay() { app_.screen().togglePlay(); }

bool Workspace::editMode() const { return app_.edit().editMode(); }
