/*
 * Holds the services the program shares: the export folder, the roots that paths must lie under,
 * job status, clip name tests and cache names. The single Core is made on the first call of
 * shared(), and its constructor queues a sweep of leftover files in the background. Job status,
 * the export folder and the allowed roots are each read and written under a mutex. Paths are
 * resolved before they are compared, and cache names include a file's size so that a file of
 * another size gets another name.
 */
#include "core/Core.h"

#include "platform/CheckedFile.h"
#include "platform/Paths.h"
#include "platform/Queue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <algorithm>
#include <charconv>
#include <sys/stat.h>

namespace {
constexpr double leftoverAgeSeconds = 600;
}

Core& Core::shared() {
    static Core core;
    return core;
}

Core::Core()
    : home_(Paths::home()),
      camRE_(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d)_(\\d\\d)-(\\d\\d)-(\\d\\d)-"
                            "(front|back|left_repeater|right_repeater|left_pillar|right_pillar)\\.mp4$")) {
    // The folder list is worked out here and copied into the task, which therefore never touches
    // this object while it is still being constructed.
    Queue::global(Queue::Quality::utility, [folders = leftoverFolders()] { sweep(folders); });
}

// Takes the export folder from the settings file, not from outDir(), so a folder set only in
// memory is not in the list.
QStringList Core::leftoverFolders() const {
    const QString support = supportDir();
    return {support, motionDir(), support + QStringLiteral("/pitch-test"), support + QStringLiteral("/turns-test2"),
            documentsDir(), exportFolderIn(settingsFile(), defaultOut()), defaultOut(), libraryDir(), testExportsDir()};
}

void Core::sweep(const QStringList& folders) {
    // A young leftover may be another running copy's work under way, so only those untouched
    // for a while go.
    for (const QString& folder : folders) CheckedFile::removeLeftovers(folder, leftoverAgeSeconds);
}

void Core::sweepLeftovers() const { sweep(leftoverFolders()); }

// The accessors of a job copy the text under the lock, so no reader sees a half-written string.
// Each locks on its own: a state and an error read one after the other may come from different
// moments.
QString Core::Job::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}
QString Core::Job::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}
QString Core::Job::out() const {
    std::lock_guard lock(mutex_);
    return out_;
}
void Core::Job::setState(const QString& state) {
    std::lock_guard lock(mutex_);
    state_ = state;
}
void Core::Job::setError(const QString& error) {
    std::lock_guard lock(mutex_);
    error_ = error;
}
void Core::Job::setOut(const QString& out) {
    std::lock_guard lock(mutex_);
    out_ = out;
}

QString Core::defaultOut() const { return Paths::defaultExport(); }

QString Core::supportDir() const { return Paths::support(); }

// The settings are read on the first call only and the answer is kept until setOutDir() replaces
// it. The lock is held during the read, so a second caller waits instead of reading again.
QString Core::outDir() {
    std::lock_guard lock(outDirLock_);
    if (!outDir_) outDir_ = exportFolderIn(settingsFile(), defaultOut());
    return *outDir_;
}

QString Core::exportFolderIn(const QString& settingsFile, const QString& fallback) {
    const auto settings = readJSON(settingsFile);
    const QJsonValue dir = settings ? settings->value(QStringLiteral("outDir")) : QJsonValue();
    // Only an absolute path counts: a missing file, a value that is not a string, or a relative
    // "exports" all give the fallback.
    return dir.isString() && dir.toString().startsWith(u'/') ? dir.toString() : fallback;
}

// Changes the value in memory; the settings file is not written here.
void Core::setOutDir(const QString& dir) {
    std::lock_guard lock(outDirLock_);
    outDir_ = dir;
}

std::optional<QJsonObject> Core::readJSON(const QString& path) {
    const auto bytes = CheckedFile::readBytes(path, jsonLimit);
    if (!bytes) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isObject()) return std::nullopt;
    return doc.object();
}

