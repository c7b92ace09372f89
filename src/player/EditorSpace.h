#pragma once
#include <functional>

// The annotation workspace's editor space: 1448 units wide and height() high, the main
// camera's picture scaled to that width. The live chevrons centre the 938-high picture space
// in it and the live path draws only while it is exactly 938. The workspace sets the hook;
// without it the height is 938.
struct EditorSpace {
    static constexpr double width = 1448;
    static constexpr double pictureHeight = 938;
    static inline std::function<double()> heightHook;
    static double height() { return heightHook ? heightHook() : pictureHeight; }
};
