#pragma once
#include "media/Av.h"
#include "platform/ErrorValue.h"

#include <QByteArray>
#include <QSize>

#include <memory>
#include <optional>

// Turns pictures into a GIF held in memory, with FFmpeg's own GIF encoder: every picture scaled
// to `size`, one palette of at most 256 colours made for the whole clip (palettegen) and each
// picture dithered onto it (paletteuse), each shown for 1 / `rate` s, the whole repeating for
// ever. The palette needs every picture first, so the scaled pictures wait in the filter graph
// until finish(); the decoded ones are not kept. One thread uses a writer.
class GifWriter {
public:
    GifWriter(QSize size, int rate);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // The next picture, of any size and of a format swscale reads.
    std::optional<ErrorValue> add(const AVFrame* picture);

    struct Written {
        QByteArray bytes;                 // the whole GIF file
        std::optional<ErrorValue> error;  // set, with no bytes, when it could not be made
    };
    // Makes the palette, encodes every picture and completes the file. Once only.
    Written finish();

private:
    struct Graph;
    std::optional<ErrorValue> start(const AVFrame* picture);
    std::optional<ErrorValue> encodeReady();
    std::optional<ErrorValue> writePackets();
    std::optional<ErrorValue> failed(const QString& what, int code) const;

    const QSize size_;
    const int rate_;
    int64_t next_ = 0;
    std::unique_ptr<Graph> graph_;
};
