#pragma once

#include <QWidget>

class QLabel;

// A row of a picture (":/assets/images/<name>.png", 32 wide, tinted grey) and a text; without a
// text only the picture shows.
class IconText : public QWidget {
    Q_OBJECT
public:
    IconText(const QString& name, const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

private:
    QLabel* icon_;
    QLabel* text_;
};
