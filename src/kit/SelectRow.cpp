/*
 * Ties a button to a stored string: a click opens a PopMenu of the options, and a pick stores the
 * value, retitles the button and calls onChange.
 */
#include "kit/SelectRow.h"

#include "kit/Btn.h"
#include "kit/PopMenu.h"
#include "platform/Defaults.h"

#include <QtGlobal>

SelectRow::SelectRow(QString key, std::vector<Option> options, const QString& fallback, QObject* parent)
    : QObject(parent), key_(std::move(key)), options_(std::move(options)) {
    // qFatal ends the program, so front() below has an element.
    if (options_.empty()) qFatal("SelectRow for \"%s\" without options", qPrintable(key_));
    const QString current = Defaults::standard().string(key_, fallback);
    QString title = options_.front().title;
    for (const Option& option : options_)
        if (option.value == current) {
            title = option.title;
            break;
        }
    btn_ = new Btn(title, Btn::Style::normal);
    btn_->setChevrons(true);
    btn_->onClick = [row = QPointer<SelectRow>(this)] {
        if (row) row->open();
    };
}

SelectRow::~SelectRow() {
    // A button with a parent is deleted by that parent; one already gone reads as null here.
    if (btn_ && !btn_->parent()) delete btn_;
}

void SelectRow::open() {
    // Read without the fallback: while the key is unset no entry is checked, even if the button
    // shows the fallback's title.
    const std::optional<QString> stored = Defaults::standard().string(key_);
    std::vector<PopItem> items;
    for (const Option& option : options_) {
        const bool checked = stored && *stored == option.value;
        items.push_back({option.title, checked, false, false, [row = QPointer<SelectRow>(this), option] {
                             if (row) row->choose(option);
                         }});
    }
    PopMenu::show(std::move(items), btn_);
}

void SelectRow::choose(const Option& option) {
    Defaults::standard().set(key_, option.value);
    if (btn_) btn_->setTitle(option.title);
    if (onChange) onChange();
}
