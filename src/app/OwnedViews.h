#pragma once
#include <QPointer>
#include <QWidget>
#include <vector>

// The views one part of the controller made. They go with the part wherever they sit: the
// window takes those it places (and may delete them first, with itself); the others are the
// part's alone. A part calls deleteAll() first thing in its destructor, so no view outlives the
// state its callbacks read. Main thread only.
class OwnedViews {
public:
    OwnedViews() = default;
    OwnedViews(const OwnedViews&) = delete;
    OwnedViews& operator=(const OwnedViews&) = delete;
    ~OwnedViews() { deleteAll(); }

    // Newest first; a view whose parent went first is gone already.
    void deleteAll() {
        for (auto view = views_.rbegin(); view != views_.rend(); ++view) delete view->data();
        views_.clear();
    }

    // Takes `view` into the list and hands it back.
    template <class View>
    View* operator()(View* view) {
        views_.emplace_back(view);
        return view;
    }

private:
    std::vector<QPointer<QWidget>> views_;
};
