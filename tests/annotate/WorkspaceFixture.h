#pragma once
#include "annotate/VellController.h"
#include "annotate/VellDoc.h"
#include "annotate/VellHost.h"
#include "player/TurnSearch.h"
#include "support/OverlayRecording.h"

#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

class Btn;
class CamGrid;
class PlaybackEngine;
class Scrub;

inline constexpr double kWait = 30;
inline const QString kID = "2024-05-01_12-00-00/ab12cd34ef56";
inline const QString kKey = "2024-05-01-12-00-00-ab12cd34ef56";

// An item of `kind` on the front camera with the box (200, 300)-(400, 420) and its inset at
// (900, 300), shown from `from` to `to`.
VellItem item(VellKind kind, std::int64_t id, double from, double to);
QByteArray fileBytes(const QString& path);
// What a strip shows, in order: the titles of its chips, buttons and labels, "[placeholder]"
// for a field, "swatch", "dial" and "slider".
QStringList stripTitles(QWidget* strip);
// The strip's button titled `title`; none without one.
Btn* buttonOf(QWidget* strip, const QString& title);
// Picks entry `index` of the open pop-up menu.
void pickRow(int index);

// The window as the workspace sees it: the engine, turn search and scrub bar of the recording it
// shows, the playback toggles it counts, and its edit mode.
class TestHost : public VellHost {
public:
    std::shared_ptr<PlaybackEngine> shown;
    TurnSearch search;
    Scrub* bar = nullptr;
    int toggles = 0;
    bool editing = false;

    std::shared_ptr<PlaybackEngine> engine() const override { return shown; }
    const std::vector<Turn>& turns() const override { return search.turns(); }
    Scrub* scrub() const override { return bar; }
    void togglePlay() override;
    bool editMode() const override { return editing; }
};

// A workspace of its own over the overlay recording (two 3 s clips) on a 1200 x 700 camera wall,
// with its own support folder, fed as the main window feeds it. Each test opens its document
// with reopen().
class Workspace : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens the shown recording's document afresh, as showing it again does, and searches its
    // turns again.
    void reopen();
    // Writes `doc` as the recording's file and opens it.
    void open(const VellDoc& doc);
    // Ticks as the main window does until `done`.
    bool tickUntil(const std::function<bool()>& done);
    void seek(double t);
    void play();
    void writeDoc(const VellDoc& doc);
    QString docPath() const;
    // A new wall over the engine, as every recording shown gets, laid out for the workspace.
    void makeGrid(QRect frame);
    // The pointer enters (or leaves) the ask strip's chip titled `title`, which previews its kind.
    void hoverChip(const QString& title, bool inside = true);
    // The share strip's range menu: the whole clip under the playhead.
    void chooseWholeClip();

    QTemporaryDir support;
    TestHost host;
    std::unique_ptr<VellController> made;
    std::shared_ptr<PlaybackEngine>& engine = host.shown;
    std::unique_ptr<QWidget> window;
    Scrub*& scrub = host.bar;
    CamGrid* grid = nullptr;
};
