/*
 * Writes a small synthetic recording to disk, loads it through EventLoader, and predicts which
 * frame number a camera shows at a given time, to be compared with the number frameNumber reads
 * from a decoded picture. The constructor's steps depend on each other: the plan becomes a
 * FootageTree recording, the files are written, those that exist are listed, and the timeline and
 * assets are built from that list. A failed write or load throws.
 */
#include "support/TestRecording.h"

#include "FootageTree.h"
#include "FrameBarcode.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <stdexcept>

const TestRecording& TestRecording::standard() {
    static const TestRecording recording([] {
        Plan plan;
        plan.missing = {{1, Camera::back}};
        return plan;
    }());
    return recording;
}

TestRecording::TestRecording(const Plan& plan) {
    static QTemporaryDir root;  // lives for the program
    // The object's address names the folder, so two recordings alive together get different ones.
    folder = QDir(root.path()).filePath(QString::number(quintptr(this), 16));
    FootageTree::Recording recording;
    recording.start = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
    recording.clips = plan.slots;
    recording.clip.width = plan.width;
    recording.clip.height = plan.height;
    recording.clip.seconds = plan.seconds;
    recording.clip.fps = plan.fps;
    recording.clip.bFrames = plan.bFrames;
    recording.tweak = [&](int clip, const QString& camera, ClipPlan& file) {
        // The planned drive start is set before `vary` runs, so `vary` sees it and may replace it.
        if (size_t(clip) < plan.driveStarts.size()) file.driveStart = plan.driveStarts[size_t(clip)];
        if (plan.vary) plan.vary(clip, *Cameras::from(camera), file);
        return !plan.missing.count({clip, *Cameras::from(camera)});
    };
    const FootageResult written = FootageTree::write(folder, {recording}, 4);
    if (!written.ok()) throw std::runtime_error(written.error.toStdString());

    std::vector<EventLoader::Clip> clips;
    for (int s = 0; s < plan.slots; ++s) {
        EventLoader::Clip clip;
        clip.start = FootageTree::clipStart(recording, s);
        for (Camera camera : Cameras::allCases) {
            const QString path = QDir(folder).filePath(FootageTree::folderOf(recording) + "/" +
                                                       FootageTree::clipName(clip.start, Cameras::key(camera)));
            if (QFileInfo::exists(path)) clip.files[camera] = path;
        }
        clips.push_back(clip);
    }
    auto built = EventLoader::build(clips);
    if (!built) throw std::runtime_error("the generated clips could not be loaded");
    timeline = std::move(built->first);
    assets = std::move(built->second);
}

int TestRecording::expectedFrame(Camera camera, double t) const {
    const Slot& slot = timeline.slots[size_t(timeline.slotIndex(t))];
    const auto url = slot.urls.find(camera);
    if (url == slot.urls.end()) return -1;
    const Asset& asset = assets[url->second];
    // Time within the slot, moved to where the clip's shown part begins in the source file. At 36
    // fps a source time of 0.5 s gives frame 18; the small addend stops a rounded 17.9999999 from
    // becoming 17.
    const double source = t - slot.startSec() + EventLoader::skip().seconds() + asset.start.seconds();
    return int(std::floor(source * asset.frameRate + 1e-6));
}

int frameNumber(const std::shared_ptr<const VideoFrame>& frame) {
    if (!frame || !frame->picture) return -1;
    const AVFrame* p = frame->picture.get();
    return FrameBarcode::read(p->data[0], p->width, p->height, p->linesize[0]);
}
