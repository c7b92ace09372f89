/*
 * Builds the export dialog that the sheet tests drive, over one generated recording shared by
 * them. A test makes a configuration with watching() or editing(), passes it to open(), then calls
 * waitForPreview() before it looks at the preview or grabs a picture. Both configurations cut
 * their pieces through the edit model from the same timeline, so the dialog's ranges and cameras
 * match real clips.
 */
#include "SheetFixture.h"

#include "core/Core.h"
#include "edit/EditModel.h"
#include "exporter/PreviewPlayer.h"
#include "exporter/PreviewView.h"
#include "media/AbstractPlayer.h"
#include "support/EventLoop.h"
#include "support/HostWindow.h"
#include "support/OutputDir.h"

#include <numeric>

const TestRecording& SheetTest::recording() {
    static const TestRecording made([] {
        TestRecording::Plan plan;
        plan.slots = 3;
        plan.seconds = 4;
        plan.width = 640;
        plan.height = 416;
        plan.fps = 30;
        plan.missing = {{1, Camera::back}};
        return plan;
    }());
    return made;
}

void SheetTest::SetUp() {
    host = hostWindow({1480, 900});
    Core::shared().setOutDir(out.path());
}

// The sheet is deleted before the host window it was opened on, and its pointer cleared.
void SheetTest::TearDown() {
    if (sheet) sheet->close();
    delete sheet;
    sheet = nullptr;
    host.reset();
}

namespace {
// The returned function keeps a reference to the recording but its own copy of the switches, so
// the recording must outlive the dialog; the static one in recording() does.
ExportSheet::PiecesOf piecesOver(const TestRecording& recording, std::vector<EditState::Switch> switches) {
    return [&recording, switches](const std::vector<TimeRange>& ranges, std::optional<Camera> camera) {
        return EditModel::pieces(recording.timeline, switches, ranges, camera);
    };
}

std::vector<Camera> camerasOf(const EventTimeline& timeline) {
    std::vector<Camera> cameras;
    for (Camera camera : Cameras::allCases)
        for (const Slot& slot : timeline.slots)
            if (slot.urls.count(camera)) {
                cameras.push_back(camera);
                // One slot with the camera is enough, so back is listed though the middle clip
                // lacks it, and no camera appears twice.
                break;
            }
    return cameras;
}
}  // namespace

ExportSheet::Config SheetTest::watching(double now, std::optional<TimeRange> moment) {
    ExportSheet::Config cfg;
    cfg.watch = true;
    cfg.total = recording().timeline.totalSec();
    cfg.now = now;
    // The index is used unchecked, so `now` must fall on a slot.
    const Slot& slot = recording().timeline.slots[size_t(recording().timeline.slotIndex(now))];
    cfg.moment = moment.value_or(TimeRange{slot.startSec(), slot.startSec() + slot.lengthSec()});
    cfg.defaultName = moment ? "saved moment" : "clip";
    cfg.prefix = "Zentrel 2024-05-01 12.00";
    cfg.hasTele = true;
    cfg.cameras = camerasOf(recording().timeline);
    cfg.pieces = piecesOver(recording(), {{0, Camera::front}});
    return cfg;
}

ExportSheet::Config SheetTest::editing(std::vector<EditState::Switch> switches, std::vector<TimeRange> cuts,
                                       std::optional<TimeRange> moment, double now) {
    ExportSheet::Config cfg;
    cfg.watch = false;
    cfg.total = recording().timeline.totalSec();
    cfg.now = now;
    cfg.moment = moment;
    // The first switch only sets the starting camera, so one switch without cuts is no edit.
    cfg.hasEdits = switches.size() > 1 || !cuts.empty();
    double cursor = 0;
    // Keeps what lies between the cuts: with a total of 11.85, a cut from 2 to 4 leaves 0 to 2 and
    // 4 to 11.85, while one from 9 to the end leaves only 0 to 9.
    for (const TimeRange& cut : EditModel::mergeCuts(cuts)) {
        if (cut.first > cursor) cfg.initialKeep.push_back({cursor, cut.first});
        cursor = std::max(cursor, cut.second);
    }
    if (cursor < cfg.total) cfg.initialKeep.push_back({cursor, cfg.total});
    cfg.defaultName = "edit";
    cfg.prefix = "Zentrel 2024-05-01 12.00";
    cfg.hasTele = true;
    cfg.cameras = camerasOf(recording().timeline);
    cfg.pieces = piecesOver(recording(), std::move(switches));
    return cfg;
}

ExportSheet* SheetTest::open(ExportSheet::Config cfg) {
    // A second call in one test deletes the earlier sheet, so pointers to it must not be used
    // afterwards.
    if (sheet) {
        sheet->close();
        delete sheet;
    }
    sheet = new ExportSheet(std::move(cfg), host.get());
    sheet->show();
    return sheet;
}

void SheetTest::waitForPreview(bool overlay) {
    // A timeout ends only this helper; the calling test carries on.
    ASSERT_TRUE(spinUntil(
        [&] {
            return !sheet->player()->pending() && sheet->player()->player() && sheet->player()->player()->currentFrame() &&
                   (!overlay || sheet->preview()->over());
        },
        30));
    spinPosted();  // its first picture painted
}

void SheetTest::picture(const QString& file) {
    spinPosted();
    EXPECT_TRUE(sheet->panel()->grab().toImage().save(testOutputDir() + "/" + file)) << file.toStdString();
}

void SheetTest::windowPicture(const QString& file) {
    spinPosted();
    EXPECT_TRUE(host->grab().toImage().save(testOutputDir() + "/" + file)) << file.toStdString();
}
