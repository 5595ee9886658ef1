#include "screens/auth/auth_screen.h"

#include "bloc/auth_bloc.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/navigator.h"
#include "resources/progress_overlay.h"
#include "resources/repository.h"
#include "resources/text_field.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "resources/touch_scrolling.h"
#include "screens/auth/business_page.h"
#include "screens/auth/login_page.h"
#include "screens/auth/server_page.h"
#include "screens/main/main_screen.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The numbers must stay consecutive and in the order of the steps, because the back button goes to
// the current page minus one.
constexpr int kServerPage = 0;
constexpr int kLoginPage = 1;
constexpr int kBusinessPage = 2;

constexpr int kCardSize = 500;
constexpr int kCardPadding = 32;
constexpr int kCardInset = 6; // keeps the scroll bar clear of the rounded corners
constexpr int kLogoWidth = 150;
constexpr int kSectionGap = 24;
constexpr int kBackMargin = 16;
constexpr int kBackFontSize = 16;

// Without the picture the label stays empty but keeps its accessible name. Scaling by width keeps
// the proportions of the artwork.
QLabel* makeLogo(QWidget* parent) {
    auto* logo = new QLabel(parent);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setAccessibleName(QStringLiteral("Varko"));
    logo->setAlignment(Qt::AlignCenter);
    const QPixmap picture = CustomWidgets::picture(QStringLiteral("ic_logo_varko"));
    if (!picture.isNull())
        logo->setPixmap(picture.scaledToWidth(kLogoWidth, Qt::SmoothTransformation));
    return logo;
}

} // namespace

// The pointers are not owned here: the widgets and the bloc belong to their Qt parents. The client
// is kept because it is needed twice, for the bloc's repository and later for the main screen.
struct AuthScreen::Private {
    explicit Private(HttpClient httpClient) : client(std::move(httpClient)) {}

    HttpClient client;
    AuthBloc* bloc = nullptr;
    ServerPage* serverPage = nullptr;
    LoginPage* loginPage = nullptr;
    BusinessPage* businessPage = nullptr;
    QPushButton* mainButton = nullptr;
    QToolButton* backButton = nullptr;
    int page = kServerPage;
};

AuthScreen::AuthScreen(HttpClient client, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>(std::move(client))) {
    setObjectName(QStringLiteral("authScreen"));
    setAccessibleName(QStringLiteral("Inicio de sesión"));
    // A child widget paints its palette's Window colour only with this switched on; without it the
    // amber would not show.
    setAutoFillBackground(true);
    QPalette amber = palette();
    amber.setColor(QPalette::Window, Theme::brand);
    setPalette(amber);

    // The parameter was moved into the private data above, so from here on only d->client may be
    // used.
    d->bloc = new AuthBloc(Repository(ApiProvider(d->client)), this);
    buildCard();
    buildBackButton();
    // The one progress overlay of the screen and its pages; made last so it covers them all.
    new ProgressOverlay(this);
    // Must come after both build calls, since it uses the pages and buttons they create.
    showPage(kServerPage);
}

// Defined here because the unique_ptr needs the complete Private type to delete it.
AuthScreen::~AuthScreen() = default;

int AuthScreen::pageIndex() const {
    return d->page;
}

