#pragma once

#include "screens/main/page_callbacks.h"

#include <QWidget>

// A menu page whose feature is not in the terminal yet: its name, and "REGRESAR" back to the
// pump monitor, so the attendant is never stranded on it.
class MenuPlaceholderPage : public QWidget {
    Q_OBJECT
public:
    MenuPlaceholderPage(const QString& title, PageCallbacks callbacks, QWidget* parent = nullptr);

private:
    PageCallbacks callbacks_;
};
