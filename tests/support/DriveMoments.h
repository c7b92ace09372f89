#pragma once

// Moments of the generator's scripted drive (seed 1), in seconds from its start: where FSD
// first drives with the left signal lit, and with the right signal lit.
double leftSignal();
double rightSignal();
