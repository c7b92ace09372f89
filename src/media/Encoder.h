#pragma once
#include "media/Av.h"
#include "platform/ErrorValue.h"

#include <QSize>
#include <QString>

#include <optional>

// Writes H.264 pictures (libx264) into an MP4 file for network use: even picture size, yuv420p,
// BT.709 tags, the moov box before the media data, no audio. The file is written under a
// temporary name beside its own and renamed onto it only when complete, so a crash or a quit
// never leaves a partial file under that name; a failed or abandoned encoder removes its
// temporary file. One thread uses an encoder.
class Encoder {
public:
    struct Settings {
        QSize size;             // even
        int rate = 36;          // pictures per second; picture i is shown at i / rate
        QString preset;         // x264 preset
        int crf = 20;           // x264 constant rate factor
        int threads = 0;        // x264 threads; 0 lets it choose
    };

    explicit Encoder(const Settings& settings);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Whether libx264 accepted the settings; when not, nothing can be written.
    bool ok() const { return codec_ != nullptr; }
    const QString& error() const { return error_; }

    // Starts writing the file that will become `path` (its folder must exist).
    std::optional<ErrorValue> open(const QString& path);
    // Encodes the next picture (yuv420p of the settings' size).
    std::optional<ErrorValue> write(const AVFrame* picture);
    // Drains the encoder, completes the file and renames it onto the path given to open().
    std::optional<ErrorValue> finish();
    // Stops writing and removes the temporary file; the path given to open() is left alone.
    void abandon();

private:
    std::optional<ErrorValue> drain();
    std::optional<ErrorValue> failed(const QString& what, int code);

    Settings settings_;
    QString error_;
    av::Codec codec_;
    av::Output output_;
    AVStream* stream_ = nullptr;
    av::Packet packet_ = av::makePacket();
    av::Frame staged_ = av::makeFrame();  // a reference to the picture being sent, with its time
    int64_t next_ = 0;
    QString path_, temp_;
};
