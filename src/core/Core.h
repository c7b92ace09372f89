#pragma once
#include "platform/ErrorValue.h"
#include "platform/Queue.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

class FrameReader;
struct BurnIn;
class PictureSink;
struct ScanResult;

// The application's core service: its folders, the export folder setting, the footage folders
// the user has opened (the allowed roots), the clip-name pattern, the folder scan, the zip
// import, the motion readings and the export render. One instance per run.
class Core {
public:
    static Core& shared();

    // Progress of one export, made by its caller. The renderer writes only `pct`; the caller sets
    // `out` or `error` and then `state` from the result. Every field is read and written whole.
    class Job {
    public:
        QString state() const;  // "running", then "done" or "error"
        QString error() const;
        QString out() const;
        void setState(const QString& state);
        void setError(const QString& error);
        void setOut(const QString& out);

        std::atomic<double> pct{0};     // 0 to at most 0.99 while rendering
        std::atomic<bool> cancel{false};  // set to stop the export at its next picture

    private:
        mutable std::mutex mutex_;  // guards the three texts
        QString state_ = QStringLiteral("running");
        QString error_;
        QString out_;
    };

    // One stretch of one camera file to export.
    struct Piece {
        QString file;     // absolute path
        double ss = 0;    // start in the file, seconds
        double dur = 0;   // length, seconds
        bool operator==(const Piece&) const = default;
    };
    // What a render is asked for besides its pieces.
    struct RenderOptions {
        QString name;                  // the output file's name before it is made safe
        bool hud = false;              // burn in the driving-data readout
        QString car;                   // the vehicle setting, for the readout
        bool loc = false;              // the readout shows place names
        bool wm = true;                // burn in the product mark
        QString place;                 // the readout's first place text
        std::optional<QString> into;   // output folder; none: outDir()
        bool vertical = false;         // 9:16 portrait
        // The burn-in of the recording the pieces come from (its annotation items, turn
        // chevrons and path), in landscape; none: nothing is burned in.
        std::shared_ptr<const BurnIn> burnIn;
        // When set, the pictures go to a sink made by this (for each export session, with the
        // safe output name) instead of into an MPEG-4 file: a GIF or a photo, written by the
        // sink where it chooses; `into` is then not used.
        std::function<std::unique_ptr<PictureSink>(const QString& stem)> still;
    };
    // The written file, or why there is none.
    struct Rendered {
        QString path;
        std::optional<ErrorValue> error;
        bool ok() const { return !error; }
    };
    using RenderAttempt = std::function<Rendered(const std::vector<Piece>&, const RenderOptions&, Job&)>;

    // Renders the pieces end to end into one MPEG-4 file, or the still its options ask for, and
    // answers its path (CoreRender.cpp).
    // An attempt that fails to decode (code -11821, any domain) is run again with the pieces
    // that start at a clip's beginning (`ss` at most 0.06) moved 0.5, 1, 1.5, 2, 3, 4 and then 6 s
    // further in, so at most eight attempts run; any other failure ends it, and so does
    // `job.cancel` ("zt" 6, ExportSession::stoppedError). Blocks the calling thread, which must
    // not be the main thread: the place names are looked up there.
    // Writes only `job.pct`, and `job.cancel` once stopExports() was called.
    Rendered render(const std::vector<Piece>& pieces, const RenderOptions& options, Job& job);
    // One attempt, by the renderer start-up installs; without one the export cannot start.
    Rendered renderOnce(const std::vector<Piece>& pieces, const RenderOptions& options, Job& job);
    // The renderer lives above this layer (it uses the colour balance and the overlays).
    void setRenderer(RenderAttempt attempt);

    // Holds `job` among the exports under way while it lives, so that stopExports() reaches it.
    // render() holds one for its job; an exporter that runs an export session itself holds one
    // around it.
    class Running {
    public:
        explicit Running(Job& job);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        Job& job_;
    };
    // The program is quitting: every export under way is told to stop at its next picture (its
    // job's `cancel`), and every one started from now on stops at once. Any thread.
    void stopExports();
    // The renderer's own errors, domain "zt": 1 "Could not start the edit.", 2 "Could not read
    // one of the clips.", 3 "This computer could not start the export.", 4 "Export failed.".
    static ErrorValue renderError(int code);

    QString home() const { return home_; }
    QString defaultOut() const;   // the default export folder
    QString supportDir() const;   // looked up on every use
    QString settingsFile() const { return supportDir() + QStringLiteral("/settings.json"); }
    QString motionDir() const { return supportDir() + QStringLiteral("/motion"); }
    QString documentsDir() const { return supportDir() + QStringLiteral("/vell-test"); }  // annotation documents
    QString libraryDir() const { return defaultOut() + QStringLiteral("/Library"); }      // zip imports
    QString testExportsDir() const { return defaultOut() + QStringLiteral("/Test Exports"); }  // annotated clips

    // Removes what writes that a crash or a kill interrupted left in every folder this program
    // writes into (the support folder and its caches and documents, the export folder, the zip
    // imports' library, the annotated clips' folder): files and folders of the temporary
    // pattern untouched for 10 minutes (CheckedFile::removeLeftovers). Start-up runs it on the
    // utility pool. Blocks; any thread.
    void sweepLeftovers() const;

    // The export folder: settings.json's absolute "outDir", else the default; read once.
    QString outDir();
    void setOutDir(const QString& dir);
    // The export folder a settings file names: its "outDir" when that is an absolute path.
    static QString exportFolderIn(const QString& settingsFile, const QString& fallback);

