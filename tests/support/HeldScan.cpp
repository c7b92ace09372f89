/*
 * Holds a folder scan by installing a cloud service whose isDataless() blocks the asking thread
 * until release(). A mutex and a condition variable join the two sides: the scan sets `reached`,
 * the test sets `released`. Once released the gate stays open, so later files pass without
 * waiting.
 */
#include "support/HeldScan.h"

#include "platform/Cloud.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <condition_variable>
#include <mutex>

struct HeldScan::Gate : Cloud {
    explicit Gate(std::function<bool(const QString&)> passes) : passes(std::move(passes)) {}

    bool isDataless(const QString& path) const override {
        // Files let through here do not count as reached.
        if (passes && passes(path)) return false;
        std::unique_lock lock(mutex);
        reached = true;
        wake.wait(lock, [this] { return released; });
        return false;
    }
    std::optional<Status> downloadingStatus(const QString&) const override { return std::nullopt; }

    const std::function<bool(const QString&)> passes;
    mutable std::mutex mutex;  // guards everything below
    mutable std::condition_variable wake;
    mutable bool reached = false;
    bool released = false;
};

HeldScan::HeldScan(std::function<bool(const QString&)> passes) : gate_(std::make_shared<Gate>(std::move(passes))) {
    Cloud::install(gate_);
}

HeldScan::~HeldScan() {
    // A scan still blocked in the gate would otherwise wait for ever.
    release();
    Cloud::install(nullptr);
}

bool HeldScan::reached() const {
    std::lock_guard lock(gate_->mutex);
    return gate_->reached;
}

void HeldScan::release() {
    {
        std::lock_guard lock(gate_->mutex);
        gate_->released = true;
    }
    gate_->wake.notify_all();
}

void writeClipNames(const QString& folder, int count, int firstMinute) {
    QDir().mkpath(folder);
    const QDateTime start(QDate(2024, 3, 1), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        // With `firstMinute` 58 and `count` 3 the names run 08-58-00, 08-59-00, 09-00-00.
        QFile file(folder + "/" + start.addSecs(60 * (firstMinute + i)).toString("yyyy-MM-dd_HH-mm-ss") + "-front.mp4");
        file.open(QIODevice::WriteOnly);
    }
}
