#pragma once
#include <QString>
#include <optional>

// The process environment, telling an unset variable apart from an empty one.
class Env {
public:
    // The value of `name`; nullopt when the environment does not hold the name.
    static std::optional<QString> get(const char* name);
    static bool has(const char* name) { return get(name).has_value(); }
    // The value when set and not empty.
    static std::optional<QString> nonEmpty(const char* name);
};
