// What an export's burned-in overlay draws from: its recording's clips and items, and the turns
// and driving track found in the clips it reads.
#include "render/Burn.h"

#include <QSet>

#include <algorithm>

std::set<int> Burn::searched(const std::vector<Slot>& slots, const QStringList& files) {
    const QSet<QString> wanted(files.begin(), files.end());
    std::set<int> out;
    const int n = int(slots.size());
    for (int i = 0; i < n; ++i) {
        const auto& urls = slots[size_t(i)].urls;
        if (std::none_of(urls.begin(), urls.end(), [&](const auto& u) { return wanted.contains(u.second); })) continue;
        for (int j : {i - 1, i, i + 1})
            if (j >= 0 && j < n) out.insert(j);
    }
    return out;
}

Burn::Source Burn::source(const BurnIn& burnIn, const QStringList& files) {
    Source source{burnIn.slots, {}, {}, burnIn.items};
    const std::set<int> only = searched(source.slots, files);
    if (only.empty()) return source;
    source.turns = TurnFinder::find(source.slots, 0, only, {},
                                    [&](const std::vector<Turn>&, const std::vector<TurnFinder::P>& points) { source.drive = points; });
    return source;
}
