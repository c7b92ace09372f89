/*
 * Walks the top-level boxes of an MP4 by their headers, loads just the movie and fragment boxes
 * into memory and holds the counts in their tables against the box that contains them and against
 * the file size. One Tables object lives through the whole walk, so fragment samples add up across
 * boxes and a single failed test stops the loop. Boxes of other types are stepped over without
 * reading their bodies.
 */
#include "media/Mp4Guard.h"

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string_view>
#include <unistd.h>

namespace {
// Checked before the buffer is allocated, so a header claiming a huge box costs no memory.
constexpr std::int64_t maxMovieBoxBytes = 64ll << 20;    // a day of footage has a few MiB
constexpr std::int64_t maxFragmentBoxBytes = 16ll << 20;
// Each box costs a read, and one may be as small as 8 bytes, so the file size alone would allow a
// very long walk.
constexpr int maxTopLevelBoxes = 100'000;

const QString tooMany = QStringLiteral("not a camera file: its tables claim more samples than the file can hold");

// MP4 numbers are big-endian. The bytes go through unsigned char because a plain char of 0x80 or
// more could be sign-extended and spoil the higher bits.
std::uint32_t be32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[2]) << 8 | u[3];
}
std::uint64_t be64(const char* p) { return std::uint64_t(be32(p)) << 32 | be32(p + 4); }

