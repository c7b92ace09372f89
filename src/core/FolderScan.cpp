#include "core/FolderScan.h"

#include "core/Camera.h"
#include "core/Core.h"
#include "platform/Calendar.h"
#include "platform/Cloud.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace {
constexpr size_t cancelEveryFound = 200;
constexpr size_t publishEveryFound = 50;
constexpr size_t cancelEveryChecked = 25;
constexpr size_t chunkSize = 10 * cancelEveryChecked;  // files handed to the classifier at once
constexpr unsigned maxWorkers = 6;  // opening files stops scaling at about this many threads
constexpr double splitGapMs = 100000;  // start-to-start gap that ends a recording

QByteArray child(const QByteArray& folder, const char* name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Whether a file-system name reads as text and back unchanged (valid UTF-8).
bool isText(const char* name) {
    const QByteArray bytes(name);
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

bool inEventFolder(const QString& folder) {
    return folder.contains(QStringLiteral("/SavedClips/")) || folder.contains(QStringLiteral("/SentryClips/"));
}

// Whether every entry of the folder has a name beginning with "." (true when it is empty or
// cannot be listed). Stops at the first other name: RecentClips can hold thousands.
bool onlyHiddenEntries(const QString& folder) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return true;
    bool hidden = true;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') {
            hidden = false;
            break;
        }
    }
    ::closedir(dir);
    return hidden;
}

// One shared text per camera key, so the files of a camera do not each hold a copy.
QString cameraKey(std::string_view key) {
    static const QStringList keys = [] {
        QStringList all;
        for (Camera camera : Cameras::allCases) all << Cameras::key(camera);
        return all;
    }();
    for (const QString& known : keys)
        if (known == QLatin1String(key.data(), qsizetype(key.size()))) return known;
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

ScanResult cancelledScan() {
    ScanResult result;
    result.cancelled = true;
    return result;
}
}  // namespace

// Classifies chunks of found files on worker threads while the walk goes on: opening every
// file is most of a scan's time and spreads well over a few threads. Each full run of
// cancelEveryChecked files advances the checked counter and tests the scan's generation.
class FolderScan::Classifier {
public:
    explicit Classifier(FolderScan& scan) : scan_(scan), cloud_(Cloud::current()) {}
    ~Classifier() { stop(); }

    void push(std::vector<Found>&& chunk) {
        {
            std::lock_guard guard(mutex_);
            queue_.push_back(std::move(chunk));
            if (workers_.size() < std::clamp(std::thread::hardware_concurrency(), 1u, maxWorkers)) {
                try {
                    workers_.emplace_back([this] { work(); });
                } catch (const std::system_error&) {
                    // No thread to be had: the scan's own thread does the work in finish().
                }
            }
        }
        wake_.notify_one();
    }

    // Classifies what is left, with the calling thread's help, and gives back every file;
    // nullopt when the scan went stale.
    std::optional<std::vector<Found>> finish() {
        {
            std::lock_guard guard(mutex_);
            closed_ = true;
        }
        wake_.notify_all();
        work();
        join();
        if (stale_) return std::nullopt;
        std::vector<Found> all;
        for (std::vector<Found>& chunk : done_)
            all.insert(all.end(), std::make_move_iterator(chunk.begin()), std::make_move_iterator(chunk.end()));
        return all;
    }

