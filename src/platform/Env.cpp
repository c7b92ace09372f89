/*
 * Reads environment variables into optional texts, copying each value because a later setenv may
 * invalidate the pointer from getenv.
 */
#include "platform/Env.h"

#include <cstdlib>

std::optional<QString> Env::get(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return QString::fromLocal8Bit(value);
}

std::optional<QString> Env::nonEmpty(const char* name) {
    auto value = get(name);
    if (!value || value->isEmpty()) return std::nullopt;
    return value;
}
