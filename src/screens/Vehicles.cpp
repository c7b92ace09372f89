/*
 * Keeps the vehicle table and looks names up in it by exact id.
 */
#include "screens/Vehicles.h"

const std::array<Vehicles::Vehicle, 5>& Vehicles::all() {
    static const std::array<Vehicle, 5> table = {{
        {QStringLiteral("cybertruck"), QStringLiteral("Cybertruck")},
        {QStringLiteral("model3"), QStringLiteral("Model 3")},
        {QStringLiteral("modely"), QStringLiteral("Model Y")},
        {QStringLiteral("models"), QStringLiteral("Model S")},
        {QStringLiteral("modelx"), QStringLiteral("Model X")},
    }};
    return table;
}

QString Vehicles::name(const QString& id) {
    for (const Vehicle& v : all())
        if (v.id == id) return v.name;
    // The first entry is the fallback, so reordering the table can change the name given for
    // unknown ids.
    return all().front().name;
}
