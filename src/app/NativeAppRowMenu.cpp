// The context menu of a list row and its "Show in Folder".
#include "app/NativeApp.h"

#include "browser/RecordingList.h"
#include "browser/RowMenu.h"
#include "platform/Desktop.h"

#include <QCursor>

namespace {
// Where that row is now: the list may have been rebuilt (a batch of clip lengths) while the
// menu was open.
std::optional<int> find(const std::vector<Row>& rows, const Row& row) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (r.id == row.id && r.header == row.header && r.child == row.child && r.angle == row.angle) return int(i);
    }
    return std::nullopt;
}

// The file is selected in the file manager, never opened.
void reveal(const Row& row) {
    if (const std::optional<QString> path = RowMenu::revealPath(row)) Desktop::reveal({*path});
}
}  // namespace

void NativeApp::clipMenu(int index) {
    if (index < 0 || index >= int(rows.size())) return;
    const Row row = rows[size_t(index)];
    const QPointer<NativeApp> self(this);
    RowMenu::Actions actions;
    actions.open = [self, row] {
        if (!self) return;
        const std::optional<int> now = find(self->rows, row);
        if (!now) return;
        if (*now == self->table->selectedRow()) self->selectedRowPressed(*now);
        else self->table->selectRow(*now);
    };
    actions.setFav = [self, id = row.id](bool fav) {
        if (self) self->setFav(id, fav);
    };
    actions.reveal = [row] { reveal(row); };
    RowMenu::show(row, QCursor::pos(), actions);
}

void NativeApp::revealClip(int index) {
    if (index >= 0 && index < int(rows.size())) reveal(rows[size_t(index)]);
}
