#pragma once
#include "kit/Sheet.h"

#include <QString>
#include <QUrl>

// The sheet about the program: its name, version, maker, the line that it is not the car
// maker's, a "Privacy policy" link and "Done". Main thread only.
class AboutSheet : public Sheet {
    Q_OBJECT
public:
    explicit AboutSheet(QWidget* host, QObject* parent = nullptr);

    // "Version " and the program's version, or "dev" for a build that names none.
    static QString versionLine(const QString& version);
    // The product site's privacy page; invalid when no address can be formed.
    static QUrl privacyPage();
};
