#pragma once

#include <QWidget>

class Navigator;

// The terminal's window: title "Varko", and either the navigation history starting at the
// initial screen, or — when the installation has no usable API key — a message that says so.
class MyApp : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr);

    // Null while the configuration message is shown.
    Navigator* navigator() const { return navigator_; }

private:
    QWidget* buildConfigurationMessage(const QString& error);
    QWidget* buildInitialScreen(const QString& apiKey);

    Navigator* navigator_ = nullptr;
};
