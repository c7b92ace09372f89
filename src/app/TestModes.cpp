#include "app/TestModes.h"

#include "core/Telemetry.h"
#include "platform/Text.h"

#include <QJsonArray>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// The values that follow the first `flag` when at least `count` of them are there.
std::optional<QStringList> valuesAfter(const QStringList& args, const QString& flag, int count) {
    const qsizetype i = args.indexOf(flag);
    if (i < 0 || i + count >= args.size()) return std::nullopt;
    return args.mid(i + 1, count);
}

void printLine(const QStringList& items) {
    std::fputs(items.join(u' ').toUtf8().append('\n').constData(), stdout);
}

// Integers in decimal, reals in their shortest exact form with a digit after the point.
// JSON keeps no difference between 12 and 12.0, so the column says which a value is.
QString valueText(const QString& column, const QJsonValue& value) {
    static const QStringList integers{"frame", "gear", "autopilot", "brake", "left", "right"};
    if (integers.contains(column)) return QString::number(value.toInteger());
    return Text::real(value.toDouble());
}

}  // namespace

bool TestModes::telemetry(const QStringList& args) {
    const auto values = valuesAfter(args, QStringLiteral("--telemetry"), 1);
    if (!values) return false;
    const auto data = Telemetry::read(values->first());
    if (!data) {
        printLine({QStringLiteral("not readable")});
    } else {
        printLine({QStringLiteral("frames"), QString::number(data->frames),
                   QStringLiteral("records"), QString::number(data->samples.size())});
        const QJsonObject table = Telemetry::json(data->frames, data->samples);
        const QJsonArray cols = table["cols"].toArray();
        const QJsonArray rows = table["rows"].toArray();
        for (qsizetype r = 0; r < std::min<qsizetype>(3, rows.size()); ++r) {
            const QJsonArray row = rows[r].toArray();
            QStringList items;
            for (qsizetype c = 0; c < row.size(); ++c)
                items << valueText(cols[c].toString(), row[c]);
            printLine({u'[' + items.join(QStringLiteral(", ")) + u']'});
        }
    }
    std::fflush(stdout);
    return true;
}
