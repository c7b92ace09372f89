#pragma once

// Tells a developer build from a release build.
class Build {
public:
    // True when built with ZENTREL_DEV_BUILD (the ".test" bundle); fixed for the whole run.
    static const bool dev;
};
