#pragma once
#include "core/Core.h"
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 library headers these pull in
#include "media/Composition.h"
#endif

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AbstractPlayer;
class Player;

// The player of an export preview: the pieces end to end on one composition, muted, a new
// player for every load. The composition is measured off the main thread, so a load returns at
// once and the new player arrives a moment later (`replaced`), taking up the play state asked
// for meanwhile. Main thread only.
class PreviewPlayer : public QObject {
    Q_OBJECT
public:
    explicit PreviewPlayer(QObject* parent = nullptr);
    ~PreviewPlayer() override;

    // The pieces in order, each read from max(ss, 0.05) s of its file; a piece or the part of
    // one that its file cannot give (no picture there, no file) is an empty stretch of its
    // length, so what follows keeps its time.
    static Composition composition(const std::vector<Core::Piece>& pieces);

    // Replaces what plays; the new player starts at 0.
    void load(std::vector<Core::Piece> pieces);
    // Which load is current: it changes with every load.
    std::uint64_t item() const { return item_; }
    // The player shown: the last load's until the current one's has arrived (null before any).
    AbstractPlayer* player() const;
    // The current load's player has not arrived yet.
    bool pending() const { return pending_; }
    double duration() const;
    double time() const;
    // Asked to play; stays set when the player stops at the end.
    bool playing() const { return playing_; }
    // Asked to play but stopped at the end.
    bool atEnd() const;
    // Plays on; from the start when at the end.
    void play();
    void pause();
    // Plays from `t` at once.
    void playFrom(double t);
    // Seeks within `tolerance` either side; `done` runs on the main queue once the picture is
    // shown, or at once while the current load's player has not arrived (it then starts there,
    // and time() answers that place meanwhile).
    void seek(double t, double tolerance, std::function<void()> done);

Q_SIGNALS:
    // A new player arrived for the current load (null for one without pieces).
    void replaced(AbstractPlayer* player);

private:
    void install(Composition composition);

    std::uint64_t item_ = 0;
    bool playing_ = false;
    bool pending_ = false;  // the current load's player is still being made
    double start_ = 0;      // where a player still to arrive starts
    std::unique_ptr<Player> player_;
};
