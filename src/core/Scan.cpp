// Core's folder scan: Core::scan and its progress, cancellation and file tests.
#include "core/Core.h"
#include "core/FolderScan.h"
#include "platform/Calendar.h"
#include "platform/Cloud.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t cancelEveryFound = 200;
constexpr size_t publishEveryFound = 50;
constexpr int cancelEveryChecked = 25;
constexpr double splitGapMs = 100000;  // start-to-start gap that ends a recording

// Whether the file starts with the MP4 file-type box (bytes 4 to 7 "ftyp"). Never waits on a
// FIFO that replaced a regular file, and never follows a link.
bool hasFileTypeBox(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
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

// The clip-name pattern only matches ASCII names ending in ".mp4" of at least this length,
// so most names are turned away before the expression runs.
constexpr size_t shortestClipName = sizeof("2024-03-01_12-30-05-back.mp4") - 1;
bool mayBeClip(const char* name, size_t length) {
    return length >= shortestClipName && std::equal(name + length - 4, name + length, ".mp4");
}

QByteArray child(const QByteArray& folder, const char* name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

ScanResult cancelledScan() {
    ScanResult result;
    result.cancelled = true;
    return result;
}

bool inEventFolder(const QString& folder) {
    return folder.contains(QStringLiteral("/SavedClips/")) ||
           folder.contains(QStringLiteral("/SentryClips/"));
}
}  // namespace

ScanResult Core::scan(const QString& path) { return FolderScan(*this, path).run(); }

Core::ScanProgress Core::scanProgress() const {
    std::lock_guard guard(lock_);
    return {scanFound_, scanChecked_};
}

void Core::cancelScan() {
    std::lock_guard guard(lock_);
    ++scanGen_;
}

bool Core::isPlain(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st{};
    if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return hasFileTypeBox(native.constData());
}

bool Core::isDataless(const QString& path) { return Cloud::current()->isDataless(path); }

QJsonObject ScanResult::json() const {
    if (cancelled) return {{"cancelled", true}};
    QJsonArray list;
    for (const EventRecord& event : events) list.append(event.json());
    return {{"events", list},
            {"encrypted", encrypted},
            {"plain", plain},
            {"cloud", cloud},
            {"cloudDir", QJsonArray::fromStringList(cloudDir)}};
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

bool FolderScan::walk(std::vector<Found>& found) {
    // One pass over each folder with readdir's own file types; a stat only where the file
    // system gives none. Links are never followed (the root itself may be one), hidden names
    // are skipped, and a folder reached twice (a bind mount) is walked once.
    std::vector<QByteArray> pending{QFile::encodeName(root_)};
    std::set<std::pair<dev_t, ino_t>> visited;
    bool atRoot = true;
    while (!pending.empty()) {
        const QByteArray folder = std::move(pending.back());
        pending.pop_back();
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (atRoot ? 0 : O_NOFOLLOW);
        atRoot = false;
        const int fd = ::open(folder.constData(), flags);
        if (fd < 0) continue;
        struct stat self{};
        if (::fstat(fd, &self) != 0 || !visited.insert({self.st_dev, self.st_ino}).second) {
            ::close(fd);
            continue;
        }
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            continue;
        }
        int dirIndex = -1;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.') continue;
            unsigned char type = entry->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st{};
                if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                pending.push_back(child(folder, name));
                continue;
            }
            const size_t length = std::strlen(name);
            if (type != DT_REG || !mayBeClip(name, length)) continue;
            QString clipName = QString::fromLatin1(name, qsizetype(length));
            if (!core_.isClip(clipName)) continue;
            if (found.size() % cancelEveryFound == 0 && !current()) {
                ::closedir(dir);
                return false;
            }
            if (dirIndex < 0) {
                dirIndex = int(dirs_.size());
                dirs_.push_back(QFile::decodeName(folder));
            }
            found.push_back({child(folder, name), dirIndex, std::move(clipName)});
            if (found.size() % publishEveryFound == 0) {
                std::lock_guard guard(core_.lock_);
                core_.scanFound_ = int(found.size());
            }
        }
        ::closedir(dir);
    }
    std::lock_guard guard(core_.lock_);
    core_.scanFound_ = int(found.size());
    return true;
}

