#pragma once

#include "model/response/base_response.h"

#include "resources/theme.h"

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QTimer;

// A notification bar over the top of a window: an icon, a title and a message. It hides itself
// after its time, a tap dismisses it, and a new toast in the same window replaces it.
class Toast : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Error, Success };

    // Shows a toast over the top of context's window; nothing when there is no context.
    static Toast* display(QWidget* context, Kind kind, const QString& message, int durationMs);

    Kind kind() const { return kind_; }
    QString title() const;
    QString message() const;
    int durationMs() const;

public slots:
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Toast(QWidget* window, Kind kind, const QString& message, int durationMs);
    QWidget* buildIcon() const;
    void place();

    Kind kind_;
    QLabel* title_;
    QLabel* message_;
    QTimer* timer_;
};

// What a failed call shows: the server's own words when it sent any, otherwise the generic
// message.
inline const QString kGenericErrorText =
    QStringLiteral("Se ha producido un error, Por favor intente de nuevo!");
QString refusalText(const std::optional<QString>& msg);
// What a one-shot call that did not succeed shows: the generic message when nothing (or no
// envelope) came back, the server's words for any other status. True when it showed a toast,
// false for a success (nothing shown).
bool showFailureToast(QWidget* context, const std::optional<BaseResponse>& reply);

// Error toast: title "Error", red, shown 3 seconds.
Toast* showErrorToast(QWidget* context, const QString& message,
                      int durationMs = Theme::errorToastMs);
// Success toast: title "Éxito", green, shown 2 seconds.
Toast* showSuccessToast(QWidget* context, const QString& message,
                        int durationMs = Theme::successToastMs);
