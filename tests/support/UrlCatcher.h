#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Takes the addresses of one scheme the program hands to the desktop while it lives, instead of a
// browser or file manager.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(QString scheme = QStringLiteral("https"));
    ~UrlCatcher() override;
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }

private:
    QString scheme_;
};