void AuthScreen::buildCard() {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("authCard"));
    card->setFixedSize(kCardSize, kCardSize);
    QPalette white = card->palette();
    white.setColor(QPalette::Window, Theme::white);
    card->setPalette(white);
    card->setStyleSheet(
        QStringLiteral("QFrame#authCard { background-color: %1; border-radius: %2px; }")
            .arg(CustomWidgets::cssColour(Theme::white))
            .arg(Theme::cardRadius));

    auto* scroll = new QScrollArea(card);
    scroll->setObjectName(QStringLiteral("authScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    TouchScrolling::enable(scroll);

    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("authContent"));
    d->serverPage = new ServerPage(content);
    d->loginPage = new LoginPage(content);
    d->businessPage = new BusinessPage(content);
    d->mainButton = CustomWidgets::getButton(content, QStringLiteral("CONTINUAR"),
                                             [this] { mainButtonPressed(); });
    d->mainButton->setObjectName(QStringLiteral("continueButton"));

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kCardPadding - kCardInset, kCardPadding - kCardInset,
                               kCardPadding - kCardInset, kCardPadding - kCardInset);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(makeLogo(content), 0, Qt::AlignHCenter);
    column->addSpacing(kSectionGap);
    column->addWidget(d->serverPage);
    column->addWidget(d->loginPage);
    column->addWidget(d->businessPage);
    column->addSpacing(kSectionGap);
    column->addWidget(d->mainButton);
    column->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // the card's white shows through

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(kCardInset, kCardInset, kCardInset, kCardInset);
    cardLayout->addWidget(scroll);

    auto* screenLayout = new QVBoxLayout(this);
    screenLayout->addWidget(card, 0, Qt::AlignCenter);
}

void AuthScreen::buildBackButton() {
    d->backButton = new QToolButton(this);
    d->backButton->setObjectName(QStringLiteral("backButton"));
    d->backButton->setText(QStringLiteral("ATRÁS"));
    d->backButton->setAccessibleName(d->backButton->text());
    d->backButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    d->backButton->setCursor(Qt::PointingHandCursor);
    const QPixmap arrow =
        CustomWidgets::tintedPicture(QStringLiteral("ic_back"), Theme::white, Theme::fieldIconSize);
    d->backButton->setIcon(QIcon(arrow));
    d->backButton->setIconSize(QSize(Theme::fieldIconSize, Theme::fieldIconSize));
    d->backButton->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; background: transparent; border: none;"
                       " border-radius: %2px; font-size: %3px; font-weight: 600; padding: 8px; }"
                       "QToolButton:hover { background-color: %4; }"
                       "QToolButton:pressed { background-color: %5; }"
                       "QToolButton:focus { border: 2px solid %1; }")
            .arg(CustomWidgets::cssColour(Theme::white))
            .arg(Theme::cardRadius)
            .arg(kBackFontSize)
            .arg(CustomWidgets::cssColour(Theme::inkHover),
                 CustomWidgets::cssColour(Theme::inkPressed)));
    // The button is visible only on pages 1 and 2, so the target is always 0 or 1.
    connect(d->backButton, &QToolButton::clicked, this, [this] { showPage(d->page - 1); });
    // No layout manages this button; it floats over the screen's corner and has to get its size
    // and position by hand.
    d->backButton->adjustSize();
    d->backButton->move(kBackMargin, kBackMargin);
}

// Moves to a page without checking whether its data is ready: the caller fills the business page
// first, as login() does. The main button's accessible name is changed along with its text, since
// a name set once would otherwise keep being read out.
void AuthScreen::showPage(int index) {
    d->page = index;
    d->serverPage->setVisible(index == kServerPage);
    d->loginPage->setVisible(index == kLoginPage);
    d->businessPage->setVisible(index == kBusinessPage);
    const QString caption =
        index == kBusinessPage ? QStringLiteral("FINALIZAR") : QStringLiteral("CONTINUAR");
    d->mainButton->setText(caption);
    d->mainButton->setAccessibleName(caption);
    d->backButton->setVisible(index == kLoginPage || index == kBusinessPage);
    d->backButton->raise();
    switch (index) {
    case kServerPage:
        d->serverPage->focusField();
        break;
    case kLoginPage:
        d->loginPage->focusUser();
        break;
    case kBusinessPage:
        d->businessPage->pageShown();
        break;
    default:
        break;
    }
}

// The tasks returned by checkServer() and login() are dropped on purpose-free terms: a QCoro task
// starts at once and keeps running from the event loop after its handle is gone.
void AuthScreen::mainButtonPressed() {
    switch (d->page) {
    case kServerPage:
        checkServer();
        break;
    case kLoginPage:
        login();
        break;
    case kBusinessPage:
        finish();
        break;
    default:
        break;
    }
}

