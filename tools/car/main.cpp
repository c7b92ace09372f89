// Writes the car's pictures from its one description: `zt-car top FILE` writes the compass's
// top outline (resources/public/intro/cybertruck-top.json), `zt-car model FILE` the welcome's
// 3D model (resources/public/intro/cybertruck.glb).
#include "CarModel.h"
#include "CarShape.h"
#include "TopOutline.h"

#include "platform/CheckedFile.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool top = args.size() == 3 && args[1] == QStringLiteral("top");
    const bool model = args.size() == 3 && args[1] == QStringLiteral("model");
    if (!top && !model) {
        std::fprintf(stderr, "usage: zt-car top FILE | zt-car model FILE\n");
        return 2;
    }
    const CarShape car = CarShape::cybertruck();
    QString error;
    if (!CheckedFile::write(args[2], top ? TopOutline::json(car) : CarModel::glb(car), &error)) {
        std::fprintf(stderr, "zt-car: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
