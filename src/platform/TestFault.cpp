/*
 * Keeps one process-wide fault hook that steps of file work ask before they run. With no hook set,
 * each step gets 0 and errno stays as it was.
 */
#include "platform/TestFault.h"

#include <cerrno>
#include <memory>
#include <mutex>

namespace TestFault {
namespace {
// Read on every step; set only by tests.
std::mutex lock;
std::shared_ptr<const std::function<int(const char*)>> hook;
}  // namespace

int at(const char* step) {
    std::shared_ptr<const std::function<int(const char*)>> current;
    {
        // The hook is copied under the lock but called outside it, so it may call set itself and
        // stays alive while it runs.
        std::lock_guard guard(lock);
        current = hook;
    }
    const int err = current ? (*current)(step) : 0;
    if (err) errno = err;
    return err;
}

void set(std::function<int(const char* step)> fault) {
    std::lock_guard guard(lock);
    hook = fault ? std::make_shared<const std::function<int(const char*)>>(std::move(fault)) : nullptr;
}

}  // namespace TestFault
