/*
 * Builds a composition from the pieces on a worker queue and swaps in a player for it on the main
 * queue. Between load() and install() pending_ is set, and play(), playFrom() and seek() leave
 * their wishes in playing_ and start_, which install() then carries out on the new player. The
 * count in item_ ties each finished composition to its load.
 */
#include "exporter/PreviewPlayer.h"

#include "core/EventLoader.h"
#include "media/Asset.h"
#include "media/Player.h"
#include "platform/HostClock.h"
#include "platform/Queue.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

PreviewPlayer::PreviewPlayer(QObject* parent) : QObject(parent) {}

PreviewPlayer::~PreviewPlayer() = default;

Composition PreviewPlayer::composition(const std::vector<Core::Piece>& pieces) {
    Composition made;
    QHash<QString, Asset> assets;
    bool pictured = false;
    for (const Core::Piece& piece : pieces) {
        auto found = assets.find(piece.file);
        if (found == assets.end()) found = assets.insert(piece.file, Asset::load(piece.file));
        const Asset& asset = *found;
        const MediaTime length = cm(piece.dur);
        MediaTime used = MediaTime::zero();
        if (asset.ok()) {
            const MediaTime from = asset.start + cm(std::max(piece.ss, EventLoader::skip().seconds()));
            const MediaTime left = asset.start + asset.duration - from;
            // Cut to what the file still holds: 5 s asked from second 58 of a 60 s file takes 2 s
            // and leaves 3 s empty. A start past the end makes this negative and the whole piece
            // empty.
            const MediaTime take = min(length, left);
            if (take > MediaTime::zero() && made.appendRange(asset, from, take)) used = take;
            if (used > MediaTime::zero() && !pictured) {
                made.setPicture(asset.naturalSize, asset.rotation);
                pictured = true;
            }
        }
        made.appendEmpty(length - used);
    }
    return made;
}

void PreviewPlayer::load(std::vector<Core::Piece> pieces) {
    const std::uint64_t item = ++item_;
    start_ = 0;
    pending_ = true;
    if (player_) player_->pause();
    Queue::global(Queue::Quality::userInitiated, [self = QPointer<PreviewPlayer>(this), item, pieces = std::move(pieces)] {
        Composition made = composition(pieces);
        Queue::main([self, item, made = std::move(made)]() mutable {
            // A later load has moved item_ on, so a composition that is finished too late is
            // dropped.
            if (self && self->item_ == item) self->install(std::move(made));
        });
    });
}

void PreviewPlayer::install(Composition composition) {
    // The old player stays alive until this method returns, so listeners to replaced can let go of
    // it first.
    std::unique_ptr<Player> old = std::move(player_);
    pending_ = false;
    if (composition.duration() > MediaTime::zero()) player_ = std::make_unique<Player>(std::move(composition));
    if (player_ && start_ > 0) player_->seek(cm(start_), MediaTime::zero(), MediaTime::zero(), {});
    Q_EMIT replaced(player_.get());
    if (playing_) play();
}

AbstractPlayer* PreviewPlayer::player() const { return player_.get(); }

double PreviewPlayer::duration() const { return player_ ? player_->composition().duration().seconds() : 0; }

double PreviewPlayer::time() const { return player_ && !pending_ ? player_->currentTime().seconds() : start_; }

bool PreviewPlayer::atEnd() const {
    // A player paused elsewhere can have rate 0 too, so the place is checked as well.
    return playing_ && player_ && !pending_ && player_->rate() == 0 && time() >= duration() - 0.001;
}

void PreviewPlayer::play() {
    playing_ = true;
    if (!player_ || pending_) return;
    if (time() >= duration() - 0.001) playFrom(0);
    else player_->setRate(1);
}

void PreviewPlayer::pause() {
    playing_ = false;
    if (player_) player_->pause();
}

void PreviewPlayer::playFrom(double t) {
    playing_ = true;
    // Hands over rate, place and the present host time in one call, so there is no seek to wait
    // for.
    if (player_ && !pending_) player_->setRate(1, cm(t), MediaTime(HostClock::nowNanos(), 1000000000));
    else start_ = t;
}

void PreviewPlayer::seek(double t, double tolerance, std::function<void()> done) {
    if (!player_ || pending_) {
        start_ = t;
        if (done) done();
        return;
    }
    const MediaTime slack = cm(tolerance);
    player_->seek(cm(t), slack, slack, [done = std::move(done)](bool) {
        if (done) done();
    });
}
