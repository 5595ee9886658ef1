#pragma once

#include <QPointer>
#include <QWidget>

class Spinner;

// A modal progress display over a host widget (a whole screen and the pages inside it). While
// shown it covers the host with a dimmed layer and a spinner and swallows every mouse and
// keyboard event, so nothing under it can be used until it is hidden again.
class ProgressOverlay : public QWidget {
    Q_OBJECT
public:
    explicit ProgressOverlay(QWidget* host);

    // The overlay of the nearest host of context (context itself or an ancestor in its window).
    static ProgressOverlay* find(QWidget* context);

    void showOverlay();
    void hideOverlay();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Spinner* spinner_;
    QPointer<QWidget> focusBefore_;
};

// Shows the overlay of context's host; a context without one gets one on its window.
void showProgress(QWidget* context);
void hideProgress(QWidget* context);
