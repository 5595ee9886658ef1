#include "screens/main/custom_alert_dialog.h"

#include "resources/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* makeText(const QString& text, int pixelSize, QFont::Weight weight, const QString& name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::text);
    label->setPalette(palette);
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
QPushButton* makeButton(const QString& caption, const QString& name, const QString& style) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAccessibleName(caption);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(Theme::alertButtonHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(style);
    return button;
}

QPushButton* makeOutlinedButton(const QString& caption, const QString& name) {
    return makeButton(caption, name,
                      QStringLiteral("QPushButton { background: transparent; color: %1;"
                                     " border: 1px solid %2; border-radius: %3px;"
                                     " font-size: %4px; font-weight: 600; }"
                                     "QPushButton:pressed { background: %5; }")
                          .arg(Theme::greyDark.name(), Theme::grey.name())
                          .arg(Theme::borderButtonRadius)
                          .arg(Theme::buttonFontSize)
                          .arg(Theme::inkPressed.name(QColor::HexArgb)));
}

// Disabled for a moment after each press, so a double tap runs the action once.
QPushButton* makeDebouncedGreenButton(const QString& caption, const QString& name,
                                      std::function<void()> action) {
    auto* button = makeButton(caption, name,
                              QStringLiteral("QPushButton { background: %1; color: %2;"
                                             " border: none; border-radius: %3px;"
                                             " font-size: %4px; font-weight: 600; }"
                                             "QPushButton:pressed { background: %5; }")
                                  .arg(Theme::confirm.name(), Theme::white.name())
                                  .arg(Theme::borderButtonRadius)
                                  .arg(Theme::buttonFontSize)
                                  .arg(Theme::confirm.darker(115).name()));
    auto* reenable = new QTimer(button);
    reenable->setSingleShot(true);
    reenable->setInterval(Theme::debounceMs);
    QObject::connect(reenable, &QTimer::timeout, button, [button] { button->setEnabled(true); });
    QObject::connect(button, &QPushButton::clicked, button, [button, reenable, action] {
        button->setEnabled(false);
        reenable->start();
        action();
    });
    return button;
}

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
    if (singleButton) {
        auto* accept =
            makeOutlinedButton(QStringLiteral("ACEPTAR"), QStringLiteral("acceptButton"));
        connect(accept, &QPushButton::clicked, this, [this] { finishWith(cancelResult()); });
        layout->addWidget(accept);
        return row;
    }
    auto* cancel = makeOutlinedButton(QStringLiteral("CANCELAR"), QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { finishWith(cancelResult()); });
    const QString caption =
        confirmCaption.isEmpty() ? QStringLiteral("REINTENTAR") : confirmCaption;
    auto* confirm = makeDebouncedGreenButton(caption, QStringLiteral("confirmButton"),
                                             [this] { finishWith(successResult()); });
    layout->addWidget(cancel);
    layout->addWidget(confirm);
    return row;
}
