#pragma once
#include "annotate/VellController.h"
#include "annotate/VellHost.h"
#include "core/BurnIn.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class CamGrid;
class NativeApp;
class QKeyEvent;
class VellLanes;

// The annotation workspace in the window: its controller over the recording on screen, served as
// its host from the window's other parts (the recording screen's engine, turns and scrub bar,
// playing and pausing as the window does, the edit's mode). It is held while a recording loads,
// opens the one just shown and ticks with the window; in developer builds it runs the scripted
// demo. Main thread only.
class Workspace : public QObject, private VellHost {
    Q_OBJECT
public:
    explicit Workspace(NativeApp& app);
    ~Workspace() override;

    // A recording starts loading: the one on screen is held, so no export gets its burn-in.
    void load();
    // The recording on screen, just shown or still there after an open that failed: its
    // document opens afresh.
    void show();
    // The refresh tick's step.
    void refresh();
    // The workspace's own keys ("t", Escape, Delete, in developer builds); true when one was taken.
    bool keyDown(QKeyEvent* event);
    // At the end of every layout of the wall on screen: the canvas follows it.
    void layout(CamGrid& wall);
    // The turn search found more: the scrub bar shows them.
    void turnsFound();
    // The item lanes the window shows in developer builds.
    VellLanes* lanes();
    // What an export of recording `id` burns in, while it is the one on screen.
    std::shared_ptr<const BurnIn> burnIn(const QString& id) const;
    // The developer build's scripted run of `mode` (ZENTREL_VELL).
    void startDemo(const QString& mode);
    VellController& controller() { return vell_; }
    const VellController& controller() const { return vell_; }

private:
    std::shared_ptr<PlaybackEngine> engine() const override;
    const std::vector<Turn>& turns() const override;
    Scrub* scrub() const override;
    void togglePlay() override;
    bool editMode() const override;

    NativeApp& app_;
    VellController vell_;
};
