#pragma once
#include <QString>

// The application's folders. Nothing here creates a folder.
class Paths {
public:
    static QString home();
    // ZENTREL_SUPPORT when set and not empty, else ~/.local/share/Zentrel. Looked up on every call.
    static QString support();
    // The default export folder: the XDG videos folder + "/Zentrel".
    static QString defaultExport();
    // The system's temporary folder.
    static QString temp();
    // The user's own temporary folder, for the developer tours' reports: "Zentrel" in
    // $XDG_RUNTIME_DIR when that is an absolute path, else the user's cache folder's
    // "Zentrel/tmp". Never the shared temporary folder.
    static QString userTemp();
};
