#pragma once
#include <QRect>
#include <QSize>
#include <vector>

// How the pictures of one decoded frame are made for the shapes its surfaces ask for, so that
// its decoded planes are read once, not once per surface: the largest picture is converted
// from the planes and every smaller one whose part of the frame lies inside a larger one's, at
// no more detail, is reduced from that picture while it is still in the processor's cache. A
// picture within a few percent of its part's own size is not scaled at all (scaling by a small
// factor costs several times converting unscaled, and more than drawing the picture scaled): it
// is made at the part's own size, and its surface draws it at the size shown. Pure; any thread.
class PicturePlan {
public:
    // A part of the coded picture at a size, both in coded pixels (before any rotation).
    struct Shape {
        QRect source;
        QSize size;
        bool operator==(const Shape&) const = default;
    };
    struct Step {
        Shape shape;
        int from = -1;    // the earlier step whose picture this one is made from; -1: the planes
        QRect part;       // where this step's part lies in that picture (its pixels)
        int answers = -1; // the index of the shape asked for that this step makes; -1: none
    };

    // The steps, in the order to take them, that make every one of `shapes` (distinct ones).
    // A step's size is that of its shape, but for a shape near its own size (below).
    static std::vector<Step> of(const std::vector<Shape>& shapes);

    // From this share of its part's width and height up to the part's own size, a picture is
    // made at the part's own size.
    static constexpr double nearOwnSize = 0.85;
};
