#pragma once
#include "browser/Row.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class ClipProgress;
class EventRow;
class QWidget;

// The table's answers for one row of the list: its height, whether it can be selected, its
// row view and its cell. The callbacks are the owner's: the cells only report clicks.
class RowCells {
public:
    // 30 for headers, clip and camera rows; recording rows 38 or 56 (one clip, without or
    // with a reason) and 56 or 74 (several clips).
    static qreal height(const Row& row);
    static bool selectable(const Row& row) { return !row.header; }
    // Null for a day header (the table's own row); else a new EventRow, marked when it is a
    // recording row whose id is in `fsdEvents`.
    static EventRow* rowView(const Row& row, const QSet<QString>& fsdEvents);

    struct Context {
        QSet<QString> expanded;       // recording ids showing their clip rows
        QSet<QString> expandedClips;  // clip keys showing their camera rows
        // The star: the recording id and the flag to store.
        std::function<void(const QString& id, bool fav)> onFav;
        std::function<void(const QString& id)> onToggleExpand;
        std::function<void(const QString& clipKey)> onToggleClip;
        // The recording shown in the player, its loaded clip count and the clip playing; the
        // shown recording's row carries `progress` when it has 2 or more loaded clips.
        std::optional<QString> loadedID;
        int loadedCount = 0;
        int shownClip = 0;
        ClipProgress* progress = nullptr;
    };
    // A new cell for the row.
    static QWidget* cell(const Row& row, const Context& context);

    // What selecting a row asks of the owner.
    struct Pick {
        enum class Kind {
            nothing,  // a day header
            seek,     // a clip or camera row of the recording playing: seek to `clip`, and show
                      // `camera` big when set
            open,     // open the row's recording; when `setsPending`, start at `clip` with `camera`
        };
        Kind kind = Kind::nothing;
        std::optional<int> clip;
        std::optional<Camera> camera;
        bool setsPending = false;
    };
    // `slots` is the number of clips on the timeline playing, none without a player.
    static Pick pickFor(const Row& row, const std::optional<QString>& currentEventID, std::optional<int> slots);
};
