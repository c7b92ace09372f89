#pragma once
#include "core/Core.h"

#include <QString>

#include <functional>

// One zip import: the archive read in one pass with libarchive, each entry checked and written
// by us below a new hidden folder of its own in `library` (opened once, never through a link),
// which takes the archive's name ("clips", else "clips 2", "clips 3"...) once complete.
// Only plain files and folders are written, below the folder, each part of a path opened without
// following links; an absolute name, a ".." part, a link or a special file refuses the archive.
// The unpacked total is bounded by the archive's size and by the free space left on the disk.
// When anything fails, or the import is cancelled, the folder is removed whole; after a crash the
// start-up sweep of the library removes it (CheckedFile::removeLeftovers).
class ZipUnpack {
public:
    struct Limits {
        // Footage does not compress, so an archive of it unpacks to about its own size; the
        // unpacked total may reach `ratio` times the archive's size plus `slack`, no more.
        double ratio = 20;
        qint64 slack = 256ll << 20;
        qint64 keepFree = 1ll << 30;  // free space the import leaves on the destination's disk
    };

    explicit ZipUnpack(QString library);
    ZipUnpack(QString library, Limits limits);

    // Blocks until the unpacking ends. `task`, when given, follows the progress and may cancel
    // it from any thread.
    Core::ZipResult run(const QString& archive, Core::ZipTask* task = nullptr) const;

    // Tests only: `hook` runs after each file is written whole, so a test can stop there.
    void afterEachFile(std::function<void()> hook);

private:
    const QString library_;
    const Limits limits_;
    std::function<void()> afterFile_;
};
