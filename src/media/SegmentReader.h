#pragma once
#include "media/ClipDecoder.h"
#include "media/MediaTime.h"
#include "platform/ErrorValue.h"

#include <QString>
#include <memory>
#include <optional>

// One decoded picture as an export hands it on: shared, never changed.
using Picture = std::shared_ptr<const AVFrame>;

// The pictures of one piece of a camera file for an export, asked for at source times that
// never decrease. Each piece has its own source; one thread uses it.
class SegmentSource {
public:
    struct Result {
        Picture picture;                  // the picture on screen at the asked time
        std::optional<ErrorValue> error;  // set, and no picture, when the piece cannot be read
    };
    virtual ~SegmentSource() = default;
    // `sourceTime`: seconds into the file (as a media time), at or after the piece's start.
    virtual Result at(MediaTime sourceTime) = 0;
};

// Reads a piece of a camera file from a precise start: seeks back to the key picture before
// it, decodes forward and drops the pictures before the start, so the first picture handed out
// is the one on screen at the start. When no picture can be decoded there, the piece fails with
// the distinct decode-failed error, which the renderer retries with later starts.
class SegmentReader final : public SegmentSource {
public:
    static constexpr int kDecodeFailed = -11821;
    // The error of a piece with no decodable picture at its start.
    static ErrorValue decodeFailed();

    // `threads` decoder threads.
    SegmentReader(const QString& path, MediaTime start, int threads);
    Result at(MediaTime sourceTime) override;

private:
    bool begin();
    void readAhead();
    int64_t ticks(MediaTime t) const;

    ClipDecoder decoder_;
    const MediaTime start_;
    bool begun_ = false;
    bool ended_ = false;               // the file (or its decodable part) is over: `shown_` holds
    std::optional<ErrorValue> error_;
    Picture shown_;                    // the latest picture at or before the last asked time
    av::Frame next_;                   // the picture after it, once decoded
};
