#pragma once
#include "annotate/VellDoc.h"

#include <QString>

// Where annotation documents lie: the support folder's "vell-test/" + key + ".json", one per
// recording, written whole through CheckedFile. Any thread; the workspace is their one writer.
namespace VellFile {

// The file of a document key (VellHistory::clean, which never holds "/" or ".").
QString path(const QString& key);

struct Read {
    std::optional<VellDoc> doc;  // nothing when no document could be read
    bool foreign = false;        // something lies at the path that is not a readable document
};
// The document of `key`: read with a size limit and decoded strictly.
Read read(const QString& key);

// Writes `doc` for `key`. With `keepForeign`, whatever lies at the path is first moved aside
// (CheckedFile::keepAside) so a damaged document or one from a newer build is never lost; when
// it cannot be moved, nothing is written. False when the document was not written.
bool write(const QString& key, const VellDoc& doc, bool keepForeign);

}  // namespace VellFile
