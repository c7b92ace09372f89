#pragma once

// The annotation workspace's drawing in its editor space, 1448 units wide and H high: the
// main camera's picture scaled to a width of 1448. The live chevrons and path and the burn-in
// layer line up with it.
struct VellRender {
    // 938 until the workspace has measured the camera shown big.
    static inline double H = 938;
};
