#pragma once
#include <QString>

// The build folder's test-output directory (created on first use), where tests write the
// PNGs and reports a person looks at.
QString testOutputDir();
