#pragma once
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

// Whether a newer version has been published: fetches the small JSON update feed over HTTPS and
// compares its version with ours.
class UpdateCheck {
public:
    struct Result {
        enum class Kind { newer, current, failed };
        Kind kind = Kind::failed;
        QString version;  // newer only
        QUrl download;    // newer only; always https
        QString notes;    // newer only; may be empty
    };

    // https://<build host>/special-projects/zentrel/latest.json
    static const QUrl& url();
    // The application's own version ("0" when the build names none).
    static QString myVersion();
    // The numeric pieces of a version: "1.10.2-beta" → 1, 10, 2; a non-number piece is 0.
    static QList<qint64> parts(const QString& version);
    static bool isNewer(const QString& a, const QString& than);

    // Judges a fetched feed; `status` is the HTTP status (ignored for file addresses).
    static Result judge(const QUrl& from, int status, const QByteArray& body, const QString& mine);

    // Fetches `from` and calls `done` exactly once, later, on the main queue. Any thread.
    static void check(const QUrl& from, const QString& mine, std::function<void(Result)> done);
};
