#pragma once
#include <QTemporaryDir>
#include <vector>

// Points the window's settings and support folders into `home` and clears the variables that
// would open the user's folder or slow the start, before the application object exists.
void privateWindowEnvironment(const QTemporaryDir& home);
// The median of the figures, 0 for none.
double median(std::vector<double> figures);
