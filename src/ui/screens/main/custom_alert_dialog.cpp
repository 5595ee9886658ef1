#include "screens/main/custom_alert_dialog.h"

#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/theme.h"
#include "resources/touch_scrolling.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* makeText(const QString& text, int pixelSize, QFont::Weight weight, const QString& name) {
    QLabel* label = CustomWidgets::getText(nullptr, text, pixelSize, weight, Theme::text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The message scrolls when it does not fit the card's height, instead of being cut off. It
// reports the height its text needs for a width, so short messages get a snug card.
class MessageArea : public QScrollArea {
public:
    explicit MessageArea(QLabel* message) {
        setObjectName(QStringLiteral("alertMessageArea"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setWidget(message);
        viewport()->setAutoFillBackground(false);
        message->setAutoFillBackground(false);
        TouchScrolling::enable(this);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return widget()->heightForWidth(width); }
    QSize sizeHint() const override {
        const int width = widget()->sizeHint().width();
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override {
        return {verticalScrollBar()->sizeHint().width() * 2, widget()->fontMetrics().lineSpacing()};
    }
};

// Plain stand-ins for the shared outlined and debounced buttons.

} // namespace

CustomAlertDialog::CustomAlertDialog(const QString& title, const QString& message,
                                     const QString& confirmCaption, bool singleButton,
                                     QWidget* parent)
    : DialogShell(parent) {
    setObjectName(QStringLiteral("customAlertDialog"));
    setAccessibleName(title);
    setAccessibleDescription(message);
    card()->setMaximumSize(Theme::alertMaxWidth, Theme::alertMaxHeight);
    card()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* layout = new QVBoxLayout(card());
    const int padding = Theme::dialogCardPadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(12);
    layout->addWidget(
        makeText(title, Theme::alertTitleFontSize, QFont::DemiBold, QStringLiteral("alertTitle")));
    // The stretch of 1 gives spare height to the message; title and buttons have none.
    layout->addWidget(new MessageArea(makeText(message, Theme::alertMessageFontSize, QFont::Light,
                                               QStringLiteral("alertMessage"))),
                      1);
    layout->addSpacing(12);
    layout->addWidget(buildButtons(confirmCaption, singleButton));
}

QWidget* CustomAlertDialog::buildButtons(const QString& confirmCaption, bool singleButton) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // The lone button reports the cancel result, so a caller testing for successResult() never
    // takes a mere acknowledgement for a confirmation.
    if (singleButton) {
        auto* accept = CustomWidgets::getBorderButton(row, QStringLiteral("ACEPTAR"), {},
                                                      [this] { finishWith(cancelResult()); });
        accept->setObjectName(QStringLiteral("acceptButton"));
        layout->addWidget(accept);
        return row;
    }
    auto* cancel = CustomWidgets::getBorderButton(row, QStringLiteral("CANCELAR"), {},
                                                  [this] { finishWith(cancelResult()); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    const QString caption =
        confirmCaption.isEmpty() ? QStringLiteral("REINTENTAR") : confirmCaption;
    auto* confirm =
        CustomWidgets::getConfirmButton(row, caption, [this] { finishWith(successResult()); });
    confirm->setObjectName(QStringLiteral("confirmButton"));
    layout->addWidget(cancel);
    layout->addWidget(confirm);
    return row;
}
