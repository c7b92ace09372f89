#pragma once
#include <QKeyCombination>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// The main window's keyboard shortcuts as the shortcuts sheet lists them, with the keys each
// line stands for, so the list can be held to the window's key handling.
struct Shortcut {
    QStringList caps;             // the key caps, left to right; "1", "6" means the keys 1 to 6
    QString text;                 // what the keys do
    QList<QKeyCombination> keys;  // every key press the line describes; none for a held modifier
};

namespace Shortcuts {
// In the order the sheet lists them.
const std::vector<Shortcut>& lines();
// The line under the list: what the pointer does.
QString footer();
}  // namespace Shortcuts
