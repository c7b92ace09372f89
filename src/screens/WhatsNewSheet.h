#pragma once
#include "kit/Sheet.h"

#include <QString>
#include <functional>
#include <optional>

// The sheet offered once after the program has been updated: the new version's notes, "Release
// notes" and "Done". Main thread only.
class WhatsNewSheet : public Sheet {
    Q_OBJECT
public:
    WhatsNewSheet(QWidget* host, const QString& version, const QString& notes, QObject* parent = nullptr);

    // Called after the sheet has closed when the user asks for the release notes.
    std::function<void()> onNotes;

    // The notes of the version being shipped, built into the program.
    static QString resource() { return QStringLiteral(":/whatsnew.json"); }

    // The launch decision, by user default "lastSeenVersion": the notes to offer for version
    // `mine`, or nullopt. A first run, the same version and an older or equally numbered one
    // store `mine` and offer nothing. A newer one offers the "notes" of `path` when they
    // are a non-empty string and stores `mine` either way; while the welcome intro is on
    // screen (`introShown`) nothing is stored, so the next launch decides again.
    static std::optional<QString> due(const QString& mine, bool introShown, const QString& path = resource());
};
