#pragma once
#include "annotate/VellDoc.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

// Where annotation documents lie: the support folder's "vell-test/" + key + ".json", one per
// recording, written whole through CheckedFile. Any thread; in each copy of the program the
// workspace is their one writer.
namespace VellFile {

// The file of a document key (VellHistory::clean, which never holds "/" or ".").
QString path(const QString& key);

struct Read {
    std::optional<VellDoc> doc;  // nothing when no document could be read
    bool foreign = false;        // what lies at the path is not a readable document within bounds
};
// The document of `key`: read with a size limit, decoded strictly and clipped to VellBounds.
Read read(const QString& key);

// Writes `doc` for `key`. With `keepForeign`, whatever lies at the path is first moved aside
// (CheckedFile::keepAside) so a damaged document or one from a newer build is never lost; when
// it cannot be moved, nothing is written. False when the document was not written.
bool write(const QString& key, const VellDoc& doc, bool keepForeign);

struct Saved {
    bool written = false;
    // Ids this copy's new items had to give up (VellMerge::Result::renumbered).
    std::vector<std::pair<std::int64_t, std::int64_t>> renumbered;
};
// Saves `doc` for `key` beside other copies of the program: under a lock they take too, the
// file is read again and, when it holds a document, this copy's changes from `base` (the
// document as it last read or saved it) are made to that one (VellMerge); what it holds that is
// no readable document is kept aside first, as write() does.
Saved save(const QString& key, const VellDoc& base, const VellDoc& doc);

}  // namespace VellFile
