#pragma once
#include "kit/Sheet.h"

#include <QString>
#include <vector>

class QScrollArea;

// The sheet listing every version's notes, newest first as the built-in list is written, in a
// scrolling column, with "Done". Main thread only.
class ReleaseNotesSheet : public Sheet {
    Q_OBJECT
public:
    struct Entry {
        QString version;
        QString date;  // as written; empty when the list gives none
        QString notes;
    };

    // The list is read from `path` as the sheet is built.
    explicit ReleaseNotesSheet(QWidget* host, const QString& path = resource(), QObject* parent = nullptr);

    QScrollArea* scroll() const { return scroll_; }

    static QString resource() { return QStringLiteral(":/releasenotes.json"); }
    // The entries of a JSON array of objects whose values are all strings, in its order; an
    // object without "version" or "notes" is left out. Anything else, a value that is not a
    // string anywhere included, gives no entries.
    static std::vector<Entry> readEntries(const QString& path = resource());

private:
    QScrollArea* scroll_;
};
