/*
 * Builds the context menu of a list row from the owner's callbacks, shows it as a popup, and finds
 * the file that stands for the row's recording on disk.
 */
#include "browser/RowMenu.h"

std::vector<PopItem> RowMenu::items(const Row& row, const Actions& actions) {
    if (!row.event) return {};
    auto item = [](const QString& title, std::function<void()> action) {
        PopItem entry;
        entry.title = title;
        entry.action = std::move(action);
        return entry;
    };
    const bool fav = row.fav;
    // The title and the flag to store come from the same value, so a favourite reads "Remove from
    // favorites" and passes false.
    return {item(QStringLiteral("Open"), actions.open),
            item(fav ? QStringLiteral("Remove from favorites") : QStringLiteral("Favorite"),
                 [setFav = actions.setFav, fav] {
                     if (setFav) setFav(!fav);
                 }),
            item(QStringLiteral("Show in Folder"), actions.reveal)};
}

QPointer<PopMenu> RowMenu::show(const Row& row, QPoint at, const Actions& actions) {
    std::vector<PopItem> entries = items(row, actions);
    if (entries.empty()) return nullptr;
    return PopMenu::show(std::move(entries), nullptr, at, 0);
}

std::optional<QString> RowMenu::revealPath(const Row& row) {
    if (!row.event || row.event->clips.empty()) return std::nullopt;
    // Clip and camera rows share the recording's record, so they too lead to its first clip, not
    // their own.
    const auto& files = row.event->clips.front().files;
    const auto front = files.find(QStringLiteral("front"));
    if (front != files.end()) return front->second;
    if (files.empty()) return std::nullopt;
    return files.begin()->second;
}
