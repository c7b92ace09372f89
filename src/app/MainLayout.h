#pragma once
#include <QRectF>
#include <QSizeF>
#include <optional>

// The main window's geometry: the content view's size, the natural sizes of the views that
// size themselves and the adjustable heights go in; the frame of every placed view comes out.
// Frames are in their parent's coordinates (y downward): the content view's children, the
// sidebar's, the timeline box's and the camera holder's.
class MainLayout {
public:
    static constexpr double sideWidth = 292;
    static constexpr double barHeight = 32;
    static constexpr double statusHeight = 16;

    struct Sizes {
        QSizeF content;
        QSizeF brandRow;    // the brand row stack at its natural size
        QSizeF headR;       // the header's action buttons
        QSizeF clipsLabel;  // "CLIPS"
        QSizeF tlInfo;
        QSizeF selTools;    // the selection tools row
        double tabsHeight = 0;  // the filter tabs, as high as their rows
        // The adjustable heights and offsets, changed by the screens that show those views.
        double calHeightC = 0;  // the month calendar
        double tlHeight = 0;    // the timeline box
        double tlTop = 10;      // top of the kept-piece bar inside the timeline box
        double keptH = 0;       // the kept-piece bar
        double incH = 0;        // the incident bar
        // Developer builds: the annotation lanes above the transport bar, at this height.
        std::optional<double> lanesHeight;
    };

    struct Frames {
        // In the content view.
        QRectF brandRow, headR, side, holder, bar, tlBox, status, dropCard;
        std::optional<QRectF> lanes;
        // In the sidebar.
        QRectF clipsLabel, tabs, calendar, list;
        // In the timeline box.
        QRectF keptBar, incBar, tlInfo, selTools, timeline;
        // In the camera holder.
        QRectF emptyCard;
    };

    // Heights that would come out negative in a window too small for them are 0.
    static Frames frames(const Sizes& sizes);
};
