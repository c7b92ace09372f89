#pragma once
#include "media/Av.h"
#include "media/ExportPictures.h"
#include "platform/ErrorValue.h"

#include <QString>

#include <optional>

// What an export makes of its pictures in place of a video (a GIF, a photo): the output times it
// takes, each picture composited at the output frame in order, and the file at the end. One
// export session uses one, on one thread.
class PictureSink {
public:
    struct Written {
        QString path;                    // the complete file
        std::optional<ErrorValue> error;
    };

    virtual ~PictureSink() = default;
    // The output times taken of pieces `length` long.
    virtual ExportPictures::Sampling sampling(MediaTime length) const = 0;
    // The next picture (YUV 4:2:0 of the output frame).
    virtual std::optional<ErrorValue> add(const AVFrame* picture) = 0;
    // Writes the file after the last picture. Once.
    virtual Written finish() = 0;
};
