#include "annotate/VellFile.h"

#include "annotate/VellBounds.h"
#include "annotate/VellJson.h"
#include "annotate/VellMerge.h"
#include "core/Core.h"
#include "platform/CheckedFile.h"
#include "platform/FileLock.h"

#include <QDir>
#include <QFileInfo>

namespace {
// A document with a 10 MB logo in Base64 and hundreds of items stays far below this.
constexpr qint64 kDocumentLimit = 32ll << 20;
}  // namespace

namespace VellFile {

QString path(const QString& key) { return Core::shared().documentsDir() + u'/' + key + QStringLiteral(".json"); }

Read read(const QString& key) {
    const CheckedFile::ReadResult file = CheckedFile::read(path(key), kDocumentLimit);
    if (file.status == CheckedFile::ReadStatus::missing) return {};
    std::optional<VellDoc> doc;
    if (file.status == CheckedFile::ReadStatus::ok) doc = VellJson::decodeDoc(file.bytes);
    // A document clipped to the bounds is kept aside whole before the first save over it.
    const bool clipped = doc && VellBounds::fit(*doc);
    return {doc, !doc || clipped};
}

bool write(const QString& key, const VellDoc& doc, bool keepForeign) {
    const std::optional<QByteArray> bytes = VellJson::encode(doc);
    if (!bytes) return false;
    const QString file = path(key);
    const QFileInfo there(file);
    if (keepForeign && (there.exists() || there.isSymLink()) && !CheckedFile::keepAside(file)) return false;
    return CheckedFile::write(file, *bytes);
}

Saved save(const QString& key, const VellDoc& base, const VellDoc& doc) {
    QDir().mkpath(Core::shared().documentsDir());
    const FileLock lock(Core::shared().supportDir() + QStringLiteral("/.vell-test.lock"));
    const Read stored = read(key);
    if (!stored.doc) return {write(key, doc, stored.foreign), {}};
    VellMerge::Result merged = VellMerge::merge(base, doc, *stored.doc);
    return {write(key, merged.doc, stored.foreign), std::move(merged.renumbered)};
}

}  // namespace VellFile
