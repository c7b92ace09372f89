#pragma once
#include "app/OwnedViews.h"
#include "core/Camera.h"
#include "core/EventLoader.h"
#include "core/EventRecord.h"
#include "core/EventTimeline.h"
#include "core/TelemetryStore.h"
#include "edit/TimelineView.h"
#include "media/Asset.h"
#include "player/TurnSearch.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Btn;
class CamGrid;
class LineLabel;
class LoadingView;
class NativeApp;
class PlaybackEngine;
class QTimer;
class Scrub;

// The recording on screen: opening one (its clips, the cloud wait, the build off the main
// thread, the loading view of the first open), showing it (a new engine and camera wall every
// time, the trigger, the start of playback), the steps of the refresh tick that read the
// engine, and the transport: seeks, play, clips, marks, skims, rate and the four-camera wall.
// Owns the transport bar's controls, the scrub bar and the timeline view, and feeds the wall's
// driving-data card with the clip's driving data and its place name. Main thread only.
class RecordingScreen : public QObject {
    Q_OBJECT
public:
    explicit RecordingScreen(NativeApp& app);
    ~RecordingScreen() override;

    static constexpr double paintWait = 2.5;  // longest wait for the cameras' first pictures
    static constexpr double tickInterval = 1.0 / 15;
    static constexpr std::array<float, 4> rates{0.5f, 1, 2, 4};
    static QString rateTitle(float rate);

    // The transport bar's views, in its order: "-5s", play, "+5s", the time readout, the scrub
    // bar; then the skim switch, "Jump to Event" and the rate.
    Btn* backBtn() const { return backBtn_; }
    Btn* playBtn() const { return playBtn_; }
    Btn* forwardBtn() const { return forwardBtn_; }
    LineLabel* timeLabel() const { return timeLabel_; }
    Scrub* scrub() const { return scrub_; }
    Btn* skimBtn() const { return skimBtn_; }
    Btn* momentBtn() const { return momentBtn_; }
    Btn* rateBtn() const { return rateBtn_; }
    // "Jump to saved moment", among the selection tools.
    Btn* jumpBtn() const { return jumpBtn_; }
    // The timeline, where the open recording's edit lives.
    TimelineView* timeline() const { return timeline_; }

    // The player and wall of the recording on screen; replaced, never reused, for every
    // recording shown.
    const std::shared_ptr<PlaybackEngine>& engine() const { return engine_; }
    CamGrid* grid() const;
    // The recording asked for last while it opens (and after an open that failed with nothing
    // on screen), else the one on screen.
    const std::optional<EventRecord>& currentEvent() const { return opening_ ? opening_ : shown_; }
    std::optional<QString> currentEventID() const;
    // The recording on screen; none while an open runs.
    std::optional<QString> loadedID() const;
    // The recording on screen, also while a newer one opens.
    std::optional<QString> shownID() const;
    // Its clips on the timeline; 0 without one.
    int loadedCount() const;
    // Where the open asked for starts: a clip index of its record, and its camera.
    std::optional<int> pendingClip() const { return pendingClip_; }
    std::optional<Camera> pendingCam() const { return pendingCam_; }
    // The trigger moment on the shown timeline.
    std::optional<double> trigT() const { return trigT_; }
    float rate() const { return rate_; }
    // The user wants the four-camera wall.
    bool fourUp() const { return fourUp_; }
    // User default "skim".
    bool skimOn() const { return skimOn_; }
    // The playhead when a hover skim began.
    std::optional<double> skimOrigin() const { return skimOrigin_; }
    int loadToken() const { return loadToken_; }
    LoadingView* loadingView() const;
    // The refresh tick runs.
    bool ticking() const;
    // Clips with known driver-assist spans at the last band; -1 before the first.
    int fsdHave() const { return fsdHave_; }
    TelemetryStore& tele() { return tele_; }
    // The turns and driving track of the recording on screen, which feed the wall's chevrons
    // and path; searched anew for every recording shown.
    const TurnSearch& turnSearch() const { return turnSearch_; }

    // Opening (RecordingScreenOpen.cpp). Pauses what plays, gathers the recording's clips (with
    // the footage that carries on after a saved or sentry event), waits for cloud placeholders,
    // and builds the timeline off the main thread; the build of the latest open is shown,
    // older ones are dropped. A failed or cancelled open gives the window back to the recording
    // that was on screen. `clip` (an index of the record's clips) and `camera` say where a clip
    // or camera row starts.
    void load(const EventRecord& event, std::optional<int> clip = std::nullopt,
              std::optional<Camera> camera = std::nullopt);
    // The loading view's detail line: the clips the latest folder scan found, while that is news.
    std::optional<QString> loadingDetail() const;
    // Ends the cloud wait of the open with this token; any other token does nothing.
    void cancelDownload(int token);
    // The cloud download poll of an open is running under the loading view.
    bool cloudWaiting() const;

    // Showing a built recording (RecordingScreenShow.cpp), the steps the controller runs in order.
    // A new engine and camera wall replace the old ones; the shown recording is the one asked for.
    void installPlayer(EventTimeline built, const AssetMap& assets);
    // The trigger on the new timeline: its moment, the info line, the marker, the flag and the
    // jump buttons.
    void markTrigger();
    // Playback starts once every camera is ready and the loading view goes once every camera
    // shows a picture (or 2.5 s later); the refresh tick starts at once.
    void startCameras();
    // The slot of the shown recording that holds clip `clip` of its record (a clip row), found by
    // the clip's start: clips the build dropped shift the slots. Nullopt when it was dropped.
    std::optional<int> slotForClip(int clip) const;
    void seekToSlot(int slot);