    // The file parsed as a JSON object; nullopt on any failure, for anything but a regular file
    // and for files over jsonLimit bytes.
    static std::optional<QJsonObject> readJSON(const QString& path);
    // Caches and settings are small; a JSON file far larger is not one of ours.
    static constexpr qint64 jsonLimit = 64ll << 20;

    void allow(const QString& root);
    // The resolved path when it lies in an allowed root; nullopt otherwise.
    std::optional<QString> allowed(const QString& path) const;
    // Whether a bare file name is a camera clip name ("2024-03-01_12-30-05-front.mp4"), that is
    // camRE matches the whole name. isClipName takes a file-system name as it stands.
    bool isClip(const QString& name) const;
    static bool isClipName(std::string_view name);
    const QRegularExpression& camRE() const { return camRE_; }

    // The 20 lower-case hex digits naming a file's caches in motionDir(): the start of the SHA-1
    // of the path, the decimal size and the modification time (seconds since 1970, shortest
    // round-trip decimal with a point: 60.0, 60.25), joined without separators.
    static QString cacheKey(const QString& path, std::int64_t size, double modified);
    // The key of the file at `path` as it stands (its size, and its modification time to the
    // nanosecond); nullopt when its attributes cannot be read.
    static std::optional<QString> cacheKeyOf(const QString& path);

    // A clip's cache file named by the clip's file name and its size in bytes (0 when the size
    // cannot be read): supportDir()/folder/<name>-<size>.json, shared by copies of the clip.
    QString clipCache(const QString& folder, const QString& clip) const;

    // Absolute, with symbolic links resolved as far as the path exists.
    static QString resolve(const QString& path);

    // Folder scan (FolderScan.h; the result in ScanResult.h). Blocks the calling thread; a newer
    // scan or cancelScan() makes the running one return the cancelled form at its next check.
    ScanResult scan(const QString& path);
    struct ScanProgress {
        int found = 0;    // clip-named files found by the latest scan so far
        int checked = 0;  // of those, classified so far
    };
    ScanProgress scanProgress() const;
    void cancelScan();
    // Whether the file is a regular file, or a link to one (never a FIFO or device), that starts
    // with the MP4 file-type box.
    static bool isPlain(const QString& path);
    // Whether the item is a cloud placeholder whose data is not on this computer.
    static bool isDataless(const QString& path);

    // Zip import (ZipImport.h): unpacks an archive into a new folder under the default export
    // folder's "Library" and gives that folder, or a message saying why not. Nothing is left
    // behind when it fails or is cancelled.
    struct ZipResult {
        std::optional<QString> folder;
        QString error;           // empty when unpacked or cancelled
        bool cancelled = false;
    };
    // Progress of one import, followed and cancelled from any thread.
    struct ZipTask {
        std::atomic<double> pct{0};  // of the archive read, 0 to 1
        std::atomic<bool> cancel{false};
    };
    // Blocks until the unpacking ends; run it off the main thread.
    ZipResult importZip(const QString& archive, ZipTask* task = nullptr) const;
    // Unpacks on a background queue and calls `onDone` on the main thread.
    void importZip(const QString& archive, std::function<void(ZipResult)> onDone,
                   std::shared_ptr<ZipTask> task = nullptr) const;

    // Motion readings (MotionReadings.cpp). A file's motion series has one value per quarter
    // second, value k the change of the picture from (k x 0.25) s to ((k + 1) x 0.25) s after its
    // first picture (LumaGrid::change), preceded by one 0 per quarter second skipped when the file
    // could only be read from later on; empty when the file gave no readings.
    using MotionSeries = std::vector<double>;
    // The series of each camera file of one clip (camera key to path; any text is taken as a key),
    // every key answered. Paths outside the allowed roots and file names that are not a clip's
    // get an empty series without being opened. The files are read on the motion queue, three at
    // once; blocks the calling thread until all are done, so never call it on the main thread.
    std::map<QString, MotionSeries> motion(const std::map<QString, QString>& files);
    // One file's series: from its cache in motionDir() (MotionCache), else read from the video
    // and then cached. A file that cannot be opened or decoded gives an empty series, is not
    // cached and is reported on standard error. Runs on the calling thread.
    static MotionSeries motionDiffs(const QString& path);
    // The readings of `reader` from `start` (seconds after the file's first picture) until its
    // pictures end, without leading zeros.
    static MotionSeries readDiffs(FrameReader& reader, double start);

private:
    friend class FolderScan;
    Core();
    QStringList leftoverFolders() const;  // the export folder as the settings name it now
    static void sweep(const QStringList& folders);

    mutable std::mutex lock_;   // guards roots_ and the scan state below
    QSet<QString> roots_;
    int scanGen_ = 0;      // advanced by every scan's start and by cancelScan()
    int scanFound_ = 0;
    int scanChecked_ = 0;
    const QString home_;
    std::mutex outDirLock_;     // guards outDir_
    std::optional<QString> outDir_;
    std::mutex rendererLock_;   // guards renderer_
    RenderAttempt renderer_;
    std::mutex runningLock_;    // guards running_ and stopping_
    std::set<Job*> running_;
    bool stopping_ = false;
    const QRegularExpression camRE_;
    Queue::Operations motionQueue_{QStringLiteral("zt.motion"), 3, Queue::Quality::utility};
};

// Lower-case hexadecimal SHA-1 of the text's UTF-8 bytes.
QString sha1Hex(const QString& text);