ScanResult FolderScan::run() {
    std::vector<Found> found;
    if (!walk(found)) return cancelledScan();
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.path < b.path; });

    const auto cloud = Cloud::current();
    ScanResult result;
    std::vector<std::pair<QString, Clip>> clips;  // by clip key
    QHash<QString, size_t> clipIndex;
    for (const Found& file : found) {
        int checked;
        {
            std::lock_guard guard(core_.lock_);
            checked = ++core_.scanChecked_;
        }
        if (checked % cancelEveryChecked == 0 && !current()) return cancelledScan();

        const QString path = QFile::decodeName(file.path);
        if (cloud->isDataless(path)) {
            ++result.cloud;  // kept, and never opened
        } else if (!hasFileTypeBox(file.path.constData())) {
            ++result.encrypted;
            continue;
        }
        // The name matched the pattern, so its fields sit at fixed places.
        const QString& name = file.name;
        const QString date = name.left(10);
        const QString& folder = dirs_[size_t(file.dir)];
        const QString group = inEventFolder(folder) ? folder : QStringLiteral("recent");
        const QString hms = name.mid(11, 2) + name.mid(14, 2) + name.mid(17, 2);
        const QString key = group + u'|' + date + u'_' + hms;
        auto slot = clipIndex.constFind(key);
        if (slot == clipIndex.cend()) {
            Clip clip;
            const auto ts = Calendar::localMs(name.mid(0, 4).toInt(), name.mid(5, 2).toInt(),
                                              name.mid(8, 2).toInt(), name.mid(11, 2).toInt(),
                                              name.mid(14, 2).toInt(), name.mid(17, 2).toInt());
            clip.ts = ts ? *ts : double(QDateTime::currentMSecsSinceEpoch());
            clip.date = date;
            clip.time = name.mid(11, 2) + u':' + name.mid(14, 2) + u':' + name.mid(17, 2);
            clip.folder = folder;
            clip.group = group;
            slot = clipIndex.insert(key, clips.size());
            clips.emplace_back(key, std::move(clip));
        }
        // The first file of a camera in path order wins.
        clips[*slot].second.files.try_emplace(name.mid(20, name.size() - 24), path);
    }

    // By group, then start; the key only settles ties so every run groups alike.
    std::sort(clips.begin(), clips.end(), [](const auto& a, const auto& b) {
        if (a.second.group != b.second.group) return a.second.group < b.second.group;
        if (a.second.ts != b.second.ts) return a.second.ts < b.second.ts;
        return a.first < b.first;
    });
    std::vector<Clip> recording;
    for (auto& [key, clip] : clips) {
        if (!recording.empty() && (clip.ts - recording.back().ts > splitGapMs ||
                                   clip.group != recording.back().group)) {
            result.events.push_back(makeEvent(recording));
            recording.clear();
        }
        recording.push_back(std::move(clip));
    }
    if (!recording.empty()) result.events.push_back(makeEvent(recording));
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const EventRecord& a, const EventRecord& b) { return a.ts > b.ts; });

    result.plain = int(found.size()) - result.encrypted;
    result.cloudDir = foldersInCloud();
    return result;
}

QStringList FolderScan::foldersInCloud() const {
    const auto cloud = Cloud::current();
    QStringList names;
    for (const char* car : {"RecentClips", "SavedClips", "SentryClips"}) {
        const QString folder = join(QLatin1String(car));
        if (!QFileInfo::exists(folder)) continue;
        const bool synced = cloud->downloadingStatus(folder).has_value();
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const bool onlyHidden = std::all_of(entries.begin(), entries.end(),
                                            [](const QString& e) { return e.startsWith(u'.'); });
        if (cloud->isDataless(folder) || (synced && onlyHidden)) names << QLatin1String(car);
    }
    return names;
}
