#pragma once
#include "browser/Row.h"
#include "kit/PopMenu.h"

#include <QPoint>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

// The context menu of a list row: "Open", "Favorite" or "Remove from favorites", and "Show in
// Folder". The actions are the owner's.
class RowMenu {
public:
    struct Actions {
        std::function<void()> open;
        std::function<void(bool fav)> setFav;  // the flag to store
        std::function<void()> reveal;
    };

    // Nothing for a row without a record (a day header).
    static std::vector<PopItem> items(const Row& row, const Actions& actions);
    // Shows the menu at a global point, not under a view; null when the row has no menu.
    static QPointer<PopMenu> show(const Row& row, QPoint at, const Actions& actions);
    // The file "Show in Folder" selects: the first clip's front camera file, else another
    // file of that clip, whatever kind of row it is; none without clips or files.
    static std::optional<QString> revealPath(const Row& row);
};
