#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

// The user's settings: one typed JSON file, read on every use by callers and written
// atomically on every change. Strings, bools, numbers, lists and dictionaries keep their JSON
// type; binary data is kept apart as {"$data": base64}. Thread-safe.
class Defaults {
public:
    // The application's store: ~/.config/Zentrel/defaults.json (the Qt config location).
    static Defaults& standard();

    explicit Defaults(QString path);

    bool has(const QString& key) const;
    QJsonValue value(const QString& key) const;  // Undefined when unset

    // Each typed getter answers nullopt when the key is unset or holds another type.
    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<QStringList> stringList(const QString& key) const;
    std::optional<QJsonObject> dictionary(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;

    // The stored string, or `fallback` when unset or not a string.
    QString string(const QString& key, const QString& fallback) const;

    void set(const QString& key, const QJsonValue& value);
    void setData(const QString& key, const QByteArray& bytes);
    void remove(const QString& key);
    void clear();

    QString path() const { return path_; }

private:
    void loadLocked() const;
    void saveLocked() const;

    QString path_;
    mutable std::mutex mutex_;       // guards everything below
    mutable bool loaded_ = false;
    mutable QJsonObject values_;
};
