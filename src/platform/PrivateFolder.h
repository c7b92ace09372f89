#pragma once
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class WriteFolder;

// A folder only this user may enter (mode 0700, owned by the user), held open from the moment it
// was checked: files in it are read and replaced through that handle, so a link put in the
// folder's place, or in a file's place inside it, is never followed. For the reports the
// developer tours write. Any thread; one object per user of the folder.
class PrivateFolder {
public:
    // Creates the folder (and its parents) when missing and narrows its mode to 0700; none when
    // the path is a link, not a folder, or belongs to another user, with `error` saying why.
    static std::unique_ptr<PrivateFolder> open(const QString& path, QString* error = nullptr);
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const QString& path() const { return path_; }
    // The file `name` replaced as a whole through a temporary file beside it.
    bool write(const QString& name, const QByteArray& bytes) const;
    // The file `name` as it stands plus `bytes`, written as write() does; a file that cannot be
    // read counts as empty.
    bool append(const QString& name, const QByteArray& bytes) const;
    // The whole regular file `name` of at most `limit` bytes.
    std::optional<QByteArray> read(const QString& name, qint64 limit) const;

private:
    explicit PrivateFolder(std::shared_ptr<const WriteFolder> folder);
    QString path_;
    std::shared_ptr<const WriteFolder> folder_;
};
