#pragma once
#include "annotate/VellDoc.h"

// What a document read from a file may hold. Documents are copied between machines, so one
// could hold anything JSON can: these bounds keep its drawing and its memory small. A value
// beyond them is clipped to them; the rest of the document is kept as it was.
namespace VellBounds {

inline constexpr int maxItems = 1000;           // more are dropped, from the end
inline constexpr qsizetype maxText = 500;       // characters of a name, a text or the mark's text
inline constexpr double minSize = 0.25, maxSize = 4;  // text and logo scale
inline constexpr double maxCoordinate = 100000;  // editor units either way of the origin
inline constexpr qsizetype maxLogoBytes = 10 << 20;  // as a logo file may be

// Clips `doc` (its items and its mark) to the bounds; true when anything changed.
bool fit(VellDoc& doc);
// Clips `mark` to the bounds (a logo past the limit goes); true when anything changed.
bool fit(VellMark& mark);

}  // namespace VellBounds
