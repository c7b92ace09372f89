/*
 * Holds the shortcut list as data, each entry joining the key caps to show, a description and the
 * key combinations it covers, plus a footer on mouse gestures.
 */
#include "screens/Shortcuts.h"

namespace Shortcuts {

const std::vector<Shortcut>& lines() {
    // Built on the first call and shared afterwards, so the returned reference stays valid. Caps
    // and combinations need not match in number: "1" and "6" name the ends of a range of six keys,
    // and the Shift entry has none, being a modifier held alone.
    static const std::vector<Shortcut> list{
        {{"Space"}, "Play or pause", {Qt::Key_Space}},
        {{"1", "6"},
         "Cut to that camera (hold)",
         {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6}},
        {{"\u2190", "\u2192"},
         "Step one frame (hold Shift: one second)",
         {Qt::Key_Left, Qt::Key_Right, Qt::ShiftModifier | Qt::Key_Left, Qt::ShiftModifier | Qt::Key_Right}},
        {{"X"}, "Remove the selection", {Qt::Key_X}},
        {{"L"}, "Loop the selection", {Qt::Key_L}},
        {{"[", "]"}, "Previous or next clip", {Qt::Key_BracketLeft, Qt::Key_BracketRight}},
        {{"M"}, "Next movement", {Qt::Key_M}},
        {{"Ctrl", "Z"}, "Undo", {Qt::ControlModifier | Qt::Key_Z}},
        {{"Esc"}, "Clear the selection", {Qt::Key_Escape}},
        {{"S"}, "Skim the timeline on or off", {Qt::Key_S}},
        {{"G"}, "Snap on or off", {Qt::Key_G}},
        {{"Shift"}, "Hold to skim smoothly and move without snapping", {}},
    };
    return list;
}

QString footer() {
    return QStringLiteral("Drag the ruler to scrub. Drag on the bars to select a range. Double-click a hatched cut to "
                          "restore it.");
}

}  // namespace Shortcuts
