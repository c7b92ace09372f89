/*
 * Turns the shapes asked for into ordered steps. Sizes close to the part's own are first raised to
 * it, then shapes are visited from largest to smallest area, and each is matched against the steps
 * already taken. A step can therefore refer only to an earlier one, and carries the index of the
 * shape it answers.
 */
#include "player/PicturePlan.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
qint64 area(QSize size) { return qint64(size.width()) * size.height(); }

double scaleX(const PicturePlan::Shape& s) { return double(s.size.width()) / s.source.width(); }
double scaleY(const PicturePlan::Shape& s) { return double(s.size.height()) / s.source.height(); }

// Whether `shape` can be made from the picture of `from`: its part lies inside, at no more detail.
bool madeFrom(const PicturePlan::Shape& shape, const PicturePlan::Shape& from) {
    // Equal scales computed from different widths can differ in the last bits; without slack such
    // a pair would be refused.
    constexpr double slack = 1e-9;
    return from.source.contains(shape.source) && scaleX(shape) <= scaleX(from) + slack &&
           scaleY(shape) <= scaleY(from) + slack;
}

// Where the part of `shape` lies in the picture of `from`, in its pixels.
QRect partIn(const PicturePlan::Shape& shape, const PicturePlan::Shape& from) {
    const double kx = scaleX(from), ky = scaleY(from);
    const int left = int(std::lround((shape.source.x() - from.source.x()) * kx));
    const int top = int(std::lround((shape.source.y() - from.source.y()) * ky));
    // Edges are rounded, not the width: at scale 0.5, x 100 and width 101 give edges 50 and 101,
    // so 51 pixels. QRect's corners are inclusive, hence the -1 below.
    const int right = int(std::lround((shape.source.x() + shape.source.width() - from.source.x()) * kx));
    const int bottom = int(std::lround((shape.source.y() + shape.source.height() - from.source.y()) * ky));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(QRect(QPoint(), from.size));
}

// Both axes must qualify: 1000x1000 shown at 900x900 does, at 900x800 it does not.
bool nearItsOwnSize(const PicturePlan::Shape& shape) {
    if (shape.source.isEmpty() || shape.size.isEmpty()) return false;
    return scaleX(shape) >= PicturePlan::nearOwnSize && scaleY(shape) >= PicturePlan::nearOwnSize &&
           scaleX(shape) <= 1 && scaleY(shape) <= 1;
}
}  // namespace

std::vector<PicturePlan::Step> PicturePlan::of(const std::vector<Shape>& shapes) {
    std::vector<Shape> made;
    for (const Shape& shape : shapes)
        made.push_back(nearItsOwnSize(shape) ? Shape{shape.source, shape.source.size()} : shape);
    std::vector<int> order(shapes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return area(made[size_t(a)].size) > area(made[size_t(b)].size); });
    std::vector<Step> steps;
    for (const int i : order) {
        const Shape& shape = made[size_t(i)];
        // An empty shape gets no step, which also keeps zero divisors out of the scales; match
        // results by `answers`, not by position.
        if (shape.source.isEmpty() || shape.size.isEmpty()) continue;
        // The smallest picture made so far that holds this one: the fewest bytes to read.
        int from = -1;
        // For one part at 1000, 500 and 200 pixels square, the last is made from the 500 one.
        for (int j = 0; j < int(steps.size()); ++j)
            if (madeFrom(shape, steps[size_t(j)].shape) &&
                (from < 0 || area(steps[size_t(j)].shape.size) < area(steps[size_t(from)].shape.size)))
                from = j;
        steps.push_back({shape, from, from < 0 ? QRect() : partIn(shape, steps[size_t(from)].shape), i});
    }
    return steps;
}
