#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// A first-in first-out hand-over between threads that holds at most `capacity` items: a push
// waits while it is full, a pop while it is empty. Closing it wakes everyone: pushes are then
// dropped and pops answer what is left, then none.
template <class T>
class BoundedQueue {
public:
    explicit BoundedQueue(size_t capacity) : capacity_(capacity ? capacity : 1) {}

    // False when the queue was closed (the item is dropped).
    bool push(T item) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return closed_ || items_.size() < capacity_; });
        if (closed_) return false;
        items_.push_back(std::move(item));
        ready_.notify_one();
        return true;
    }
    std::optional<T> pop() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return closed_ || !items_.empty(); });
        if (items_.empty()) return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        room_.notify_one();
        return item;
    }
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        ready_.notify_all();
        room_.notify_all();
    }

private:
    const size_t capacity_;
    std::mutex mutex_;  // guards items_ and closed_
    std::condition_variable ready_, room_;
    std::deque<T> items_;
    bool closed_ = false;
};
