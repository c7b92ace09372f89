#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class Btn;

// One pop-up button bound to one user-defaults string key. The owner places btn() in its
// layout and keeps the row alive while the button is shown: the button reaches the row only
// weakly, and its clicks do nothing once the row is gone.
class SelectRow : public QObject {
    Q_OBJECT
public:
    struct Option {
        QString value;  // what is stored
        QString title;  // what is shown
    };

    // `options` must not be empty. The button shows the title of the stored value, or of
    // `fallback` while the key is unset, or the first option's when neither matches.
    SelectRow(QString key, std::vector<Option> options, const QString& fallback, QObject* parent = nullptr);
    ~SelectRow() override;

    // Called after a choice has been stored and the button retitled.
    std::function<void()> onChange;

    Btn* btn() const { return btn_; }
    const QString& key() const { return key_; }
    const std::vector<Option>& options() const { return options_; }

private:
    void open();
    void choose(const Option& option);

    QString key_;
    std::vector<Option> options_;
    QPointer<Btn> btn_;  // owned until the owner gives it a parent
};
