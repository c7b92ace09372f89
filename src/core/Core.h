#pragma once
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <atomic>
#include <mutex>
#include <optional>

// The application's core service: its folders, the export folder setting, the footage folders
// the user has opened (the allowed roots) and the clip-name pattern. One instance per run.
class Core {
public:
    static Core& shared();

    // Progress of one export. Written by the renderer and read by the dialog on other threads.
    class Job {
    public:
        QString state() const;  // "running", then "done" or "error"
        QString error() const;
        QString out() const;
        void setState(const QString& state);
        void setError(const QString& error);
        void setOut(const QString& out);

        std::atomic<double> pct{0};     // 0 to 1 while rendering
        std::atomic<bool> cancel{false};

    private:
        mutable std::mutex mutex_;  // guards the three texts
        QString state_ = QStringLiteral("running");
        QString error_;
        QString out_;
    };

    QString home() const { return home_; }
    QString defaultOut() const;   // the default export folder
    QString supportDir() const;   // looked up on every use
    QString settingsFile() const { return supportDir() + QStringLiteral("/settings.json"); }
    QString motionDir() const { return supportDir() + QStringLiteral("/motion"); }

    // The export folder: settings.json's absolute "outDir", else the default; read once.
    QString outDir();
    void setOutDir(const QString& dir);
    // The export folder a settings file names: its "outDir" when that is an absolute path.
    static QString exportFolderIn(const QString& settingsFile, const QString& fallback);

    // The file parsed as a JSON object; nullopt on any failure.
    static std::optional<QJsonObject> readJSON(const QString& path);

    void allow(const QString& root);
    // The resolved path when it lies in an allowed root; nullopt otherwise.
    std::optional<QString> allowed(const QString& path) const;
    // Whether a bare file name is a camera clip name ("2024-03-01_12-30-05-front.mp4").
    bool isClip(const QString& name) const;
    const QRegularExpression& camRE() const { return camRE_; }

    // Absolute, with symbolic links resolved as far as the path exists.
    static QString resolve(const QString& path);

private:
    Core();

    mutable std::mutex lock_;   // guards roots_
    QSet<QString> roots_;
    const QString home_;
    std::mutex outDirLock_;     // guards outDir_
    std::optional<QString> outDir_;
    const QRegularExpression camRE_;
};

// Lower-case hexadecimal SHA-1 of the text's UTF-8 bytes.
QString sha1Hex(const QString& text);
