/*
 * Picks the slots an export needs searched, then runs the turn search over them and gathers slots,
 * document, turns and driving track into one value.
 */
#include "annotate/BurnSource.h"

#include <QSet>

std::set<int> BurnSource::searched(const std::vector<Slot>& slots, const QStringList& files) {
    const QSet<QString> wanted(files.begin(), files.end());
    std::set<int> out;
    const int n = int(slots.size());
    for (int i = 0; i < n; ++i) {
        const auto& urls = slots[size_t(i)].urls;
        if (std::none_of(urls.begin(), urls.end(), [&](const auto& u) { return wanted.contains(u.second); })) continue;
        // The set merges overlaps: with matches at 1 and 2 of four slots, it holds 0 to 3 once
        // each.
        for (int j : {i - 1, i, i + 1})
            if (j >= 0 && j < n) out.insert(j);
    }
    return out;
}

BurnSource BurnSource::find(Request request) {
    BurnSource source{std::move(request.slots), std::move(request.doc), {}, {}};
    if (request.searched.empty()) return source;
    // The search returns the turns; the driving points come only through this callback.
    source.turns = TurnFinder::find(source.slots, 0, request.searched, {},
                                    [&](const std::vector<Turn>&, const std::vector<TurnFinder::P>& points) { source.drive = points; });
    return source;
}
