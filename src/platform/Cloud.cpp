/*
 * Keeps one process-wide service behind a mutex: install() swaps it, and current() hands out the
 * installed one or, when there is none, a shared default that knows no placeholders.
 */
#include "platform/Cloud.h"

#include <mutex>

namespace {
std::mutex lock;  // guards installed
std::shared_ptr<const Cloud> installed;
}  // namespace

bool Cloud::isDataless(const QString&) const { return false; }

std::optional<Cloud::Status> Cloud::downloadingStatus(const QString&) const { return std::nullopt; }

bool Cloud::startDownloading(const QString&) const { return false; }

std::shared_ptr<const Cloud> Cloud::current() {
    static const auto standard = std::make_shared<const Cloud>();
    std::lock_guard guard(lock);
    // Callers share ownership, so a service replaced meanwhile lives until its last user lets go.
    return installed ? installed : standard;
}

void Cloud::install(std::shared_ptr<const Cloud> cloud) {
    std::lock_guard guard(lock);
    installed = std::move(cloud);
}
