#pragma once
#include "media/MediaTime.h"

#include <QHash>
#include <QSize>
#include <QString>

// What the timing code needs to know of one camera file, measured once when it is opened.
struct Asset {
    QString path;
    QString error;            // why the file could not be measured; empty when it was
    MediaTime duration;       // exact length of the video track; invalid when unknown
    MediaTime start;          // presentation time of the first picture
    double frameRate = 0;     // nominal pictures per second
    QSize naturalSize;        // coded picture size before rotation
    int rotation = 0;         // clockwise degrees to display upright: 0, 90, 180 or 270

    bool ok() const { return error.isEmpty() && duration.isNumeric(); }
    double frameDuration() const { return frameRate > 0 ? 1.0 / frameRate : 1.0 / 36.0; }

    // Opens and measures `path`; never throws. Safe from any thread.
    static Asset load(const QString& path);
};

using AssetMap = QHash<QString, Asset>;
