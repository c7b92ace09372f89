#pragma once
#include "platform/ErrorValue.h"

#include <QString>
#include <optional>

// The name and folder of an export's file.
namespace OutputName {

// `name` made safe for a file name: letters, combining marks and digits of any script and the
// characters " .-+()_" stay, every other character becomes "_"; spaces at both ends are
// trimmed; "Zentrel cut" when nothing is left.
QString base(const QString& name);

struct Reserved {
    QString path;
    std::optional<ErrorValue> error;
};
// Creates `folder` (and its parents) and in it the first free name of base + ".mp4", base + " 2.mp4",
// base + " 3.mp4", ... (or of another `extension`), taken by creating it exclusively as an empty
// file, so two exports at once never pick one name. A file, folder or link of a name makes it
// taken; only names with this extension are looked at. The caller removes the file when its
// export fails.
Reserved reserve(const QString& folder, const QString& base, const QString& extension = QStringLiteral("mp4"));

}  // namespace OutputName
