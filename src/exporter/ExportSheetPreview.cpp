// The export dialog's live preview: the pieces played end to end in a loop, the time label and
// playhead kept in step, drags on the playhead turned into coalesced seeks, and the overlay the
// export will burn in laid over the picture.
#include "exporter/ExportSheet.h"

#include "exporter/PreviewDressing.h"
#include "exporter/PreviewPlayer.h"
#include "exporter/PreviewView.h"
#include "kit/Btn.h"
#include "kit/Check.h"
#include "kit/Scrub.h"
#include "platform/Defaults.h"
#include "platform/Queue.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <numeric>

void ExportSheet::buildPreview() {
    // Read first, as stopPreview() pauses the player.
    const bool wasPlaying = player_->playing();
    stopPreview();
    player_->load(pieces_);
    observer_->start();
    if (wasPlaying) {
        player_->play();
        previewBtn_->setTitle(QStringLiteral("Pause"));
    }
    // After load(), because dress() notes the player's item and drops an overlay made for another.
    dress();
}

void ExportSheet::stopPreview() {
    player_->pause();
    observer_->stop();
    previewBtn_->setTitle(QStringLiteral("Preview"));
}

void ExportSheet::observe() {
    // The preview never stops at its end.
    if (player_->atEnd()) player_->playFrom(0);
    const double total = playhead_->maxValue();
    const double t = std::min(total, player_->time());
    previewTime_->setText(fmt(t) + QStringLiteral(" / ") + fmt(total));
    // While the user drags or a seek is under way the player's time lags behind; writing it back
    // would pull the playhead away from where it was put.
    if (!playhead_->dragging() && !seeking_) playhead_->setValue(t);
}

void ExportSheet::skim(double x) {
    previewTime_->setText(fmt(x) + QStringLiteral(" / ") + fmt(playhead_->maxValue()));
    if (kind_ != SaveKind::video) describe();
    wanted_ = x;
    if (!seeking_) chase();
}

// Runs one seek at a time and is called again when it ends. If 3, 4 and 5 are wanted while the
// seek to 2 runs, each overwrites wanted_ and just 5 is sought next. A drag tolerates 0.15 s, a
// playhead at rest asks for the exact time.
void ExportSheet::chase() {
    if (!panel()) return;
    if (!wanted_) {
        seeking_ = false;
        return;
    }
    const double t = *wanted_;
    wanted_.reset();
    seeking_ = true;
    const QPointer<ExportSheet> self(this);
    player_->seek(t, playhead_->dragging() ? 0.15 : 0, [self] {
        if (self) self->chase();
    });
}

// Reads the settings and the burn-in here, on the main thread, and gives the worker its own
// snapshot, so later changes to the dialog do not reach it.
void ExportSheet::dress() {
    const std::uint64_t generation = ++dressing_;
    // Takes the old overlay off at once, also when there are no pieces to dress.
    preview_->show(nullptr, {});
    if (pieces_.empty()) return;
    const std::uint64_t item = player_->item();
    PreviewDressing::Snapshot snapshot;
    snapshot.pieces = pieces_;
    snapshot.options.hud = cfg_.hasTele && hudBox_ && hudBox_->on();
    snapshot.options.car = Defaults::standard().string(QStringLiteral("car"), QString());
    snapshot.options.wm = Defaults::standard().string(QStringLiteral("wm"), QStringLiteral("on")) == u"on";
    snapshot.options.vertical = vertical_;
    snapshot.options.burnIn = cfg_.burnIn();
    const QPointer<ExportSheet> self(this);
    Queue::global(Queue::Quality::userInitiated, [self, generation, item, snapshot = std::move(snapshot)] {
        PreviewDressing::Dressed dressed = PreviewDressing::build(snapshot);
        Queue::main([self, generation, item, dressed = std::move(dressed)] {
            // The counter drops a build overtaken by a newer dress(), the item one made for pieces
            // no longer loaded.
            if (self && self->panel() && generation == self->dressing_ && item == self->player_->item())
                self->preview_->show(dressed.layer, dressed.size);
        });
    });
}