// Asks the window, not just this screen, so a focused widget anywhere in it loses the keyboard
// before the step validates.
void AuthScreen::leaveFields() {
    if (QWidget* focused = window()->focusWidget())
        focused->clearFocus();
}

QCoro::Task<> AuthScreen::checkServer() {
    leaveFields();
    if (!d->serverPage->validate())
        co_return;
    // The screen can be destroyed while the reply is awaited. After the co_await neither this nor
    // d may be touched until the guard has been checked; login() follows the same pattern.
    QPointer<AuthScreen> self(this);
    showProgress(this);
    const std::optional<BaseResponse> reply =
        co_await d->bloc->validateServer(d->serverPage->address().trimmed());
    if (!self)
        co_return;
    // Runs ahead of the success test so that the progress display ends on both outcomes.
    hideProgress(this);
    if (reply && reply->isSuccess()) {
        d->serverPage->clear();
        showPage(kLoginPage);
        co_return;
    }
    // A server that did not answer as expected must not stay bound to the terminal.
    d->bloc->setServerUrl();
    showErrorToast(this, reply ? refusalText(reply->msg) : kGenericErrorText);
}

// Signs the user in and prepares the last page. A missing reply and a refused one are handled
// alike, apart from the text shown, and both leave the login page open with the user name
// untouched and the password cleared.
QCoro::Task<> AuthScreen::login() {
    leaveFields();
    if (!d->loginPage->validate())
        co_return;
    QPointer<AuthScreen> self(this);
    showProgress(this);
    const std::optional<LoginResponse> reply = co_await d->bloc->validateUser(
        d->loginPage->user().trimmed(), d->loginPage->password().trimmed());
    if (!self)
        co_return;
    hideProgress(this);
    if (!reply || !reply->base.isSuccess()) {
        d->loginPage->clearPassword();
        showErrorToast(this, reply ? refusalText(reply->base.msg) : kGenericErrorText);
        co_return;
    }
    d->loginPage->clearFields();
    // The lists go in before showPage(), which calls the page's pageShown(). A reply without
    // operation centers passes an empty list.
    d->businessPage->setLists(AuthBloc::getBusinessGroups(reply->businessGroup),
                              AuthBloc::getCompanies(reply->companies),
                              reply->operationCenter.value_or(QList<OperationCenter>()));
    d->bloc->setUser(reply->user);
    showPage(kBusinessPage);
}

// Runs straight through without waiting for a reply, so it needs no guard or progress display of
// its own.
void AuthScreen::finish() {
    leaveFields();
    if (!d->businessPage->validate())
        return;
    const BusinessPage::SelectedBusiness chosen = d->businessPage->selected();
    // The dereferences of company and operationCenter below rely on this check; with one choice
    // absent nothing is stored and the page stays.
    if (!chosen.businessGroup || !chosen.company || !chosen.operationCenter)
        return;
    // Without a pump-feed address the main screen starts without a live feed rather than
    // keeping an address from an earlier sign-in.
    const QString socketUrl = chosen.company->urlSocketPumpsListener.value_or(QString());
    d->bloc->setBusinessGroup(chosen.businessGroup);
    d->bloc->setCompany(chosen.company);
    d->bloc->setOperationCenter(chosen.operationCenter);
    d->bloc->setSocketUrl(socketUrl);
    // Marked last: a start-up that finds a logged-in user must also find the station.
    d->bloc->setUserLogged();
    openMainScreen(socketUrl, *chosen.operationCenter);
}

// Pushing the main screen may end this one's life, so the signal is sent only if the guard still
// holds. Without a navigator above the screen nothing is pushed, and finished() alone reports the
// result. Both references point to data held by finish(), not by the screen, so they remain valid
// after the push.
void AuthScreen::openMainScreen(const QString& socketUrl, const OperationCenter& station) {
    QPointer<AuthScreen> self(this);
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new MainScreen(d->client, socketUrl, station));
    if (self)
        emit finished(socketUrl, station);
}
