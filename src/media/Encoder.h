#pragma once
#include "media/Av.h"
#include "platform/ErrorValue.h"

#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class PendingEntry;
class WriteFolder;

// Writes H.264 pictures (libx264) into an MP4 file for network use: even picture size, yuv420p,
// BT.709 tags, the moov box before the media data, no audio. The file is written under a
// temporary name in its folder, through the folder's handle, and takes its name only when
// complete, never over another file, so a crash or a quit never leaves a partial file under a
// final name; a failed or abandoned encoder removes its temporary file. One thread uses it.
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

    // Starts writing the file that becomes `stem` + ".mp4" in `folder`.
    std::optional<ErrorValue> open(std::shared_ptr<const WriteFolder> folder, const QString& stem);
    // Encodes the next picture (yuv420p of the settings' size).
    std::optional<ErrorValue> write(const AVFrame* picture);
    // Drains the encoder, completes the file and gives it the first free name of stem + ".mp4",
    // stem + " 2.mp4", ... (PendingEntry::placeFree), taken only now.
    std::optional<ErrorValue> finish();
    // The complete file's path, once finish() succeeded: in the folder where it is now.
    const QString& path() const { return path_; }
    // Stops writing and removes the temporary file.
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
    std::shared_ptr<const WriteFolder> folder_;
    std::unique_ptr<PendingEntry> file_;
    QString stem_, path_;
};
