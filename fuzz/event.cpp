// The car's event.json, read as the trigger of a saved event.
#include "FuzzFiles.h"
#include "core/EventRecord.h"
#include "platform/CheckedFile.h"

// Each input replaces the event.json in the same folder. The front camera file is only named in
// the clip, never written here, so the JSON is what varies from run to run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString folder = scratch() + QStringLiteral("/SavedClips/2024-03-01_12-00-00");
    CheckedFile::write(folder + QStringLiteral("/event.json"), bytesOf(data, size));
    Clip clip;
    clip.date = QStringLiteral("2024-03-01");
    clip.time = QStringLiteral("12:00:00");
    clip.folder = folder;
    clip.group = folder;
    clip.files.emplace(QStringLiteral("front"), folder + QStringLiteral("/2024-03-01_12-00-00-front.mp4"));
    makeEvent({clip});
    return 0;
}
