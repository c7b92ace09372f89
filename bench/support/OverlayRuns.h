#pragma once

// Plays a generated minute of six 1448 x 938 cameras in the window, its wall shown with the
// front camera big, with every live overlay on (self-driving path, turn chevrons, the card with
// its compass point and braking bars, the compass) and, in turns with it, the same
// pictures without driving data (nothing to draw but the still no-data panel); prints each run's
// CPU, late and dropped pictures and the overlays' drawings, and the cost of the overlays. The
// window's settings and support folders must already be private (privateWindowEnvironment).
// Answers 0, or 1 when the footage or a run failed.
int overlayRuns();
