// Stories and live cuts of the motion scan's incidents, and the incident bar that offers them.
#include "app/EditSession.h"

#include "app/NativeApp.h"
#include "kit/Btn.h"
#include "kit/Label.h"
#include "kit/Paint.h"
#include "kit/Theme.h"
#include "kit/TimeText.h"
#include "player/CamGrid.h"
#include "player/IncChip.h"
#include "player/LiveBanner.h"
#include "player/PlaybackEngine.h"

#include <QHBoxLayout>

// Rebuilds the whole incident row from the motion model and edit_.selInc instead of updating it in
// place, so call it whenever the incidents, the selection or the mode change.
void EditSession::renderInc() {
    // The row may hold the chip whose click asked for this: it goes once that click is over.
    if (incRow_) {
        // Hiding takes the old row out of the layout at once; otherwise it would sit beside the
        // new one until the event loop deletes it.
        incRow_->hide();
        incRow_->deleteLater();
    }
    const std::vector<MotionModel::Incident>& incs = app_.motion().model().incs();
    const bool shown = edit_.editMode && !incs.empty();
    incBar_->setVisible(shown);
    app_.chrome().setIncH(shown ? 38 : 0);
    if (!shown) return;

    auto* row = new QWidget(incBar_);
    auto* stack = new QHBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(Label::make(QStringLiteral("INCIDENTS"), Paint::kerned(Theme::head(12), 1.4), Theme::dim), 0,
                     Qt::AlignVCenter);
    for (size_t i = 0; i < incs.size(); ++i) {
        // Chips are numbered from 1, but selInc and pickIncident() count from 0: the chip numbered
        // 1 picks incident 0.
        auto* chip = new IncChip(std::int64_t(i) + 1, TimeText::whole(incs[i].a), incs[i].cams);
        chip->setSelected(int(i) == edit_.selInc);
        chip->onClick = [this, i] { pickIncident(int(i)); };
        stack->addWidget(chip, 0, Qt::AlignVCenter);
    }
    // An index that is negative or past the end of the list leaves the chips without details or
    // buttons.
    if (edit_.selInc >= 0 && size_t(edit_.selInc) < incs.size()) {
        // Copied, and captured by value in the buttons below, so that a later click does not
        // depend on the model still holding the same list.
        const MotionModel::Incident incident = incs[size_t(edit_.selInc)];
        const int n = edit_.selInc + 1;
        QStringList cameras;
        for (Camera camera : incident.cams) cameras << Cameras::label(camera);
        // The first arg() fills %1, then the three-string arg() fills %2 to %4 in a single pass.
        stack->addWidget(Label::make(QStringLiteral("Incident %1: %2 - %3 \u00B7 %4")
                                         .arg(n)
                                         .arg(TimeText::whole(incident.a), TimeText::whole(incident.b),
                                              cameras.join(QStringLiteral(", "))),
                                     Theme::body(13), Theme::fg),
                         0, Qt::AlignVCenter);
        auto* story = new Btn(QStringLiteral("Auto-build"), Btn::Style::primary,
                              [this, incident, n] { buildStory(incident, n); });
        story->tip = QStringLiteral("The app keeps this incident and cuts to the camera with the action");
        auto* live = new Btn(QStringLiteral("Cut it live"), Btn::Style::normal,
                             [this, incident, n] { liveCut(incident, n); });
        live->tip = QStringLiteral("Plays this incident in real time. You click the cameras to cut it yourself");
        stack->addWidget(story, 0, Qt::AlignVCenter);
        stack->addWidget(live, 0, Qt::AlignVCenter);
    }
    static_cast<QHBoxLayout*>(incBar_->layout())->addWidget(row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    incRow_ = row;
    // The height depends on whether there are incidents, so it is worked out again now that the
    // bar is shown.
    app_.chrome().setTlHeight(tlBoxHeight());
}

// Selects an incident, plays from its start and redraws the row so that its chip is marked and its
// details appear. The index is checked against the current list, as the chip may have been made
// for an earlier one.
void EditSession::pickIncident(int i) {
    const auto& engine = app_.screen().engine();
    const std::vector<MotionModel::Incident>& incs = app_.motion().model().incs();
    if (!engine || i < 0 || size_t(i) >= incs.size()) return;
    edit_.selInc = i;
    setSel(std::nullopt);
    app_.screen().playFrom(incs[size_t(i)].a);
    renderInc();
}

// Replaces the current edit with one that keeps this incident and switches cameras by the motion
// scan's choice. The parameters are references into the button's closure.
void EditSession::buildStory(const MotionModel::Incident& incident, int n) {
    const auto& engine = app_.screen().engine();
    if (!engine) return;
    TimelineView& timeline = *app_.screen().timeline();
    // Ends any live cut in progress, so that its end time does not carry over into the playback
    // started below.
    edit_.liveEnd.reset();
    if (CamGrid* grid = app_.screen().grid()) grid->live->hide();
    // The history entry has to be made before the switches and cuts are replaced, or undo would
    // have no earlier edit to return to.
    pushHistory();
    // The clip at t has footage of the camera.
    const EventTimeline& tl = engine->timeline();
    const auto has = [&tl](Camera camera, double t) {
        // The empty check comes first because the index is used on the slots directly.
        return !tl.slots.empty() && tl.slots[size_t(tl.slotIndex(t))].urls.count(camera) > 0;
    };
    std::vector<TimelineView::Switch> switches;
    for (const MotionModel::Switch& sw : app_.motion().model().autoAngles(incident.a, incident.b, has))
        switches.push_back({sw.t, sw.cam});
    timeline.setSwitches(switches);
    timeline.setCuts(EditModel::cutsAround({incident.a, incident.b}, engine->totalSec()));
    saveEdit();
    // Comes after the cuts, since it zooms to the kept ranges, and before updateEditChrome(),
    // whose kept bar reads the zoom.
    fitToEdit();
    setSel(std::nullopt);
    updateEditChrome();
    engine->setMainCamera(EditModel::dominant(switches, incident.a, incident.b));
    app_.screen().playFrom(incident.a);
    app_.chrome().status().show(
        QStringLiteral("Story built from incident %1: %2 following the action. Press Play to watch it. Change any "
                       "shot by clicking a camera at the playhead, then Export.")
            .arg(n)
            .arg(TimeText::clock(incident.b - incident.a)));
}

// Keeps the incident as buildStory() does, but leaves the camera choice to the user while it
// plays. The earlier edit goes into the history first.
void EditSession::liveCut(const MotionModel::Incident& incident, int n) {
    const auto& engine = app_.screen().engine();
    if (!engine) return;
    TimelineView& timeline = *app_.screen().timeline();
    pushHistory();
    timeline.setCuts(EditModel::cutsAround({incident.a, incident.b}, engine->totalSec()));
    // One default switch clears the earlier camera changes, so the user's clicks start from a
    // single shot.
    timeline.setSwitches({TimelineView::Switch{}});
    saveEdit();
    fitToEdit();
    setSel(std::nullopt);
    engine->setMainCamera(Camera::front);
    updateEditChrome();
    // Set before playFrom(), so the end of the incident is already known when playback begins.
    edit_.liveEnd = incident.b;
    if (CamGrid* grid = app_.screen().grid()) grid->live->show();
    app_.chrome().status().show(
        QStringLiteral("Incident %1 is playing. Click a camera, or press 1-6, the moment you want to cut to it.").arg(n));
    app_.screen().playFrom(incident.a);
}

// Stops the live run without touching the cuts or switches, so the edit made during it stays on
// the timeline.
void EditSession::endLive() {
    edit_.liveEnd.reset();
    if (CamGrid* grid = app_.screen().grid()) grid->live->hide();
    if (const auto& engine = app_.screen().engine()) engine->pause();
    app_.chrome().status().show(
        QStringLiteral("That's your cut. Press Play to watch it, fix any shot, then Export."));
}
