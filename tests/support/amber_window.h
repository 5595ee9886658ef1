#pragma once

#include "resources/theme.h"

#include <QPalette>
#include <QWidget>

// A stand-in for a screen: the full-window amber background dialogs and toasts open over.
class AmberWindow : public QWidget {
public:
    AmberWindow() {
        setAutoFillBackground(true);
        QPalette amber = palette();
        amber.setColor(QPalette::Window, Theme::brand);
        setPalette(amber);
        resize(1366, 768);
    }
};
