/*
 * Asks for the server address in a single validated field under a centred title and subtitle. The
 * field is registered with form_, so validate() runs checkAddress() through it, while address()
 * hands out the text without checking it. Callers therefore need a successful validate() before
 * relying on the address.
 */
#include "screens/auth/server_page.h"

#include "resources/custom_widgets.h"
#include "resources/text_field.h"
#include "resources/utils.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kMaxAddressLength = 300;
constexpr int kTitleSize = 24;
constexpr int kSubtitleSize = 16;
constexpr int kFieldGap = 16;
// Shared by the field's message option and checkAddress(), so both report the same wording.
const QString kInvalidAddress = QStringLiteral("Digite una dirección de servidor válida");

// Empty and malformed input give the same message. The empty test comes first, so
// Utils::isValidUrl() is not called with empty text. No value means the address is accepted.
std::optional<QString> checkAddress(const QString& text) {
    if (text.isEmpty() || !Utils::isValidUrl(text))
        return kInvalidAddress;
    return std::nullopt;
}

QLabel* pageText(QWidget* parent, const QString& text, int pixelSize, QFont::Weight weight,
                 const QColor& colour) {
    QLabel* label = CustomWidgets::getText(parent, text, pixelSize, weight, colour);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

ServerPage::ServerPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("serverPage"));
    TextFieldOptions options;
    options.caption = QStringLiteral("Dirección servidor");
    options.leadingIcon = QStringLiteral("ic_globe");
    options.maxLength = kMaxAddressLength;
    options.keyboard = KeyboardKind::text;
    options.message = kInvalidAddress;
    options.validator = checkAddress;
    serverField_ = CustomWidgets::getTextField(this, options);
    serverField_->setObjectName(QStringLiteral("serverField"));
    form_.add(serverField_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QLabel* title =
        pageText(this, QStringLiteral("Bienvenido"), kTitleSize, QFont::Bold, Theme::text);
    title->setObjectName(QStringLiteral("titleLabel"));
    column->addWidget(title);
    QLabel* subtitle = pageText(this, QStringLiteral("Ingrese la información del servidor"),
                                kSubtitleSize, QFont::Normal, Theme::greyDark);
    subtitle->setObjectName(QStringLiteral("subtitleLabel"));
    column->addWidget(subtitle);
    // Comes on top of the layout's own spacing of 4, so the field sits 20 below the subtitle,
    // while title and subtitle are 4 apart.
    column->addSpacing(kFieldGap);
    column->addWidget(serverField_);
}

QString ServerPage::address() const {
    return serverField_->text();
}

bool ServerPage::validate() {
    return form_.validate();
}

void ServerPage::clear() {
    serverField_->clear();
}

void ServerPage::focusField() {
    serverField_->setFocus(Qt::OtherFocusReason);
}
