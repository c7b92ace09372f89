#pragma once
#include <QString>

// An error as the user and the logs see it: a domain, a code and a message.
struct ErrorValue {
    QString domain;
    int code = 0;
    QString message;

    // "domain code message", as the export's log line and the export test mode print it.
    QString text() const { return domain + u' ' + QString::number(code) + u' ' + message; }
    bool operator==(const ErrorValue&) const = default;
};