    void stop() {
        {
            std::lock_guard guard(mutex_);
            closed_ = true;
            stale_ = true;
        }
        wake_.notify_all();
        join();
    }

private:
    void work() {
        for (;;) {
            std::vector<Found> chunk;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stale_ || closed_ || !queue_.empty(); });
                if (stale_ || queue_.empty()) return;
                chunk = std::move(queue_.front());
                queue_.pop_front();
            }
            if (!classify(chunk)) {
                std::lock_guard guard(mutex_);
                stale_ = true;
                wake_.notify_all();
                return;
            }
            std::lock_guard guard(mutex_);
            done_.push_back(std::move(chunk));
        }
    }

    bool classify(std::vector<Found>& chunk) {
        for (size_t begin = 0; begin < chunk.size(); begin += cancelEveryChecked) {
            const size_t end = std::min(chunk.size(), begin + cancelEveryChecked);
            for (size_t i = begin; i < end; ++i) {
                Found& file = chunk[i];
                file.text = QFile::decodeName(file.path);
                if (file.kind != Kind::unknown) continue;  // judged by the walk already
                // A placeholder is kept and never opened.
                file.kind = cloud_->isDataless(file.text)                               ? Kind::placeholder
                            : startsWithFileTypeBox(AT_FDCWD, file.path.constData()) ? Kind::plain
                                                                                        : Kind::encrypted;
            }
            {
                std::lock_guard guard(scan_.core_.lock_);
                scan_.core_.scanChecked_ += int(end - begin);
            }
            if (end - begin == cancelEveryChecked && !scan_.current()) return false;
        }
        return true;
    }

    void join() {
        // Only the scan's own thread joins, after closing the queue; workers never add workers.
        std::vector<std::thread> workers;
        {
            std::lock_guard guard(mutex_);
            workers.swap(workers_);
        }
        for (std::thread& worker : workers) worker.join();
    }

    FolderScan& scan_;
    const std::shared_ptr<const Cloud> cloud_;
    std::mutex mutex_;  // guards everything below
    std::condition_variable wake_;
    std::deque<std::vector<Found>> queue_;
    std::vector<std::vector<Found>> done_;
    std::vector<std::thread> workers_;
    bool closed_ = false;  // no more chunks will come
    bool stale_ = false;   // cancelled: drop everything
};

