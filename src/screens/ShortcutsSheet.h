#pragma once
#include "kit/Sheet.h"

// The sheet listing the main window's keyboard shortcuts (Shortcuts::lines()) as key caps
// beside their descriptions, the pointer hints and "Done". It only shows them: the window's
// key handling acts on the keys. Main thread only.
class ShortcutsSheet : public Sheet {
    Q_OBJECT
public:
    explicit ShortcutsSheet(QWidget* host, QObject* parent = nullptr);
};
