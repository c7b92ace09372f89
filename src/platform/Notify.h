#pragma once
#include <QObject>
#include <QString>
#include <functional>

// Named notifications without payload, delivered on the main thread to observers whose
// owner is still alive.
class Notify {
public:
    // Posts `name`; callable from any thread, observers run on the main thread.
    static void post(const QString& name);
    // Calls `fn` on every post of `name` until `owner` is destroyed.
    static void observe(const QString& name, QObject* owner, std::function<void()> fn);
};
