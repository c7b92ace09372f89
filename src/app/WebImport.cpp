#include "app/WebImport.h"

#include "platform/Defaults.h"
#include "platform/Paths.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QStringDecoder>

#include <chrono>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace {
// Settings the web edition kept under the same names, but "introMode", which is "intro" here.
const QStringList importKeys = {"car",   "name",      "motion", "loc", "wm",
                                "edges", "introMode", "sens",   "skim"};
const QString favPrefix = QStringLiteral("fav:");
// Its values are short choices and a name; anything longer is not one of them.
constexpr int valueLimit = 64 * 1024;

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// How often, in the database's own instructions, the work done so far is looked at.
constexpr int budgetTick = 1000;

// The work one import may do: the progress handler ends any statement once it has run
// `steps` instructions or `seconds` have passed since the file was opened.
class Budget {
public:
    explicit Budget(const WebImport::Limits& limits)
        : ticks_(limits.steps / budgetTick),
          deadline_(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                             std::chrono::duration<double>(limits.seconds))) {}
    void install(sqlite3* db) { sqlite3_progress_handler(db, budgetTick, &Budget::spent, this); }

private:
    static int spent(void* self) {
        auto* budget = static_cast<Budget*>(self);
        return --budget->ticks_ < 0 || std::chrono::steady_clock::now() > budget->deadline_;
    }
    qint64 ticks_;
    std::chrono::steady_clock::time_point deadline_;
};

// Whether the database holds "ItemTable" as a table of its own pages: a view (a recursive one
// never ends) or a virtual table is not the web engine's storage.
bool hasItemTable(sqlite3* db) {
    sqlite3_stmt* prepared = nullptr;
    const char* sql = "select 1 from sqlite_master where type = 'table' and name = 'ItemTable' collate nocase"
                      " and rootpage > 0";
    const int result = sqlite3_prepare_v2(db, sql, -1, &prepared, nullptr);
    const std::unique_ptr<sqlite3_stmt, Finalize> query(prepared);
    return result == SQLITE_OK && sqlite3_step(query.get()) == SQLITE_ROW;
}

QString targetKey(const QString& key) { return key == u"introMode" ? QStringLiteral("intro") : key; }

// The first file below `folder`, in name order, whose path ends in the web engine's
// local-storage name.
std::optional<QString> storageFile(const QString& folder) {
    if (!QFileInfo(folder).isDir()) return std::nullopt;
    std::optional<QString> first;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QStringLiteral("LocalStorage/localstorage.sqlite3")) && (!first || path < *first))
            first = path;
    }
    return first;
}

// UTF-16 little-endian as the web engine stores strings, else UTF-8, else empty; without the
// NUL characters at either end.
QString decodeValue(const QByteArray& bytes) {
    QString text;
    QStringDecoder utf16(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
    if (bytes.size() % 2 == 0) text = utf16(bytes);
    // Qt's decoder passes lone surrogates through; they make the text no UTF-16.
    if (bytes.size() % 2 != 0 || utf16.hasError() || !text.isValidUtf16()) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(bytes);
        if (utf8.hasError()) text.clear();
    }
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == QChar(0)) ++from;
    while (to > from && text[to - 1] == QChar(0)) --to;
    return text.mid(from, to - from);
}

// One row of the table into `defaults`.
void importRow(Defaults& defaults, sqlite3_stmt* row) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    if (!keyText) return;
    const QString key = QString::fromUtf8(keyText, sqlite3_column_bytes(row, 0));
    const bool fav = key.startsWith(favPrefix);
    if (!fav && !importKeys.contains(key)) return;

    const void* blob = sqlite3_column_blob(row, 1);
    const int length = sqlite3_column_bytes(row, 1);
    if (!blob || length < 1 || length > valueLimit) return;
    const QString text = decodeValue(QByteArray(static_cast<const char*>(blob), length));

    if (fav) {
        // The web edition only ever stored "1" for a favourite.
        if (text == u"1") defaults.set(key, true);
        return;
    }
    const QString target = targetKey(key);
    if (text.isEmpty() || defaults.has(target)) return;
    if (key == u"skim") defaults.set(target, text == u"1");
    else defaults.set(target, text);
}
}  // namespace

QString WebImport::webDataFolder() { return Paths::support() + QStringLiteral("/WebsiteData/Default"); }

void WebImport::run() { run(Defaults::standard(), webDataFolder()); }

void WebImport::run(Defaults& defaults, const QString& folder) { run(defaults, folder, Limits{}); }

void WebImport::run(Defaults& defaults, const QString& folder, const Limits& limits) {
    if (defaults.boolean(QStringLiteral("webImported")).value_or(false)) return;
    const std::optional<QString> file = storageFile(folder);
    // Opening a FIFO would wait for a writer, before the window exists.
    if (!file || !QFileInfo(*file).isFile()) return;

    // An absolute path never reads as a URI name; the file is only ever read.
    sqlite3* opened = nullptr;
    const int openResult = sqlite3_open_v2(QFileInfo(*file).absoluteFilePath().toUtf8().constData(), &opened,
                                           SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, CloseDb> db(opened);
    if (openResult != SQLITE_OK) return;
    Budget budget(limits);
    budget.install(db.get());
    if (!hasItemTable(db.get())) return;

    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(db.get(), "select key, value from ItemTable", -1, &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        return;
    }
    const std::unique_ptr<sqlite3_stmt, Finalize> query(prepared);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(query.get())) == SQLITE_ROW) importRow(defaults, query.get());
    // Only a walk to the table's end completes the import; a busy, damaged or endless file is
    // read again next launch, and what this walk took stays, since present settings are kept.
    if (step == SQLITE_DONE) defaults.set(QStringLiteral("webImported"), true);
}
