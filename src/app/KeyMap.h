#pragma once
#include <optional>

class NativeApp;
class QKeyEvent;

// The main window's keyboard map: each key the window offers acts on the recording on screen
// through the part that owns the command, and answers whether it was handled. Keys act only
// while a recording is shown; every key left goes on to the window's normal handling. Main
// thread only.
class KeyMap {
public:
    explicit KeyMap(NativeApp& app) : app_(app) {}

    bool keyDown(QKeyEvent* event);
    bool keyUp(QKeyEvent* event);
    // The number key holding a camera.
    std::optional<int> cutInKey() const { return cutInKey_; }

private:
    NativeApp& app_;
    std::optional<int> cutInKey_;
};
