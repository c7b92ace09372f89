#pragma once
#include <QString>
#include <array>

// The vehicles a user can say they drive: the id stored as "car" and the name the welcome's
// captions use, in the order the picker offers them.
class Vehicles {
public:
    struct Vehicle {
        QString id;
        QString name;
    };
    static const std::array<Vehicle, 5>& all();
    // The name for a stored id; "Cybertruck" for an id not in the table.
    static QString name(const QString& id);
};
