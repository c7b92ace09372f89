#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

// One picture of a camera file, upright and fitted to a box. Each call opens the file on its own,
// so any thread may call at any time.
class FrameGrabber {
public:
    // The picture on screen `seconds` after the file's first picture, turned upright and scaled
    // down to fit within `box` (aspect kept, never enlarged), as an RGB32 image. With a positive
    // `tolerance` it may be the key picture nearest to that time within `tolerance` seconds
    // either side, which decodes far less. None when the time lies outside the video, the box is
    // empty or nothing can be decoded there.
    static std::optional<QImage> grab(const QString& path, double seconds, QSize box, double tolerance = 0);
};
