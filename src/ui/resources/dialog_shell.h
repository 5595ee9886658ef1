#pragma once

#include <QDialog>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <optional>
#include <qcoro/qcorotask.h>

class QPainter;
class QTimer;
class QVariantAnimation;
class Spinner;

// The base of every dialog: a frameless layer over the parent window with the dialog's card
// centred on it.
//
// - The layer is opaque: it draws a picture of the window it covers, dimmed by the scrim, so it
//   looks the same with or without a compositor (a bare X server draws a translucent window's
//   backdrop black). The picture is taken again, a few times a second at most, while the window
//   below repaints (the pump monitor stays live behind a dialog).
// - Shown, the dialog takes the keyboard (see WindowActivation), also on a bare X server; closed,
//   it hands the keyboard back to the window it covered.
// - The card scales in from a tenth of its size (300 ms, fast-out-slow-in) and is opaque from
//   the start. After the first frame it is measured, and a white panel behind it takes its size
//   (the panel animates size changes over 400 ms).
// - Busy state: the panel shrinks to a white square a third as wide as the card with a spinner,
//   while the card fades out; afterwards the card is measured again and fades back in.
// - A click on the dialog releases the keyboard focus; when the dialog is closable by outside
//   tap, a click outside the card closes it with no result (also Escape, see below).
// - The result is a value the subclass chooses, or nothing when the dialog is closed otherwise.
//   closedWith() is emitted exactly once, so a coroutine can open the dialog with open() and
//   `co_await qCoro(dialog, &DialogShell::closedWith)`; awaitResult() does just that. A dialog
//   destroyed without closing emits nothing, so dialogs are closed, never deleted while open.
class DialogShell : public QDialog {
    Q_OBJECT
public:
    explicit DialogShell(QWidget* parent = nullptr);

    // Subclasses put their content (a layout) on the card. Its maximum size bounds the card;
    // with a horizontally expanding size policy the card takes all the width it may.
    QWidget* card() const { return card_; }

    void setClosableByOutsideTap(bool closable) { closableByOutsideTap_ = closable; }
    bool isClosableByOutsideTap() const { return closableByOutsideTap_; }
    // Escape closes with no result when this is set or the dialog is closable by outside tap
    // (a dialog that can be tapped away can also be keyed away). Never while busy.
    void setClosableByEscape(bool closable) { closableByEscape_ = closable; }
    bool isClosableByEscape() const { return closableByEscape_ || closableByOutsideTap_; }
    // How close the card may come to the window's edges.
    void setEdgeInsets(const QMargins& insets);
    QMargins edgeInsets() const { return edgeInsets_; }
    // Deletes the dialog (later) once it has closed and its result has been delivered.
    void setDeleteWhenClosed(bool on) { deleteWhenClosed_ = on; }

    bool isBusy() const { return busy_; }
    bool hasClosed() const { return closed_; }
    const std::optional<QVariant>& closeResult() const { return result_; }
    // The card's size as last measured (empty until the first frame).
    QSize measuredCardSize() const { return measuredCardSize_; }
    // Where the white panel behind the card is drawn right now.
    QRect panelGeometry() const;
    double cardScale() const;
    double cardOpacity() const;

    // The dialog's result once it closes: its value, or nothing when closed otherwise or gone.
    static QCoro::Task<std::optional<QVariant>> awaitResult(DialogShell* dialog);

public slots:
    void showBusy();
    void hideBusy();
    // Closes with a result.
    void finishWith(const QVariant& result);
    // Closes with no result.
    void dismiss();
    void done(int code) override;

signals:
    void closedWith(const std::optional<QVariant>& result);

protected:
    // Called once, right after the first frame: measures the card and sizes the panel.
    virtual void afterFirstLayout();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize cardSizeFor(const QRect& area) const;
    void placeCard();
    void measureCard();
    void animatePanelTo(const QSize& size);
    void placeSpinner();
    void fadeCard(double to);
    void releaseFocus();
    void coverParentWindow();
    void takeBackdrop();
    // The card's white rounded background, under its children.
    void paintCardBackground();
    // The dimmed window below, and the panel with its shadow.
    void paintBackground(QPainter& painter) const;

    static constexpr int kBackdropRefreshMs = 100;

    QWidget* card_;
    Spinner* spinner_;
    QVariantAnimation* scaleAnimation_;
    QVariantAnimation* fadeAnimation_;
    QVariantAnimation* panelAnimation_;
    QTimer* backdropRefresh_;
    QPixmap backdrop_;
    QMargins edgeInsets_;
    QSize measuredCardSize_;
    QSize panelSize_;
    std::optional<QVariant> result_;
    QPointer<QWidget> coveredWindow_;
    bool closableByOutsideTap_ = false;
    bool closableByEscape_ = false;
    bool deleteWhenClosed_ = false;
    bool busy_ = false;
    bool closed_ = false;
    bool entered_ = false;
    bool pressOutsideCard_ = false;
};
