#pragma once
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class PendingEntry;

// How WriteFolder::open takes a folder.
struct FolderOpening {
    bool make = true;         // the folder and its parents made when missing
    bool followLink = false;  // a link at the folder's own name followed, not refused
};

// A folder this program writes into, held open from the moment it was opened: whatever is made,
// renamed or removed in it goes through that handle, so the folder moved away or replaced by a
// link afterwards never sends a write anywhere else. New files and folders are made under a
// temporary name (tempPrefix(NAME) and a random part) and take their final name only when
// complete. Any thread.
class WriteFolder : public std::enable_shared_from_this<WriteFolder> {
public:
    // Opens the folder at `path`: by default made when missing, and a link at its own name never
    // followed but refused, like a file, with `error` saying why (the folders a user's exports
    // and imports go to). Null when it cannot be opened as a folder.
    static std::shared_ptr<const WriteFolder> open(const QString& path, QString* error = nullptr, FolderOpening how = {});
    // Holds the folder already open and checked as `fd`, and closes it when it goes.
    static std::shared_ptr<const WriteFolder> adopt(const QString& path, int fd);
    ~WriteFolder();
    WriteFolder(const WriteFolder&) = delete;
    WriteFolder& operator=(const WriteFolder&) = delete;

    const QString& path() const { return path_; }  // as it was opened
    // Where the folder is now, should it have been moved since it was opened; path() when that
    // cannot be told.
    QString currentPath() const;
    int fd() const { return fd_; }

    // A new, empty file or folder for `name`, under a temporary name beside it, created
    // exclusively and never through a link; null with `error` (and errno) saying why.
    std::unique_ptr<PendingEntry> createFile(const QString& name, QString* error = nullptr) const;
    std::unique_ptr<PendingEntry> createFolder(const QString& name, QString* error = nullptr) const;

    // The start of every temporary name made for `name`: "." + name + ".zt-tmp-".
    static QString tempPrefix(const QString& name);
    // Whether a bare name is one of those temporary names.
    static bool isTempName(const QString& name);
    // Renames `from` to `to` in the folder `dir` (or AT_FDCWD) unless something, a dangling link
    // too, lies at `to`: 0, or the error number (EEXIST when taken).
    static int renameNoReplace(int dir, const char* from, const char* to);

    // Removes what lies at `name` here, when anything does: a file or a link itself, a folder
    // with everything in it, never following a link. Whether nothing is left there. A folder is
    // moved aside under a temporary name first; what a writer still at work in it leaves there
    // is the sweep's.
    bool remove(const QString& name) const;

    // Removes the temporaries that interrupted work left here (not below): files and folders of
    // the temporary pattern last changed at least `minAgeSeconds` ago, a folder with everything
    // in it. Younger ones may be another running copy's work. Gives the number removed.
    int sweep(double minAgeSeconds) const;

private:
    WriteFolder(QString path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::unique_ptr<PendingEntry> create(const QString& name, bool folder, QString* error) const;

    const QString path_;
    const int fd_;
};

// A file or folder being made in a WriteFolder under a temporary name. It is removed (a folder
// with everything in it) unless it was placed under a final name. One thread uses it.
class PendingEntry {
public:
    ~PendingEntry();
    PendingEntry(const PendingEntry&) = delete;
    PendingEntry& operator=(const PendingEntry&) = delete;

    // Open for writing (a file) or as a folder, until it is placed.
    int fd() const { return fd_; }
    // The entry by a name libraries can open ("/proc/self/fd/N"): it reaches this very entry,
    // never the folder's path again. Valid until it is placed.
    QByteArray openName() const;
    // Marks it as still being made, so that no sweep takes it for abandoned work.
    void touch() const;

    // Flushes it to the disk, then renames it onto `name`, replacing a file there. False with
    // `error` saying which step failed; the entry is then removed.
    bool replace(const QString& name, QString* error = nullptr);
    // Flushes it to the disk, then renames it to the first free name of `stem` + `extension`,
    // `stem` + " 2" + `extension`, `stem` + " 3" + `extension`, ...: never over anything, so a
    // file, folder or link of a name, also one made meanwhile, makes it taken. The name it now
    // has, or none with `error` saying why; the entry is then removed.
    std::optional<QString> placeFree(const QString& stem, const QString& extension, QString* error = nullptr);

private:
    friend class WriteFolder;
    PendingEntry(std::shared_ptr<const WriteFolder> folder, QByteArray temp, int fd, bool isFolder)
        : folder_(std::move(folder)), temp_(std::move(temp)), fd_(fd), isFolder_(isFolder) {}
    bool complete(QString* error);
    void discard();

    const std::shared_ptr<const WriteFolder> folder_;
    const QByteArray temp_;
    int fd_;
    const bool isFolder_;
    bool pending_ = true;
};
