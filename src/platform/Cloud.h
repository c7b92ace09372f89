#pragma once
#include <QString>
#include <memory>
#include <optional>

// Cloud-synced storage, where an item can be a placeholder whose data is not on this computer.
// Linux has no such placeholders: the default service answers that everything is downloaded.
// Tests install a fake to exercise the placeholder paths.
class Cloud {
public:
    enum class Status { notDownloaded, downloaded, current };

    virtual ~Cloud() = default;
    // Whether the item at `path` (a link itself, never its target) is a placeholder.
    virtual bool isDataless(const QString& path) const;
    // The item's downloading status; nullopt when it is not cloud-synced.
    virtual std::optional<Status> downloadingStatus(const QString& path) const;
    // Asks for the placeholder's data to be brought down; false when the request was refused.
    // Any thread; returns at once.
    virtual bool startDownloading(const QString& path) const;

    // The service in use; any thread.
    static std::shared_ptr<const Cloud> current();
    // Replaces the service for the whole process; nullptr restores the default.
    static void install(std::shared_ptr<const Cloud> cloud);
};