bool FolderScan::startsWithFileTypeBox(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    char head[12];
    size_t got = 0;
    while (got < sizeof head) {
        const ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    return got >= 8 && std::equal(head + 4, head + 8, "ftyp");
}

FolderScan::FolderScan(Core& core, const QString& path)
    : core_(core), root_(QDir::cleanPath(QDir::current().absoluteFilePath(path))) {
    std::lock_guard guard(core_.lock_);
    generation_ = ++core_.scanGen_;
    core_.scanFound_ = 0;
    core_.scanChecked_ = 0;
}

bool FolderScan::current() const {
    std::lock_guard guard(core_.lock_);
    return core_.scanGen_ == generation_;
}

QString FolderScan::join(const QString& name) const {
    return root_ == QLatin1String("/") ? root_ + name : root_ + u'/' + name;
}

namespace {
// Folder handles the walk keeps open at most, however deep the tree: the deepest levels'.
constexpr size_t maxOpenLevels = 32;

// Whether an open that failed with `error` means the folder could not be opened, rather than
// that it went or stopped being a folder since it was listed.
bool unopenable(int error) { return error != ENOENT && error != ENOTDIR && error != ELOOP; }
}  // namespace

bool FolderScan::walk(Classifier& classifier) {
    // Each folder is read whole with readdir's own file types (a stat only where the file
    // system gives none), then its sub-folders, each opened from its handle. Only the deepest
    // levels keep their handles; a level whose handle was closed is opened again from its
    // child's ".." when the walk climbs back to it, and taken only when it is the same folder.
    // Links to folders are never followed (the root itself may be one), hidden names are
    // skipped, and a folder reached twice (a bind mount) is walked once.
    struct Level {
        int fd;                          // -1 while closed
        dev_t dev;
        ino_t ino;
        QByteArray path;
        bool named;                      // the path is valid UTF-8
        int dirIndex = -1;               // in dirs_, once a clip is found here
        std::vector<QByteArray> folders;  // sub-folders still to walk
    };
    std::vector<Level> levels;
    size_t oldestOpen = 0;  // levels below it are closed, those from it open
    std::set<std::pair<dev_t, ino_t>> visited;
    std::vector<Found> chunk;
    size_t found = 0, unnamed = 0;
    int unopened = 0;
    const auto closeAll = [&] {
        for (Level& level : levels)
            if (level.fd >= 0) ::close(level.fd);
    };

    // Reads the entries of the newest level: clip files go to the classifier, folders wait in
    // `folders`. False when the scan was cancelled.
    const auto read = [&]() -> bool {
        Level& level = levels.back();
        DIR* dir = ::fdopendir(::fcntl(level.fd, F_DUPFD_CLOEXEC, 0));
        if (!dir) {
            if (unopenable(errno)) ++unopened;
            return true;
        }
        const int folder = level.fd;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.') continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : S_ISLNK(st.st_mode) ? DT_LNK : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                level.folders.emplace_back(name);
                continue;
            }
            if ((type != DT_REG && type != DT_LNK) || !Core::isClipName(name)) continue;
            // A link counts as the file it leads to, when that is a regular file.
            struct stat target {};
            if (type == DT_LNK && (::fstatat(folder, name, &target, 0) != 0 || !S_ISREG(target.st_mode))) continue;
            if (found % cancelEveryFound == 0 && !current()) {
                ::closedir(dir);
                return false;
            }
            Found file{child(level.path, name), 0, -1, Kind::unknown, QString()};
            file.nameAt = file.path.size() - qsizetype(std::strlen(name));
            if (!level.named) {
                file.kind = Kind::unnamed;
                ++unnamed;
            } else {
                if (level.dirIndex < 0) {
                    level.dirIndex = int(dirs_.size());
                    dirs_.push_back(QFile::decodeName(level.path));
                }
                file.dir = level.dirIndex;
                // Past the path limit the file can only be opened from its folder's handle; such a
                // path is no placeholder (the cloud service names none so long).
                if (file.path.size() >= PATH_MAX) file.kind = startsWithFileTypeBox(folder, name) ? Kind::plain : Kind::encrypted;
            }
            chunk.push_back(std::move(file));
            if (chunk.size() == chunkSize) classifier.push(std::exchange(chunk, {}));
            if (++found % publishEveryFound == 0) {
                std::lock_guard guard(core_.lock_);
                core_.scanFound_ = int(found);
            }
        }
        ::closedir(dir);
        return true;
    };
    // Takes the folder open as `fd` as the newest level and reads it; false when cancelled.
    const auto enter = [&](int fd, QByteArray path, bool named) -> bool {
        struct stat self {};
        if (::fstat(fd, &self) != 0 || !visited.insert({self.st_dev, self.st_ino}).second) {
            ::close(fd);
            return true;
        }
        levels.push_back({fd, self.st_dev, self.st_ino, std::move(path), named, -1, {}});
        if (levels.size() - oldestOpen > maxOpenLevels) {
            ::close(std::exchange(levels[oldestOpen].fd, -1));
            ++oldestOpen;
        }
        return read();
    };
    // Opens the parent of the newest level again from that level's "..", when it is the
    // folder it was; else it stays closed.
    const auto reopenParent = [&] {
        Level& parent = levels[levels.size() - 2];
        const int fd = ::openat(levels.back().fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == parent.dev && st.st_ino == parent.ino) {
            parent.fd = fd;
            oldestOpen = levels.size() - 2;
        } else if (fd >= 0) {
            ::close(fd);
        }
    };

    const QByteArray root = QFile::encodeName(root_);
    const int rootFd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0 && unopenable(errno)) ++unopened;
    if (rootFd >= 0 && !enter(rootFd, root, true)) {
        closeAll();
        return false;
    }
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.fd < 0) {
            // Its handle could not be had again: what it still held is not walked.
            unopened += int(level.folders.size());
            level.folders.clear();
        }
        if (level.folders.empty()) {
            if (levels.size() >= 2 && levels[levels.size() - 2].fd < 0 && level.fd >= 0) reopenParent();
            if (level.fd >= 0) ::close(level.fd);
            levels.pop_back();
            oldestOpen = std::min(oldestOpen, levels.size());
            continue;
        }
        const QByteArray name = std::move(level.folders.back());
        level.folders.pop_back();
        const int fd = ::openat(level.fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (unopenable(errno)) ++unopened;
            continue;
        }
        if (!enter(fd, child(level.path, name.constData()), level.named && isText(name.constData()))) {
            closeAll();
            return false;
        }
    }
    if (!chunk.empty()) classifier.push(std::move(chunk));
    if (unnamed)
        qWarning("[scan] %zu clip files left out: the names of their folders are not valid UTF-8", unnamed);
    if (unopened) qWarning("[scan] folders that could not be opened: %d; their clips are left out", unopened);
    unopened_ = unopened;
    std::lock_guard guard(core_.lock_);
    core_.scanFound_ = int(found);
    return true;
}

