// Writes the car's pictures from its one description: `zt-car top FILE` writes the compass's
// top outline (resources/public/intro/cybertruck-top.json).
#include "CarShape.h"
#include "TopOutline.h"

#include "platform/CheckedFile.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || args[1] != QStringLiteral("top")) {
        std::fprintf(stderr, "usage: zt-car top FILE\n");
        return 2;
    }
    QString error;
    if (!CheckedFile::write(args[2], TopOutline::json(CarShape::cybertruck()), &error)) {
        std::fprintf(stderr, "zt-car: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
