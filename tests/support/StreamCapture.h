#pragma once
#include <QString>
#include <cstdio>
#include <functional>

// What `fn` writes to `stream` (stdout or stderr) while it runs, caught at the stream's file
// descriptor, so writes that bypass the C stream are caught too.
QString captured(FILE* stream, const std::function<void()>& fn);
