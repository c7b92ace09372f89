#pragma once

// The desktop's wish for less movement on screen. Linux desktops share no one switch for it,
// so the answer is false unless ZENTREL_REDUCE_MOTION is set to something other than "0" or
// an empty text. Read on every call.
class Motion {
public:
    static bool reduceMotion();
};
