#pragma once
#include "core/Camera.h"
#include "core/EventRecord.h"

#include <QString>
#include <memory>
#include <optional>
#include <set>
#include <vector>

// One line of the recordings list, a plain value. Day headers, recording rows, clip rows and
// camera rows are told apart by `header`, `child` and `angle`.
struct Row {
    bool header = false;
    QString title;
    QString detail;
    QString reason;
    // Absent only on day headers. One record, never changed, shared by the recording row and
    // its clip and camera rows: a long recording expanded is not copied once per row.
    std::shared_ptr<const EventRecord> event;
    QString id;                        // the record's id; empty on day headers
    bool fav = false;                  // read when the row was built; recording rows only
    std::optional<int> child;          // clip index of a clip or camera row
    int clips = 0;                     // clip count of a recording row
    std::set<Camera> cams;             // cameras with a file: in any clip, or in this clip
    std::vector<Camera> all;           // left empty by the list
    std::optional<Camera> angle;       // the camera of a camera row

    bool isRecording() const { return !header && !child; }
};

// The name of one clip in the list's expansion state: the recording id, "|", the clip index.
inline QString clipKey(const QString& id, int clip) { return id + u'|' + QString::number(clip); }
