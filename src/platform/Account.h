#pragma once
#include <QString>

// The user account the program runs as.
class Account {
public:
    // The login name (the account database's, else $USER); empty when neither is known.
    static QString loginName();
    // The full name: the first comma-separated part of the account's comment (GECOS) field, or
    // empty when the account has none.
    static QString fullName();
    // The full name a GECOS field holds.
    static QString fullNameIn(const QString& gecos);
};
