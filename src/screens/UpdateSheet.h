#pragma once
#include "kit/Sheet.h"
#include "screens/UpdateCheck.h"

#include <functional>

// The sheet that tells the outcome of an update check: up to date, failed, or a newer version
// with its notes, "Later", "Download" and "Release notes". Main thread only.
class UpdateSheet : public Sheet {
    Q_OBJECT
public:
    UpdateSheet(QWidget* host, const UpdateCheck::Result& result, QObject* parent = nullptr);

    // Called after the sheet has closed when the user asks for the release notes.
    std::function<void()> onNotes;
};
