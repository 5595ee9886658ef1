#pragma once

#include <QWidget>

// The last row of a paged list: its content centred, with room above and below.
class FooterTile : public QWidget {
    Q_OBJECT
public:
    explicit FooterTile(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

private:
    QWidget* content_;
};