    // The refresh tick's steps that read the engine (RecordingScreenTick.cpp), in the order the
    // controller's refresh() runs them, which it does only while there is an engine.
    void endFinishedSkim();
    void showPlayhead();
    // Counts the tick; every eighth, the driver-assist spans known so far go to the band.
    void countTick();
    void refreshBand();
    void showTime();
    void showPlayButton();
    // The slot under the skim time (the playhead outside a skim).
    int skimSlot() const;
    void markCameras();
    // The path and chevrons follow whether the front camera is shown big, and the playhead.
    void showOverlays();
    void showBuffering();
    void showStatusNotes();
    void showClipInfo();
    void showBalance();
    // The card from the driving data of the front file under the playhead (read in the
    // background on first use), or the no-data panel once the file is known to hold none.
    // Answers the sample shown; none, and the card left as it is, for a clip without a front
    // file to read.
    std::optional<Telemetry::Sample> showCard();
    // Starts a place-name lookup for the card's sample when one is due; at most one runs.
    void lookUpPlace(const std::optional<Telemetry::Sample>& sample);
    // Place names may be shown: the user default "loc" is not "off".
    static bool locationOn();

    // Transport and camera commands (RecordingScreenTransport.cpp). Each acts on the shown
    // recording and does nothing without one, unless it says otherwise.
    void nudge(double seconds);
    // Also ends a hover skim first; retitles the play button even without a recording.
    void togglePlay();
    void jumpClip(int clips);
    // The next (dir > 0) or previous motion mark, played from 2 s before it.
    void stepMark(int dir);
    void jumpTo(const TimelineView::Pin& mark);
    void jumpToMoment();
    // Ends a skim there (a hover skim's origin is forgotten), seeks and plays.
    void playFrom(double t);
    // Without a recording only the setting and the button change.
    void setSkim(bool on);
    void pickRate();
    void setRate(float rate);
    // The preference is kept without a wall; the wall leaves quad mode in edit mode.
    void setFour(bool on);
    // A hover over the timeline at `t` skims there while paused, with its time tooltip.
    void hoverSkim(double t, bool shift);
    // The pointer left the timeline: the picture goes back to where the hover skim began.
    void endHoverSkim();
    // Plays motion pin `pin` from 2 s before it with its camera.
    void playPin(int pin);
    // A full-window overlay (the welcome) covers the window or has gone: what plays pauses while
    // it is up and plays on once it goes, and a recording whose cameras become ready beneath it
    // starts only then. Play or pause pressed meanwhile is the user's choice and stands.
    void setCovered(bool covered);
    bool covered() const { return covered_; }

private:
    void wireControls();
    void startBuild(std::vector<EventLoader::Clip> clips, int token);
    void built(std::optional<std::pair<EventTimeline, AssetMap>> result, int token);
    void cloudPoll(int token, const QStringList& placeholders, qint64 totalBytes,
                   const std::vector<EventLoader::Clip>& clips);
    // An open that ended without showing anything: the recording on screen, if any, is the
    // current one again, ticks, and starts if its start was held for the open.
    void openFailed();
    void startPlayback(PlaybackEngine* made, std::optional<QString> error);
    void whenPainted(PlaybackEngine* made, double since, std::function<void()> done);
    void startTick();
    void stopTick();
    // Asks for the driver-assist spans of every clip of the shown recording.
    void ensureSpans();
    // ZENTREL_SLOW: seconds to hold back the start of playback; 0 unless a positive number.
    static double slowStart();
    // The shown record's trigger street and town, the non-empty ones joined by ", ".
    QString triggerPlace() const;
    // Writes an error on the status line (a camera that failed or timed out, an open that
    // failed, footage gone), which the motion scan's messages leave in place.
    void showError(const QString& text);

    NativeApp& app_;
    OwnedViews made_;
    Btn* const backBtn_;
    Btn* const playBtn_;
    Btn* const forwardBtn_;
    LineLabel* const timeLabel_;
    Scrub* const scrub_;
    Btn* const skimBtn_;
    Btn* const momentBtn_;
    Btn* const rateBtn_;
    Btn* const jumpBtn_;
    TimelineView* const timeline_;

    // The recording on screen, its player and wall.
    std::shared_ptr<PlaybackEngine> engine_;
    QPointer<CamGrid> grid_;
    std::optional<EventRecord> shown_;
    bool playable_ = false;  // its engine answered ready without an error
    // Its ready answer (an error or none), held while a newer open is on its way: the recording
    // stays paused and leaves that open's loading view alone, and starts should the open fail.
    std::optional<std::optional<QString>> heldReady_;
    // The open asked for last, until it is shown or given up.
    std::optional<EventRecord> opening_;
    std::optional<int> pendingClip_;
    std::optional<Camera> pendingCam_;
    QString afterNote_;                  // carried footage, said after the start message
    int loadToken_ = 0;                  // generation of opens
    QPointer<QTimer> cloudTimer_;        // the cloud download poll
    QPointer<LoadingView> loadingView_;  // over the window while the first recording opens
    TelemetryStore tele_;                // driving data and driver-assist spans of the clips
    TurnSearch turnSearch_;              // turns and track of the recording on screen
    std::optional<double> trigT_;
    // The transport.
    bool covered_ = false;        // a full-window overlay is up
    bool playUncovered_ = false;  // play once it has gone
    float rate_ = 1;
    bool fourUp_ = true;
    bool skimOn_;
    std::optional<double> skimOrigin_;
    std::optional<double> lastJump_;  // the time of the motion mark last jumped to
    // Kept by the tick.
    QPointer<QTimer> uiTimer_;
    int tick_ = 0;
    int fsdHave_ = -1;
    double bufSince_ = 0;  // host time the displayed camera began waiting; 0 = not
    bool placeBusy_ = false;   // a place-name lookup runs
    double lastPlaceT_ = -100; // the playhead when the last lookup started; kept across opens
};