QString Core::resolve(const QString& path) {
    QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    // Resolve the longest existing prefix and keep the rest as written.
    QString existing = absolute, rest;
    // Moves one component at a time from the path to `rest` until something exists. If /a/link
    // points to /b and has no "new" in it, /a/link/new/x.mp4 splits into /a/link and /new/x.mp4
    // and becomes /b/new/x.mp4.
    while (!QFileInfo::exists(existing) && existing != QStringLiteral("/")) {
        const qsizetype cut = existing.lastIndexOf(u'/');
        rest = existing.mid(cut) + rest;
        existing = cut > 0 ? existing.left(cut) : QStringLiteral("/");
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty()) return absolute;
    // `rest` begins with a slash, so joining it to the root directory would double the slash.
    return canonical == QStringLiteral("/") && !rest.isEmpty() ? rest : canonical + rest;
}

void Core::allow(const QString& root) {
    std::lock_guard lock(lock_);
    // Stored resolved, so that allowed() compares two paths of the same form.
    roots_.insert(resolve(root));
}

std::optional<QString> Core::allowed(const QString& path) const {
    // Resolving touches the disk, so it is done before the lock is taken.
    const QString resolved = resolve(path);
    std::lock_guard lock(lock_);
    for (const QString& root : roots_) {
        // The added slash keeps /a/clips2 from counting as inside /a/clips. The resolved path is
        // returned, so the caller can use exactly what was compared.
        if (resolved == root || resolved.startsWith(root + u'/')) return resolved;
    }
    return std::nullopt;
}

namespace {
// camRE spelled out: a scan tests every file name in the tree, and this runs many times faster
// than the expression engine. Its tests hold it to the same answers as camRE, whose "$" also
// matches before a last line feed.
template <class Char>
bool matchesClipName(const Char* s, size_t n) {
    static constexpr std::string_view cameras[] = {"front", "back", "left_repeater", "right_repeater",
                                                   "left_pillar", "right_pillar"};
    constexpr std::string_view shape = "dddd-dd-dd_dd-dd-dd-";
    if (n > 0 && s[n - 1] == Char('\n')) --n;
    // The shape's 20 characters, the shortest camera name's 4 and 4 for ".mp4" make 28. This also
    // keeps the reads below in bounds, as same() checks no length.
    if (n < shape.size() + 4 + 4) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        const bool ok = shape[i] == 'd' ? s[i] >= Char('0') && s[i] <= Char('9') : s[i] == Char(shape[i]);
        if (!ok) return false;
    }
    const auto same = [](const Char* at, std::string_view text) {
        return std::equal(text.begin(), text.end(), at, [](char a, Char b) { return Char(a) == b; });
    };
    if (!same(s + n - 4, ".mp4")) return false;
    // What remains between the shape and the extension must be exactly a camera name: a name of 28
    // characters leaves 4, which only "back" can fill.
    const size_t camera = n - shape.size() - 4;
    return std::any_of(std::begin(cameras), std::end(cameras), [&](std::string_view key) {
        return key.size() == camera && same(s + shape.size(), key);
    });
}
}  // namespace

bool Core::isClip(const QString& name) const {
    return matchesClipName(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size()));
}

bool Core::isClipName(std::string_view name) { return matchesClipName(name.data(), name.size()); }

QString Core::cacheKey(const QString& path, std::int64_t size, double modified) {
    char time[400];  // any double in fixed notation fits, with room for ".0"
    auto [end, error] = std::to_chars(time, time + sizeof time - 2, modified, std::chars_format::fixed);
    if (error != std::errc()) end = time;
    // A whole number is written without a point, so 1700000000 becomes 1700000000.0 and every
    // finite time has a fraction in the hashed text.
    if (std::find(time, end, '.') == end) {
        *end++ = '.';
        *end++ = '0';
    }
    const QString text = path + QString::number(size) + QString::fromLatin1(time, end - time);
    return sha1Hex(text).left(20);
}

std::optional<QString> Core::cacheKeyOf(const QString& path) {
    struct stat st {};
    // A file that cannot be examined gets no key.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return cacheKey(path, st.st_size, double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9);
}

QString sha1Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Named by file name and size, not by folder, so a copy of a clip elsewhere shares the entry:
// a.mp4 of 1200 bytes gives a.mp4-1200.json. A clip that cannot be examined counts as size 0.
QString Core::clipCache(const QString& folder, const QString& clip) const {
    struct stat st {};
    const std::int64_t size = ::stat(QFile::encodeName(clip).constData(), &st) == 0 ? std::int64_t(st.st_size) : 0;
    return supportDir() + u'/' + folder + u'/' + QFileInfo(clip).fileName() + u'-' + QString::number(size) +
           QStringLiteral(".json");
}
