#pragma once
#include "core/Camera.h"
#include "core/TurnFinder.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CamGrid;
class PlaybackEngine;
class QKeyEvent;

// The annotation workspace's controller, as far as the camera wall's live overlays need it:
// it follows the recording on screen, finds its turn-signal manoeuvres and driving track in
// the background (TurnFinder, from the clip under the playhead outward), measures the editor
// height from the camera shown big, and feeds the wall's chevrons and path. One for the run.
// Main thread only, except the turn search.
class VellController : public QObject {
    Q_OBJECT
public:
    static constexpr bool enabled = true;
    // How long after a recording opens its turn search starts.
    static constexpr double searchDelay = 2;

    // What the workspace reads of the main window; the functions hold it weakly and answer
    // nothing once it is gone.
    struct App {
        std::function<std::optional<QString>()> currentEventID;
        std::function<std::shared_ptr<PlaybackEngine>()> engine;
    };

    // Made on first use; installs the wall's layout hook and the editor height.
    static VellController& shared();

    // Assigned by the main window before every tick.
    void setApp(App app) { app_ = std::move(app); }
    // The refresh tick's step: notices another recording, measures the editor height, installs
    // the chevron and path feeds on a new wall and refreshes both.
    void tick();
    // A recording starts loading: the turn search still running stops at its next clip.
    void hold();
    // The loaded recording is shown: the next tick follows it, even when it is the same one.
    void resume();
    // At the end of every layout of a wall: the wall whose overlays the workspace feeds. (The
    // workspace's canvas and controls over the big picture come with the annotation steps.)
    void layout(CamGrid& grid);
    // Offered every key of the main window first in developer builds; true when the workspace
    // handled it. It has no keys of its own yet.
    bool keyDown(QKeyEvent*) { return false; }

    const std::vector<Turn>& turns() const { return turns_; }
    const std::vector<TurnFinder::P>& drive() const { return *drive_; }
    const QString& key() const { return key_; }
    // A recording id as a document key: characters other than letters and digits become "-",
    // and only the last 120 are kept.
    static QString clean(const QString& id);

private:
    VellController();
    void open(const QString& id);
    void measure();
    void search(const QString& key, std::int64_t generation);
    std::shared_ptr<PlaybackEngine> engine() const;
    double now() const;
    bool playing() const;

    App app_;
    QString key_;                // the open recording's document key; empty: none
    bool held_ = false;
    std::vector<Turn> turns_;
    std::shared_ptr<const std::vector<TurnFinder::P>> drive_;
    QHash<int, double> shapes_;  // editor height per camera (raw value) of the open recording
    QPointer<CamGrid> grid_;     // the wall laid out last
    // Advanced when the search in flight is no longer wanted; read by the search's thread.
    std::atomic<std::int64_t> wanted_{0};
};
