#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Gives a top-level window the keyboard. A desktop's window manager hands it the focus when asked;
// a bare X server (a kiosk without a window manager) gives it to no window until someone clicks,
// so an NFC reader that types like a keyboard would type into nothing. The window is therefore
// raised and activated now, and asked for the focus again once the platform has mapped and
// exposed it, which is when the X server accepts the request.
//
//     window.show();
//     WindowActivation::activate(&window);
//
// The focus then goes to the window's focus widget, so whoever calls this makes sure that widget
// is the field that should take the typing.
class WindowActivation : public QObject {
    Q_OBJECT
public:
    // Activates the widget's top-level window; call it once the window is shown.
    static void activate(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowActivation(QWindow* window);
    void activateOnceExposed();

    QPointer<QWindow> window_;
};
