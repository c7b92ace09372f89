#pragma once
#include "core/TurnFinder.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CamGrid;
class PlaybackEngine;

// The turn-signal manoeuvres under FSD and the driving track of the recording on screen, found
// in the background (TurnFinder) from the clip under the playhead outward, a little while after
// the search starts; and the wall's chevrons and path fed from them at the playhead. Main
// thread only, but for the search's own thread.
class TurnSearch : public QObject {
    Q_OBJECT
public:
    // How long after it is asked for a search begins.
    static constexpr double delay = 2;

    TurnSearch();
    ~TurnSearch() override;

    // Forgets the turns and track found and searches `engine`'s recording from the clip under its
    // playhead, `delay` from now; a search under way stops at its next clip and what it still
    // finds is dropped.
    void start(const PlaybackEngine& engine);
    // A search under way, or about to begin, stops at its next clip; what it still finds is
    // dropped. What was found stays.
    void stop();

    const std::vector<Turn>& turns() const { return turns_; }
    const std::vector<TurnFinder::P>& drive() const { return *drive_; }

    // The wall's chevrons show the turn under `engine`'s playhead and its path the track there;
    // set once for each wall, whose chevrons and path are refreshed as finds arrive.
    void feed(CamGrid& wall, const std::shared_ptr<PlaybackEngine>& engine);
    // After each clip's finds have reached turns() and drive().
    std::function<void()> onFound;

private:
    void found(std::int64_t generation, std::vector<Turn> turns, std::shared_ptr<const std::vector<TurnFinder::P>> drive);

    std::vector<Turn> turns_;
    std::shared_ptr<const std::vector<TurnFinder::P>> drive_;
    // The generation of searches: each start and stop, and the search's end, moves it on. The
    // search's thread holds it and stops once it is no longer its own; only the main thread
    // writes it.
    const std::shared_ptr<std::atomic<std::int64_t>> wanted_ = std::make_shared<std::atomic<std::int64_t>>(0);
    QPointer<CamGrid> wall_;
};
