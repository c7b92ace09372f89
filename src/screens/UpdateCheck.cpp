/*
 * Fetches the update feed, checks it and reports one Result. check() moves to the main queue,
 * reads a local file or makes a network request, and hands the bytes to judge(), which compares
 * versions through isNewer() and so through parts(). Read, network and format errors all end as
 * the failed kind. The result is posted to the main queue once more, so the callback does not run
 * inside the file read or the reply's signal.
 */
#include "screens/UpdateCheck.h"

#include "platform/CheckedFile.h"
#include "platform/Queue.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// Limits a stretch without any data, not the length of the whole transfer.
constexpr int kTimeoutMs = 60000;
// The feed is a few hundred bytes; a body past this is not a feed, and one that never ends
// would otherwise grow without bound.
constexpr qint64 kMaxFeedBytes = 1 << 20;

UpdateCheck::Result failed() { return {}; }
}  // namespace

const QUrl& UpdateCheck::url() {
    static const QUrl feed(QStringLiteral("https://" ZENTREL_UPDATE_HOST "/special-projects/zentrel/latest.json"));
    return feed;
}

QString UpdateCheck::myVersion() {
    const QString version = QStringLiteral(ZENTREL_VERSION);
    return version.isEmpty() ? QStringLiteral("0") : version;
}

QList<qint64> UpdateCheck::parts(const QString& version) {
    // Only the first non-empty piece between dashes counts, so a "-beta" suffix plays no part in
    // comparisons.
    const QStringList pieces = version.split(u'-', Qt::SkipEmptyParts);
    if (pieces.isEmpty()) return {};
    QList<qint64> out;
    for (const QString& piece : pieces.first().split(u'.', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = piece.toLongLong(&ok, 10);
        // toLongLong() accepts surrounding spaces, so a piece holding one is turned into 0 here,
        // as is a number too large for 64 bits.
        out << (ok && !piece.contains(u' ') ? n : 0);
    }
    return out;
}

bool UpdateCheck::isNewer(const QString& a, const QString& than) {
    const QList<qint64> pa = parts(a), pb = parts(than);
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // A missing piece counts as 0, so "1.2" equals "1.2.0". The first difference decides: 1.10
        // is newer than 1.9 because 10 > 9.
        const qint64 x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x > y;
    }
    return false;
}

UpdateCheck::Result UpdateCheck::judge(const QUrl& from, int status, const QByteArray& body,
                                       const QString& mine) {
    if (!from.isLocalFile() && status != 200) return failed();
    if (body.isEmpty()) return failed();
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return failed();
    const QJsonObject feed = doc.object();
    const QJsonValue version = feed.value(QStringLiteral("version"));
    if (!version.isString()) return failed();
    // Decided before the download is looked at, so a feed that offers nothing newer needs no valid
    // address.
    if (!isNewer(version.toString(), mine)) return {Result::Kind::current, {}, {}, {}};
    const QJsonValue download = feed.value(QStringLiteral("download"));
    const QUrl page(download.toString(), QUrl::StrictMode);
    if (!download.isString() || !page.isValid() || page.scheme() != QStringLiteral("https")) return failed();
    const QJsonValue notes = feed.value(QStringLiteral("notes"));
    return {Result::Kind::newer, version.toString(), page, notes.isString() ? notes.toString() : QString()};
}

void UpdateCheck::check(const QUrl& from, const QString& mine, std::function<void(Result)> done) {
    if (from.isLocalFile()) {
        // Read directly: a FIFO or a device named as the feed never blocks or runs on.
        Queue::main([from, mine, done = std::move(done)] {
            const auto body = CheckedFile::readBytes(from.toLocalFile(), kMaxFeedBytes);
            const Result result = body ? judge(from, 0, *body, mine) : failed();
            Queue::main([done, result] { done(result); });
        });
        return;
    }
    Queue::main([from, mine, done = std::move(done)] {
        // A fresh manager per check: no cookies or cache carried between requests.
        auto* manager = new QNetworkAccessManager;
        QNetworkRequest request(from);
        request.setTransferTimeout(kTimeoutMs);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        QNetworkReply* reply = manager->get(request);
        // Nothing is read until the reply finishes, so bytesAvailable() counts the whole body so
        // far. A declared length stops a large body early, and the count catches one that declares
        // none. abort() finishes the reply with an error, which the handler below reports as
        // failed.
        const auto tooLong = [reply] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (reply->bytesAvailable() > kMaxFeedBytes || (length.isValid() && length.toLongLong() > kMaxFeedBytes))
                reply->abort();
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, manager, tooLong);
        QObject::connect(reply, &QNetworkReply::readyRead, manager, tooLong);
        QObject::connect(reply, &QNetworkReply::finished, manager, [=] {
            Result result = failed();
            if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() <= kMaxFeedBytes) {
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                result = judge(from, status, reply->readAll(), mine);
            }
            // The reply is the manager's child and is deleted with it.
            manager->deleteLater();
            Queue::main([done, result] { done(result); });
        });
    });
}
