#pragma once
#include "exporter/ExportSheet.h"

#include "support/TestRecording.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <vector>

// An export dialog over a generated recording of three 4 s clips of the six cameras (640 x 416,
// with driving data; the back camera missing from the middle clip), shown on a host window of
// the main window's size. The export folder is a fresh temporary one for each test.
class SheetTest : public ::testing::Test {
protected:
    static const TestRecording& recording();
    static double total() { return recording().timeline.totalSec(); }  // 11.85: each clip less the 0.05 s skip
    void SetUp() override;
    void TearDown() override;

    // Saving from watching at `now` (the clip under it is the moment); its pieces come from the
    // edit model over the recording with one switch to `base`.
    ExportSheet::Config watching(double now, std::optional<TimeRange> moment = std::nullopt);
    // Exporting an edit with these switches and cuts.
    ExportSheet::Config editing(std::vector<EditState::Switch> switches, std::vector<TimeRange> cuts,
                                std::optional<TimeRange> moment = std::nullopt, double now = 0);
    ExportSheet* open(ExportSheet::Config cfg);

    // Waits for the preview's player and its overlay (when one is due).
    void waitForPreview(bool overlay);
    // The dialog's panel as a picture, into test-output.
    void picture(const QString& file);
    // The host window as a picture (a saved card), into test-output.
    void windowPicture(const QString& file);

    std::unique_ptr<QWidget> host;
    ExportSheet* sheet = nullptr;
    QTemporaryDir out;
};
