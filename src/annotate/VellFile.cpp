#include "annotate/VellFile.h"

#include "annotate/VellJson.h"
#include "core/Core.h"
#include "platform/CheckedFile.h"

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
    return {doc, !doc};
}

bool write(const QString& key, const VellDoc& doc, bool keepForeign) {
    const std::optional<QByteArray> bytes = VellJson::encode(doc);
    if (!bytes) return false;
    const QString file = path(key);
    const QFileInfo there(file);
    if (keepForeign && (there.exists() || there.isSymLink()) && !CheckedFile::keepAside(file)) return false;
    return CheckedFile::write(file, *bytes);
}

}  // namespace VellFile
