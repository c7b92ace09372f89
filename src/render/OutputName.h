#pragma once
#include <QString>

// The name of an export's file.
namespace OutputName {

// `name` made safe for a file name: letters, combining marks and digits of any script and the
// characters " .-+()_" stay, every other character becomes "_"; spaces at both ends are
// trimmed; "Zentrel cut" when nothing is left.
QString base(const QString& name);

}  // namespace OutputName
