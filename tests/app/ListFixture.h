#pragma once
#include "WindowFixture.h"

#include "core/Camera.h"
#include "core/EventRecord.h"

#include <QPoint>
#include <optional>

class NativeApp;

// The window over a generated footage folder of small real clips (160 x 104, 1 s each) on two
// days, newest first:
//  - `saved`:  a Saved event of 2 clips, 2024-05-02 09:00, driving itself in its first clip;
//  - `clips`:  one RecentClips minute, 2024-05-02 08:00 (listed as "Clips": it is old);
//  - `sentry`: a Sentry event of 1 clip, 2024-05-01 18:30.
// Motion is reduced, so the first open shows its chrome at once.
class ListTest : public WindowTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Launches with the folder as the start folder; waits until it is listed and the first
    // recording plays with nothing over the window.
    void launchOnList();
    const EventRecord& record(const QString& kind) const;

    static QString root;
};

// The first row of the recording `id` of that kind: its recording row, or the row of one of its
// clips, or of that clip's camera; -1 when there is none.
int rowOf(const NativeApp& app, const QString& id, std::optional<int> clip = std::nullopt,
          std::optional<Camera> camera = std::nullopt);
// Scrolls the row into view and clicks its middle.
void clickRow(NativeApp& app, int row);
// Waits until the recording `id` is shown and playing.
bool waitPlaying(NativeApp& app, const QString& id, double seconds = 30);
// Waits until the loading view of the first open has faded out: it takes the clicks until then.
bool waitUncovered(NativeApp& app);
