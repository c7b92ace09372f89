#pragma once
#include <QList>
#include <QObject>
#include <QUrl>

// Takes the https addresses the program hands to the desktop while it lives, instead of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher();
    ~UrlCatcher() override;
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};
