#pragma once
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include "FootageTree.h"
#include "support/HostWindow.h"
#include "support/Pictures.h"
#include "core/EventRecord.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// A footage tree written by the generator and scanned with the real folder scan.
struct Footage {
    explicit Footage(const QList<FootageTree::Recording>& recordings);

    QTemporaryDir dir;
    std::vector<EventRecord> events;  // newest first, as the scan gives them

    // The standard tree, written once per program:
    //  - a Recent recording of 2 clips (front and back) that began 2 hours ago;
    //  - Saved, 2024-03-01 12:00:00, 3 clips of front, back and left repeater, the back camera
    //    missing from clip 1, reason "user_interaction_dashcam_icon_tapped";
    //  - Sentry, 2024-03-01 09:15:00, 1 clip of all six cameras, "sentry_aware_object_detection";
    //  - Sentry, 2024-02-27 22:40:00, 1 clip of the front camera, "sentry_aware_accel_0.53";
    //  - loose clips, 2024-02-10 08:00:00, 2 clips of the front camera.
    // Clips are 0.5 s long.
    static const Footage& standard();
    // The record of the standard tree that began at that local time ("2024-03-01 12:00:00"),
    // or the Recent one for "recent".
    static const EventRecord& standardEvent(const QString& start);

    static FootageTree::Recording recording(FootageTree::Kind kind, const QDateTime& start, int clips,
                                            QStringList cameras, double seconds = 0.5);
};

// Clears the user defaults around each test.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
