/*
 * Tells whether an edit is still the default, and finds the camera showing at a moment by scanning
 * the switches.
 */
#include "edit/EditState.h"

bool EditState::isDefault() const { return sw.size() == 1 && sw.front().cam == Camera::front && cuts.empty(); }

Camera EditState::camAt(const std::vector<Switch>& switches, double t) {
    if (switches.empty()) return Camera::front;
    const double th = t + 0.000001;
    Camera cam = switches.front().cam;
    for (const Switch& s : switches)
        if (s.t <= th) cam = s.cam;
    return cam;
}
