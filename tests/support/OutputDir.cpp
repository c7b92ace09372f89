/*
 * Makes the test-output folder if it is missing and answers its path.
 */
#include "support/OutputDir.h"

#include <QDir>

QString testOutputDir() {
    const QString dir = QStringLiteral(ZT_TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    return dir;
}
