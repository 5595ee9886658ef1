#pragma once

#include "resources/form_field.h"
#include "resources/theme.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <any>
#include <functional>
#include <optional>

class FieldFrame;
class FieldMessage;
class QComboBox;
class QLabel;
class QPixmap;

struct DropdownOptions {
    QString caption; // label; empty: none
    QString message; // shown by validate() while nothing is chosen; empty: always valid
    int radius = Theme::fieldRadius;
};

// An outlined form drop-down with the caption as label. It shows a list of records by their
// texts; the chosen value is matched against the entries with an equality predicate (records
// that compare by id select their entry even when they are another copy), and a value that is
// in no entry shows no selection. validate() gives the message while nothing is chosen.
//
//     menu->setEntries<Company>(companies, [](const Company& c) { return *c.comercialName; });
//     menu->setChosen<Company>(stored);
//     std::optional<Company> company = menu->chosen<Company>();
class DropdownMenu : public QWidget, public FormField {
    Q_OBJECT
public:
    explicit DropdownMenu(const DropdownOptions& options = {}, QWidget* parent = nullptr);
    ~DropdownMenu() override;

    template <class T>
    void setEntries(const QList<T>& entries, const std::function<QString(const T&)>& label) {
        QStringList labels;
        labels.reserve(entries.size());
        for (const T& entry : entries)
            labels.append(label(entry));
        entries_ = entries;
        setLabels(labels);
    }

    // Chooses the first entry equal to the value; nothing, or a value in no entry, chooses none.
    template <class T>
    void setChosen(const std::optional<T>& value,
                   const std::function<bool(const T&, const T&)>& equals = std::equal_to<T>()) {
        setCurrentIndex(value ? indexOf(*value, equals) : -1);
    }

    template <class T>
    std::optional<T> chosen() const {
        const auto* list = std::any_cast<QList<T>>(&entries_);
        const int index = currentIndex();
        if (!list || index < 0 || index >= list->size())
            return std::nullopt;
        return list->at(index);
    }

    // Runs with the entry the user chooses.
    template <class T>
    void setOnChanged(std::function<void(const T&)> action) {
        if (!action) {
            setOnIndexChosen({});
            return;
        }
        setOnIndexChosen([this, action](int) {
            if (const std::optional<T> value = chosen<T>())
                action(*value);
        });
    }

    // The texts of the entries; replacing them clears the choice.
    void setLabels(const QStringList& labels);
    QStringList labels() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QString currentText() const;
    QString caption() const { return caption_; }
    QComboBox* comboBox() const { return combo_; }
    void setOnIndexChosen(std::function<void(int)> action) { onIndexChosen_ = std::move(action); }

    std::optional<QString> validate() override;
    void clearValidation() override;
    std::optional<QString> errorText() const override { return error_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class T>
    int indexOf(const T& value, const std::function<bool(const T&, const T&)>& equals) const {
        const auto* list = std::any_cast<QList<T>>(&entries_);
        if (!list)
            return -1;
        for (qsizetype i = 0; i < list->size(); ++i) {
            if (equals(list->at(i), value))
                return static_cast<int>(i);
        }
        return -1;
    }
    void setUpCombo();
    void userChose(int index);
    void showError(const std::optional<QString>& error);
    void refreshDecoration();
    static QPixmap arrowPicture();

    FieldFrame* frame_;
    QComboBox* combo_;
    QLabel* arrow_;
    FieldMessage* errorLabel_;
    QString caption_;
    QString message_;
    std::any entries_;
    std::function<void(int)> onIndexChosen_;
    std::optional<QString> error_;
};
