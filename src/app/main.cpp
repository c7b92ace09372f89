#include "app/TestModes.h"

#include <QString>
#include <QStringList>

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);

    // The command-line test modes, checked in this order: --telemetry, --export-test,
    // --scan-test, --update-test. The first that runs ends the program.
    if (TestModes::telemetry(args)) return 0;
    if (TestModes::scan(args)) return 0;
    if (TestModes::update(args)) return 0;

    // No test mode: the application starts here.
    return 0;
}
