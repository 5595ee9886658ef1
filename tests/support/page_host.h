#pragma once

#include "amber_window.h"

#include <QVBoxLayout>
#include <algorithm>

// The main screen's frame, as far as a hosted page can tell: an amber window with the white
// content area 110 from the left and 50 from the top. Pages go into `content`.
class PageHost : public AmberWindow {
public:
    PageHost() : content(new QWidget(this)) {
        content->setAutoFillBackground(true);
        QPalette white = content->palette();
        white.setColor(QPalette::Window, Theme::white);
        content->setPalette(white);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    QWidget* content;

protected:
    // Placed by hand, as the main screen does, so the window may be smaller than the page.
    void resizeEvent(QResizeEvent* event) override {
        AmberWindow::resizeEvent(event);
        content->setGeometry(110, 50, std::max(0, width() - 110), std::max(0, height() - 50));
    }
};
