/*
 * Takes the login and full names from the password database's entry for the real user id, with
 * $USER as the login name's second source.
 */
#include "platform/Account.h"

#include "platform/Env.h"

#include <pwd.h>
#include <unistd.h>

namespace {
// The entry lies in static storage that a later lookup may overwrite, so callers copy its strings
// into a QString at once.
const passwd* account() { return ::getpwuid(::getuid()); }
}  // namespace

QString Account::loginName() {
    if (const passwd* pw = account(); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return Env::get("USER").value_or(QString());
}

QString Account::fullName() {
    const passwd* pw = account();
    if (!pw || !pw->pw_gecos) return {};
    return fullNameIn(QString::fromLocal8Bit(pw->pw_gecos));
}

// "Ann Lee,Room 4" gives "Ann Lee"; a field without a comma is taken whole.
QString Account::fullNameIn(const QString& gecos) { return gecos.section(u',', 0, 0).trimmed(); }
