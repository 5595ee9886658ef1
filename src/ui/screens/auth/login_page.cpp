/*
 * Builds the user and password form and gives its contents to the caller through user() and
 * password(). Both fields are registered with form_, so one validate() call covers them. The
 * password field is created first because the user field needs its editor as the next focus
 * target; the layout and the tab order then put the user field first.
 */
#include "screens/auth/login_page.h"

#include "resources/custom_widgets.h"
#include "resources/password_text_field.h"
#include "resources/text_field.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kMaxUserLength = 200;
constexpr int kSubtitleSize = 16;
constexpr int kFieldGap = 16;
constexpr int kFieldSpacing = 8;

// No value means the text is accepted; otherwise the result is the message to show. Only truly
// empty text is refused: a single space passes.
std::optional<QString> requireText(const QString& text, const QString& message) {
    if (text.isEmpty())
        return message;
    return std::nullopt;
}

QLabel* subtitle(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("subtitleLabel"));
    label->setAccessibleName(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(kSubtitleSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::greyDark);
    label->setPalette(palette);
    return label;
}

} // namespace

LoginPage::LoginPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loginPage"));

    PasswordFieldOptions password;
    password.caption = QStringLiteral("Contraseña");
    password.obscured = pwdVisible_;
    // Writes the field's state back, so pwdVisible() keeps matching what is on screen after each
    // toggle.
    password.onToggle = [this](bool obscured) { pwdVisible_ = obscured; };
    password.validator = [](const QString& text) {
        return requireText(text, QStringLiteral("Digite su contraseña"));
    };
    passwordField_ = CustomWidgets::getPasswordTextField(this, password);
    passwordField_->setObjectName(QStringLiteral("passwordField"));

    TextFieldOptions user;
    user.caption = QStringLiteral("Usuario");
    user.leadingIcon = QStringLiteral("ic_user");
    user.maxLength = kMaxUserLength;
    user.message = QStringLiteral("Digite su usuario");
    user.nextFocus = passwordField_->editor();
    userField_ = CustomWidgets::getTextField(this, user);
    userField_->setObjectName(QStringLiteral("userField"));

    form_.add(userField_);
    form_.add(passwordField_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kFieldSpacing);
    column->addWidget(subtitle(this, QStringLiteral("Ingrese sus datos")));
    // The layout already leaves 8 between widgets, so adding 16 - 8 = 8 brings this gap to 16.
    column->addSpacing(kFieldGap - kFieldSpacing);
    column->addWidget(userField_);
    column->addWidget(passwordField_);
    // Qt's default tab order follows creation order, which would reach the password first.
    setTabOrder(userField_->editor(), passwordField_->editor());
}

QString LoginPage::user() const {
    return userField_->text();
}

QString LoginPage::password() const {
    return passwordField_->text();
}

bool LoginPage::validate() {
    return form_.validate();
}

void LoginPage::clearFields() {
    userField_->clear();
    passwordField_->clear();
}

// Leaves the user name in place, unlike clearFields().
void LoginPage::clearPassword() {
    passwordField_->clear();
}

void LoginPage::focusUser() {
    userField_->setFocus(Qt::OtherFocusReason);
}
