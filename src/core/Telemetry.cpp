#include "core/Telemetry.h"

#include "platform/LongPath.h"

#include <QFile>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Reading a camera file: the top-level box walk, the NAL walk of the first "mdat" box and the
// speed trend. The file is read with positioned reads and never mapped, so a drive pulled
// or a file cut short under us gives a read error or a short read instead of a fault.

namespace {

constexpr std::int64_t kLargestSei = 4095;  // longer SEI units are skipped unread
constexpr std::int64_t kNalHead = 5;        // 4-byte length and the NAL header byte

// A regular file opened read-only, read with positioned reads through a window. The walk asks
// for a few bytes per NAL unit. Where units lie close together a wide window serves many of
// them per system call; after a long slice the window refills narrow, so a file of large
// pictures costs one small read per picture and its slices are never copied.
class CameraFile {
public:
    explicit CameraFile(const QString& path) {
        fd_ = LongPath::open(QFile::encodeName(path), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) return;
        struct stat st {};
        // A fifo or device is not a camera file, and reading one could block or never end.
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        length_ = st.st_size;
    }
    ~CameraFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    CameraFile(const CameraFile&) = delete;
    CameraFile& operator=(const CameraFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::int64_t length() const { return length_; }

    // Reads up to `count` bytes at `pos`: the count read (short only at the end of the file),
    // or -1 on an I/O error.
    std::int64_t readAt(std::int64_t pos, char* into, std::int64_t count) {
        if (count > kWide) return readDirect(pos, into, count);
        if (pos < windowPos_ || pos + count > windowPos_ + windowLen_) {
            const std::int64_t skipped = pos - (windowPos_ + windowLen_);
            const std::int64_t size = skipped > kFarSkip ? std::max(kNarrow, count) : kWide;
            const std::int64_t got = readDirect(pos, window_, size);
            if (got < 0) return -1;
            windowPos_ = pos;
            windowLen_ = got;
        }
        const std::int64_t available = std::min(count, windowPos_ + windowLen_ - pos);
        std::memcpy(into, window_ + (pos - windowPos_), size_t(available));
        return available;
    }

private:
    // A skip of more than a few kilobytes costs more to copy through than one narrow read.
    static constexpr std::int64_t kWide = 64 * 1024;
    static constexpr std::int64_t kNarrow = 512;
    static constexpr std::int64_t kFarSkip = 4 * 1024;

    std::int64_t readDirect(std::int64_t pos, char* into, std::int64_t count) const {
        std::int64_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(fd_, into + done, size_t(count - done), off_t(pos + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return -1;
            if (n == 0) break;
            done += n;
        }
        return done;
    }

    int fd_ = -1;
    std::int64_t length_ = 0;
    char window_[kWide];
    std::int64_t windowPos_ = 0;
    std::int64_t windowLen_ = 0;
};

// The content of the first "mdat" box: [begin, end), `end` clamped to the file's length.
// `begin` can lie past `end` when the box is shorter than its own header.
struct Span {
    std::int64_t begin = 0;
    std::int64_t end = 0;
};

enum class Walk { found, missing, readError };

// Walks the top-level boxes for the first "mdat". Sizes are compared against what is left
// of the file before they are added, so no size (up to 2^64 - 1) can overflow a position.
Walk findMdat(CameraFile& file, Span& mdat) {
    const std::int64_t length = file.length();
    std::int64_t pos = 0;
    while (length - pos >= 8) {
        char head[16];
        const std::int64_t got = file.readAt(pos, head, std::min<std::int64_t>(16, length - pos));
        if (got < 0) return Walk::readError;
        if (got < 8) return Walk::missing;  // the file shrank under us
        const QByteArrayView bytes(head, got);
        const std::uint64_t left = std::uint64_t(length - pos);
        std::uint64_t size = Telemetry::be32(bytes, 0);
        std::int64_t header = 8;
        if (size == 0) {
            size = left;
        } else if (size == 1 && got >= 16) {
            size = Telemetry::be64(bytes, 8);
            header = 16;
            if (size == 0) size = left;
        }
        if (std::memcmp(head + 4, "mdat", 4) == 0) {
            mdat.begin = pos + header;
            mdat.end = size >= left ? length : pos + std::int64_t(size);
            return Walk::found;
        }
        // A box running past the end would end the walk anyway; a size below 8 is broken.
        if (size < 8 || size > left) return Walk::missing;
        pos += std::int64_t(size);
    }
    return Walk::missing;
}

// The NAL walk: each record waits for the next coded picture and takes its index. Absent on
// an I/O error; a file that ends early ends the walk with what was found.
std::optional<Telemetry::Result> walkMdat(CameraFile& file, Span mdat) {
    Telemetry::Result result;
    std::optional<Telemetry::Sample> pending;
    char head[kNalHead];
    bool haveHead = false;  // `head` already holds the bytes at `p`, read with the unit before
    QByteArray unit;
    std::int64_t p = mdat.begin;
    while (mdat.end - p >= kNalHead) {
        if (!haveHead) {
            const std::int64_t got = file.readAt(p, head, kNalHead);
            if (got < 0) return std::nullopt;
            if (got < kNalHead) break;
        }
        haveHead = false;
        const std::int64_t len = Telemetry::be32(QByteArrayView(head, kNalHead), 0);
        if (len == 0 || len > mdat.end - p - 4) break;
        const std::int64_t next = p + 4 + len;
        const int type = std::uint8_t(head[4]) & 0x1F;
        if (type == 1 || type == 5) {
            if (pending) result.samples.push_back(*pending);
            pending.reset();
            ++result.frames;
        } else if (type == 6 && len <= kLargestSei) {
            // One read takes the rest of the unit and the next unit's length and header.
            const std::int64_t ahead = mdat.end - next >= kNalHead ? kNalHead : 0;
            unit.resize(qsizetype(len + ahead));
            unit[0] = head[4];
            const std::int64_t want = len - 1 + ahead;
            const std::int64_t got = file.readAt(p + kNalHead, unit.data() + 1, want);
            if (got < 0) return std::nullopt;
            if (got < len - 1) break;
            if (ahead > 0 && got == want) {
                std::memcpy(head, unit.constData() + len, kNalHead);
                haveHead = true;
            }
            if (const auto record = Telemetry::payload(QByteArrayView(unit.constData(), len))) {
                if (auto sample = Telemetry::decode(*record)) {
                    sample->frame = result.frames;
                    pending = sample;
                }
            }
        }
        p = next;
    }
    return result;
}

}  // namespace

std::optional<Telemetry::Result> Telemetry::read(const QString& path) {
    CameraFile file(path);
    if (!file.isOpen()) return std::nullopt;
    Span mdat;
    if (findMdat(file, mdat) != Walk::found) return std::nullopt;
    auto result = walkMdat(file, mdat);
    if (result) addTrend(result->samples);
    return result;
}

// Speed change over the records within 12 pictures either side, in m/s², for records
// driven with driver assist and no pedal or brake. Both window ends only move forward.
void Telemetry::addTrend(std::vector<Sample>& samples) {
    const size_t n = samples.size();
    size_t lo = 0;
    size_t hi = 0;
    for (size_t i = 0; i < n; ++i) {
        Sample& s = samples[i];
        while (samples[lo].frame < s.frame - 12) ++lo;
        while (hi + 1 < n && samples[hi + 1].frame <= s.frame + 12) ++hi;
        if (s.ap <= 0 || s.brake || !(s.pedal < 0.5f)) continue;
        const Sample& first = samples[lo];
        const Sample& last = samples[hi];
        if (last.frame <= first.frame) continue;
        const float seconds = float(last.frame - first.frame) / 36.0f;
        s.trend = (std::fabs(last.speed) - std::fabs(first.speed)) / seconds;
    }
}
