#pragma once
#include "media/Asset.h"
#include "media/Av.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

class ClipDecoder;

// Pictures of one camera file, upright and fitted to a box. An object keeps the file open for
// pictures asked for one after another: one up to a second after the last is decoded on to from
// there rather than sought, so a run of nearby times decodes each picture once. An object is used
// by one thread at a time; `grab` opens the file for one picture, so any thread may call it.
class FrameGrabber {
public:
    // With a positive `tolerance` a sought picture may be the key picture nearest to its time
    // within `tolerance` seconds either side, which decodes far less.
    FrameGrabber(const QString& path, QSize box, double tolerance = 0);
    ~FrameGrabber();
    FrameGrabber(const FrameGrabber&) = delete;
    FrameGrabber& operator=(const FrameGrabber&) = delete;
    const QString& path() const { return path_; }

    // The picture on screen `seconds` after the file's first picture, turned upright and scaled
    // down to fit within the box (aspect kept, never enlarged), as an RGB32 image. None when the
    // time lies outside the video, the box is empty or nothing can be decoded there.
    std::optional<QImage> at(double seconds);

    static std::optional<QImage> grab(const QString& path, double seconds, QSize box, double tolerance = 0);

private:
    // Reads on from the last picture given to the one on screen at `ticks`.
    void decodeOnTo(int64_t ticks);
    std::optional<QImage> picture() const;

    QString path_;
    QSize box_;
    double tolerance_ = 0;
    Asset asset_;
    std::unique_ptr<ClipDecoder> decoder_;
    av::Frame shown_;  // the last picture given, if it is still the decoder's position
    av::Frame ahead_;  // the picture read after it, not yet on screen
};
