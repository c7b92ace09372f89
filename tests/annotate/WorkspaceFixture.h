#pragma once
#include "OverlayRecording.h"

#include "annotate/VellController.h"
#include "annotate/VellDoc.h"

#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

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

// The workspace over the overlay recording (two 3 s clips) on a 1200 x 700 camera wall, with its
// own support folder, fed as the main window feeds it. The playback toggles and the edit mode
// are the fixture's. Each test opens its document with reopen(); what it leaves in the shared
// controller is cleared afterwards.
class Workspace : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens the shown recording's document afresh, as loading it again does.
    void reopen();
    // Writes `doc` as the recording's file and opens it.
    void open(const VellDoc& doc);
    // Ticks as the main window does until `done`.
    bool tickUntil(const std::function<bool()>& done);
    void seek(double t);
    void play();
    void writeDoc(const VellDoc& doc);
    QString docPath() const;

    QTemporaryDir support;
    std::optional<QString> id = kID;
    std::shared_ptr<PlaybackEngine> engine;
    std::unique_ptr<QWidget> window;
    Scrub* scrub = nullptr;
    CamGrid* grid = nullptr;
    int toggles = 0;        // playback toggled through the window
    bool editMode = false;  // the window's cut editing
};