std::vector<Clip> FolderScan::clipsOf(const std::vector<Found>& found) const {
    // A clip is one group's minute: keyed by the group's index and the name's digits.
    QStringList groups;
    std::vector<int> groupOfDir(dirs_.size());
    for (size_t d = 0; d < dirs_.size(); ++d) {
        const QString group = inEventFolder(dirs_[d]) ? dirs_[d] : QStringLiteral("recent");
        qsizetype index = groups.indexOf(group);
        if (index < 0) {
            index = groups.size();
            groups << group;
        }
        groupOfDir[d] = int(index);
    }
    std::vector<Clip> clips;
    QHash<std::pair<int, qint64>, size_t> clipOfKey;
    for (const Found& file : found) {
        if (file.kind != Kind::plain && file.kind != Kind::placeholder) continue;
        // The name matched the pattern, so its fields are ASCII digits at fixed places (and a
        // line feed may end it).
        std::string_view name(file.path.constData() + file.nameAt, size_t(file.path.size() - file.nameAt));
        if (name.back() == '\n') name.remove_suffix(1);
        const auto number = [&](size_t at, size_t count) {
            int value = 0;
            for (size_t i = at; i < at + count; ++i) value = value * 10 + (name[i] - '0');
            return value;
        };
        const auto text = [&](size_t at, size_t count) { return QString::fromLatin1(name.data() + at, qsizetype(count)); };
        const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
        const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
        const qint64 stamp = ((((qint64(year) * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
        const std::pair<int, qint64> key{groupOfDir[size_t(file.dir)], stamp};
        auto slot = clipOfKey.constFind(key);
        if (slot == clipOfKey.cend()) {
            const auto ts = Calendar::localMs(year, month, day, hour, minute, second);
            Clip clip;
            clip.ts = ts ? *ts : double(QDateTime::currentMSecsSinceEpoch());
            clip.date = text(0, 10);
            clip.time = text(11, 2) + u':' + text(14, 2) + u':' + text(17, 2);
            clip.folder = dirs_[size_t(file.dir)];
            clip.group = groups[key.first];
            slot = clipOfKey.insert(key, clips.size());
            clips.push_back(std::move(clip));
        }
        // The first file of a camera in path order wins.
        clips[*slot].files.try_emplace(cameraKey(name.substr(20, name.size() - 24)), file.text);
    }
    return clips;
}

ScanResult FolderScan::run() {
    Calendar::reloadZone();
    std::optional<std::vector<Found>> classified;
    {
        Classifier classifier(*this);
        if (!walk(classifier)) return cancelledScan();
        classified = classifier.finish();
    }
    if (!classified) return cancelledScan();
    std::vector<Found>& found = *classified;
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.path < b.path; });

    ScanResult result;
    // Files no text can name are found but cannot be read: they count with the encrypted ones.
    for (const Found& file : found) {
        if (file.kind == Kind::encrypted || file.kind == Kind::unnamed) ++result.encrypted;
        if (file.kind == Kind::placeholder) ++result.cloud;
    }
    result.plain = int(found.size()) - result.encrypted;
    result.unopened = unopened_;

    // By group, then start; the time in the names only settles ties so every run groups alike.
    std::vector<Clip> clips = clipsOf(found);
    std::sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.ts != b.ts) return a.ts < b.ts;
        return std::tie(a.date, a.time) < std::tie(b.date, b.time);
    });
    std::vector<Clip> recording;
    for (Clip& clip : clips) {
        if (!recording.empty() &&
            (clip.ts - recording.back().ts > splitGapMs || clip.group != recording.back().group)) {
            result.events.push_back(makeEvent(std::exchange(recording, {})));
        }
        recording.push_back(std::move(clip));
    }
    if (!recording.empty()) result.events.push_back(makeEvent(std::move(recording)));
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const EventRecord& a, const EventRecord& b) { return a.ts > b.ts; });
    result.cloudDir = foldersInCloud();
    return result;
}

QStringList FolderScan::foldersInCloud() const {
    const auto cloud = Cloud::current();
    QStringList names;
    for (const char* car : {"RecentClips", "SavedClips", "SentryClips"}) {
        const QString folder = join(QLatin1String(car));
        if (!QFileInfo::exists(folder)) continue;
        if (cloud->isDataless(folder) || (cloud->downloadingStatus(folder) && onlyHiddenEntries(folder)))
            names << QLatin1String(car);
    }
    return names;
}