// Repeats after short reads and interrupted calls; reaching the end of the file early counts as
// failure. pread leaves the descriptor's own offset alone.
bool readAt(int fd, std::int64_t pos, char* into, std::int64_t count) {
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, into + done, size_t(count - done), off_t(pos + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// Calls `visit(type, body, bodySize)` for each box in bytes [0, size); stops at a box that
// does not fit. Sizes are 32-bit, 64-bit (size 1) or "to the end" (size 0).
void eachBox(const char* bytes, std::int64_t size,
             const std::function<void(std::string_view, const char*, std::int64_t)>& visit) {
    for (std::int64_t pos = 0; pos + 8 <= size;) {
        std::int64_t boxSize = be32(bytes + pos), header = 8;
        if (boxSize == 1) {
            if (pos + 16 > size) return;
            const std::uint64_t wide = be64(bytes + pos + 8);
            // Compared while still unsigned: a size of 2^63 or more would turn negative in the
            // cast.
            if (wide > std::uint64_t(size - pos)) return;
            boxSize = std::int64_t(wide);
            header = 16;
        } else if (boxSize == 0) {
            boxSize = size - pos;
        }
        // A box is at least as long as its header, so pos moves on by 8 or more each time and the
        // walk ends.
        if (boxSize < header || boxSize > size - pos) return;
        visit(std::string_view(bytes + pos + 4, 4), bytes + pos + header, boxSize - header);
        pos += boxSize;
    }
}

// The counts of one file's tables against what it can hold.
class Tables {
public:
    // The limit is one sample per four bytes of file, capped at maxSamples: a file of 2,000,000
    // bytes may claim 500,000 samples, and from 4,000,000 bytes the cap holds.
    explicit Tables(std::int64_t fileSize) : fileSize_(fileSize), limit_(std::min(Mp4Guard::maxSamples, fileSize / 4)) {}

    bool ok() const { return ok_; }

    // Tracks are judged one by one; their claims are not added together.
    void movie(const char* body, std::int64_t size) {
        eachBox(body, size, [this](std::string_view type, const char* b, std::int64_t n) {
            if (type == "trak") track(b, n);
        });
    }

    void fragment(const char* body, std::int64_t size) {
        eachBox(body, size, [this](std::string_view type, const char* b, std::int64_t n) {
            if (type != "traf") return;
            eachBox(b, n, [this](std::string_view inner, const char* r, std::int64_t m) {
                if (inner == "trun") run(r, m);
            });
        });
    }

private:
    void track(const char* body, std::int64_t size) {
        // trak > mdia > minf > stbl
        eachBox(body, size, [this](std::string_view t1, const char* b1, std::int64_t n1) {
            if (t1 != "mdia") return;
            eachBox(b1, n1, [this](std::string_view t2, const char* b2, std::int64_t n2) {
                if (t2 != "minf") return;
                eachBox(b2, n2, [this](std::string_view t3, const char* b3, std::int64_t n3) {
                    if (t3 == "stbl") eachBox(b3, n3, [this](std::string_view t, const char* b, std::int64_t n) { table(t, b, n); });
                });
            });
        });
    }

    // One sample table box: its entries must fit in it, and the samples it claims in the file.
    void table(std::string_view type, const char* body, std::int64_t size) {
        if (size < 8) return;
        // Four bytes of version and flags come first, then the entry count. stsz and stz2 are laid
        // out differently and read their own fields.
        const std::int64_t count = be32(body + 4);
        if (type == "stsz") {
            if (size < 12) return;
            const std::int64_t sampleSize = be32(body + 4), samples = be32(body + 8);
            claim(samples);
            // A sample size of zero means a table with four bytes per sample follows. Otherwise
            // all samples share one size and there is no table, so the file must hold them: at
            // 1,000 bytes each, a file of 1,000,000 bytes has room for 1,000. Dividing avoids a
            // product that could pass 63 bits.
            if (sampleSize == 0) fits(samples, 4, size - 12);
            else if (samples > fileSize_ / sampleSize) ok_ = false;
        } else if (type == "stz2") {
            if (size < 12) return;
            const std::int64_t samples = be32(body + 8), bits = std::uint8_t(body[7]);
            claim(samples);
            // Entries may be narrower than a byte, so the total is rounded up: three samples of 4
            // bits need 2 bytes.
            if ((samples * bits + 7) / 8 > size - 12) ok_ = false;
        } else if (type == "stts" || type == "ctts") {
            // This must come before the loop, which reads count entries of 8 bytes from the body.
            if (!fits(count, 8, size - 8)) return;
            std::int64_t samples = 0;
            // Each entry is a run whose first field is its number of samples. Stopping once past
            // the limit keeps the sum small however large the runs are.
            for (std::int64_t i = 0; i < count && samples <= limit_; ++i) samples += be32(body + 8 + i * 8);
            claim(samples);
        } else if (type == "stsc") {
            fits(count, 12, size - 8);
        } else if (type == "stco" || type == "stss" || type == "stps") {
            fits(count, 4, size - 8);
        } else if (type == "co64" || type == "sbgp") {
            fits(count, 8, size - 8);
        }
    }

    // A fragment's run: its per-sample fields must fit, and the samples of all runs together
    // count as one track's.
    void run(const char* body, std::int64_t size) {
        if (size < 8) return;
        // The top byte is the version; the low 24 bits say which optional fields are present.
        const std::uint32_t flags = be32(body) & 0xFFFFFF;
        const std::int64_t samples = be32(body + 4);
        const std::int64_t head = 8 + (flags & 0x1 ? 4 : 0) + (flags & 0x4 ? 4 : 0);
        // Flags 0x301 give a head of 12 bytes and 8 bytes per sample. With none of these four
        // flags a sample takes no room in the run, and only the claim limits the count.
        const std::int64_t each = (flags & 0x100 ? 4 : 0) + (flags & 0x200 ? 4 : 0) + (flags & 0x400 ? 4 : 0) + (flags & 0x800 ? 4 : 0);
        fragmentSamples_ += samples;
        claim(fragmentSamples_);
        if (size >= head) fits(samples, each, size - head);
    }

    // ok_ goes from true to false and is not set back, so later tables cannot undo a refusal.
    void claim(std::int64_t samples) {
        if (samples > limit_) ok_ = false;
    }
    // The result is that of all tests so far, not of this one alone.
    bool fits(std::int64_t count, std::int64_t entrySize, std::int64_t room) {
        if (count * entrySize > room) ok_ = false;
        return ok_;
    }

    const std::int64_t fileSize_;
    const std::int64_t limit_;
    std::int64_t fragmentSamples_ = 0;
    bool ok_ = true;
};
}  // namespace

QString Mp4Guard::check(int fd, std::int64_t size) {
    Tables tables(size);
    char head[16];
    int boxes = 0;
    for (std::int64_t pos = 0; pos + 8 <= size && tables.ok();) {
        if (++boxes > maxTopLevelBoxes) return QStringLiteral("not a camera file: it holds too many boxes");
        // Up to 16 bytes are read at once, so a 64-bit size is already at hand if the box has one.
        if (!readAt(fd, pos, head, std::min<std::int64_t>(16, size - pos))) return {};
        std::int64_t boxSize = be32(head), header = 8;
        if (boxSize == 1) {
            if (pos + 16 > size) return {};
            const std::uint64_t wide = be64(head + 8);
            // An oversized box is cut to the rest of the file here, whereas eachBox() stops at one
            // inside a parent.
            boxSize = wide > std::uint64_t(size - pos) ? size - pos : std::int64_t(wide);
            header = 16;
        } else if (boxSize == 0 || boxSize > size - pos) {
            boxSize = size - pos;  // to the end, or cut short: what is there is looked at
        }
        // Keeps the body size from going negative and the walk from standing still.
        if (boxSize < header) return {};
        const std::string_view type(head + 4, 4);
        const bool movie = type == "moov", fragment = type == "moof";
        if (movie || fragment) {
            const std::int64_t body = boxSize - header;
            if (body > (movie ? maxMovieBoxBytes : maxFragmentBoxBytes))
                return QStringLiteral("not a camera file: its movie box is far too large");
            QByteArray bytes(qsizetype(body), Qt::Uninitialized);
            if (!readAt(fd, pos + header, bytes.data(), body)) return {};
            if (movie) tables.movie(bytes.constData(), body);
            else tables.fragment(bytes.constData(), body);
        }
        pos += boxSize;
    }
    return tables.ok() ? QString() : tooMany;
}

// The product is taken in 64 bits. 8192 x 4320 passes; 8192 x 8192 meets both side limits but has
// too many pixels.
bool Mp4Guard::pictureFits(int width, int height) {
    return width <= maxSide && height <= maxSide && std::int64_t(width) * height <= maxPixels;
}
