/*
 * Draws the terminal's main window and decides what its content area shows. Pages report through
 * callbacks, which store the new page number, menu page, attendant, pump, order items or feed
 * address and then call redraw(). From that state redraw() derives a page kind, shows either a
 * menu page or the sliding pair of monitor and second page, and refreshes the frame around it.
 * Going back to page 0 or menu page 0 first waits for the attendant's token to be cleared. Steps
 * that wait hold a QPointer to the screen, because it can be gone when they resume.
 */
#include "screens/main/main_screen.h"

#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/local_manager.h"
#include "resources/navigator.h"
#include "resources/preferences_manager.h"
#include "resources/progress_overlay.h"
#include "resources/slide_switch.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "screens/auth/auth_screen.h"
#include "screens/main/login_tag_dialog.h"
#include "screens/main/menu_page_factory.h"
#include "screens/main/second_page_factory.h"
#include "screens/main/settings_dialog.h"
#include "screens/pumps/pump_tile.h"
#include "screens/pumps/pumps_page.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <qcoro/qcorotimer.h>

namespace {

// The frame's own measures.
constexpr int kLogoWidth = 170;
constexpr int kContentLeft = 110; // the content card starts this far from the left edge
constexpr int kContentTop = 50;   // and this far below the top edge
constexpr int kContentCornerRadius = 60;
constexpr int kStorePictureSize = 40;
constexpr int kConfigPictureSize = 30;
constexpr int kMenuPictureSize = 62;
constexpr int kAttendantDotSize = 10;
constexpr int kDotSpacing = 6;
constexpr int kFrameMargin = 16;
constexpr int kGap = 10;
constexpr int kMenuBottomMargin = 16;
constexpr int kTopBarFontSize = 16;
constexpr int kMenuFontSize = 13;
constexpr int kSettingsFontSize = 13;
constexpr int kVersionFontSize = 12;
constexpr double kTranslucentAlpha = 0.55;
constexpr int kLogoTapsBeforeSignOut = 9;

// menuPage is the number that openMenuEntry() receives and getPage() switches on. The caption may
// hold a line break, which the button shows and the accessible name replaces.
struct MenuEntry {
    int menuPage;
    const char* objectName;
    const char* picture;
    const char* caption;
};

// updateFrame() pairs this table with the menu buttons by index, so there must be one button per
// entry, in this order. The numbers must also match the cases in getPage().
const MenuEntry kMenuEntries[] = {
    {1, "menuOpenShift", "abrir_turno", "ABRIR\nTURNO"},
    {2, "menuCloseShift", "cerrar_turno", "CERRAR\nTURNO"},
    {3, "menuDeposits", "depositos", "DEPÓSITOS"},
    {4, "menuDocuments", "facturas", "FACTURAS"},
};

QColor translucentWhite() {
    QColor colour = Theme::white;
    colour.setAlphaF(kTranslucentAlpha);
    return colour;
}

// Starts from the widget's current font, so the family and other traits are kept and only size and
// weight change.
QFont pixelFont(const QWidget* widget, int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font = widget->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Both roles are set because labels draw their text with WindowText and buttons with ButtonText.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

QLabel* makeLabel(QWidget* parent, const char* objectName, int pixels, QFont::Weight weight) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setFont(pixelFont(label, pixels, weight));
    setTextColour(label, Theme::white);
    return label;
}

// The label is always a square of the given size, whatever the picture's shape, so the frame's
// arithmetic can rely on it. The object name gets a suffix: "store" becomes "storePicture".
QLabel* makePicture(QWidget* parent, const char* name, int size) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Picture"));
    label->setFixedSize(size, size);
    label->setPixmap(CustomWidgets::picture(QString::fromLatin1(name))
                         .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return label;
}

// A short divider of three dashes between the side menu's entries.
QLabel* makeMenuDivider(QWidget* parent) {
    constexpr int kDash = 6;
    constexpr int kDashGap = 4;
    constexpr int kHeight = 12;
    // Three dashes and the two gaps between them: 3 * 6 + 2 * 4 = 26 pixels wide. The loop below
    // starts the dashes at x = 0, 10 and 20.
    QPixmap dashes(3 * kDash + 2 * kDashGap, kHeight);
    dashes.fill(Qt::transparent);
    QPainter painter(&dashes);
    painter.setPen(QPen(translucentWhite(), 2));
    for (int i = 0; i < 3; ++i) {
        const int x = i * (kDash + kDashGap);
        painter.drawLine(x, kHeight / 2, x + kDash, kHeight / 2);
    }
    // Painting has to end before the pixmap is handed to the label.
    painter.end();
    auto* divider = new QLabel(parent);
    divider->setObjectName(QStringLiteral("menuDivider"));
    divider->setAlignment(Qt::AlignCenter);
    divider->setPixmap(dashes);
    return divider;
}

// Leaves out the icon and the colours, which depend on the open page; paintMenuButton() sets them
// at the first updateFrame(). The accessible name puts the caption on one line, so "ABRIR\nTURNO"
// is read as "ABRIR TURNO".
QToolButton* makeMenuButton(QWidget* parent, const MenuEntry& entry) {
    auto* button = new QToolButton(parent);
    const QString caption = QString::fromUtf8(entry.caption);
    button->setObjectName(QString::fromLatin1(entry.objectName));
    button->setAccessibleName(QString(caption).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(kMenuPictureSize, kMenuPictureSize));
    button->setFixedWidth(kContentLeft);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(pixelFont(button, kMenuFontSize, QFont::Bold));
    return button;
}

// Draws a menu entry solid white when its page is open, translucent otherwise.
void paintMenuButton(QToolButton* button, const char* picture, bool current) {
    const QColor colour = current ? Theme::white : translucentWhite();
    button->setIcon(QIcon(
        CustomWidgets::tintedPicture(QString::fromLatin1(picture), colour, kMenuPictureSize)));
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none;"
                       " color: %1; padding: 2px; }"
                       "QToolButton:focus { border: 1px dotted %2; }")
            .arg(CustomWidgets::cssColour(colour), CustomWidgets::cssColour(Theme::white)));
}

// Decides between showMenuPage() and showSlidingPair(). A new menu page must be added here as well
// as in getPage(), or redraw() would treat it as part of the pair.
bool isMenuPageKind(MainScreen::PageKind kind) {
    using Kind = MainScreen::PageKind;
    return kind == Kind::OpenShift || kind == Kind::CloseShift || kind == Kind::Deposits ||
           kind == Kind::Documents;
}

// Every return home drops the attendant's token. A store that cannot clear it must not keep
// the attendant from going home.
QCoro::Task<void> dropAppToken() {
    try {
        co_await PreferencesManager::setAppToken(QString());
    } catch (const std::exception& error) {
        qWarning().noquote() << "The attendant token could not be cleared:" << error.what();
    }
}

// Room for the whole text: elision measures in fractions of a pixel, so round up.
int textWidthOf(const QFontMetrics& metrics, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(metrics).horizontalAdvance(text)));
}

// Takes a widget off the screen at once and deletes it once the current event is handled.
template <class T>
void dropLater(QPointer<T>& widget) {
    // Emptying the caller's pointer at once frees its place, so a successor can be built and
    // stored there while the old widget still waits for deletion.
    if (!widget)
        return;
    widget->hide();
    widget->deleteLater();
    widget = nullptr;
}

// Takes the reading function as a pointer so that both printers share one handling of failures: a
// value that cannot be read counts as no printer stored.
std::optional<Printer> storedPrinter(std::optional<Printer> (*read)()) {
    try {
        return read();
    } catch (const std::exception& error) {
        qWarning().noquote() << "A stored printer could not be read:" << error.what();
        return std::nullopt;
    }
}

} // namespace

// The raw pointers belong to the frame, which is built once and lives as long as the screen. The
// QPointers are for content that comes and goes, and turn null by themselves when such a widget is
// destroyed.
struct MainScreen::Private {
    HttpClient client;
    QString socketUrl;
    OperationCenter station;

    // 0 is the monitor, 1 the calculator, 2 the invoice or finish page. A menuPage from 1 to 4
    // takes precedence without changing this number, so the pair returns to where it was.
    int page = 0;
    int menuPage = 0;
    // Starting at -1, which no menu page uses, makes the first updateFrame() paint the entries
    // even though menuPage is 0.
    int paintedMenuPage = -1; // the menu page the side menu's entries are drawn for
    int logoTaps = 0;
    // Set when a sign-out begins and not reset afterwards, so further taps cannot start a second
    // one.
    bool signingOut = false;
    std::optional<User> user;
    std::optional<Pump> pump;
    QList<OrderItem> orderItems;

    QToolButton* logo = nullptr;
    QLabel* storePicture = nullptr;
    QLabel* stationLabel = nullptr;
    QWidget* attendant = nullptr;
    QLabel* attendantLabel = nullptr;
    QPushButton* settings = nullptr;
    QWidget* sideMenu = nullptr;
    QList<QToolButton*> menuButtons;
    QWidget* content = nullptr;
    QVBoxLayout* contentLayout = nullptr;
    QLabel* version = nullptr;

    // What the content area shows: the sliding pair, or a menu page in its place.
    QPointer<SlideSwitch> slide;
    // Only the page that is wanted is held here. showSlidingPair() lets go of the other one while
    // it may still be sliding out.
    QPointer<PumpsPage> monitor;
    QPointer<QWidget> second;
    QString secondKey; // what the second page was built for (SecondPageFactory::keyOf)
    QPointer<QWidget> menuWidget;
    // Means something only while menuWidget is set; it is not reset when the menu page is dropped.
    PageKind menuKind = PageKind::Empty;

    Private(HttpClient httpClient, QString address, OperationCenter operationCenter)
        : client(std::move(httpClient)), socketUrl(std::move(address)),
          station(std::move(operationCenter)) {}
};

// ---- content decision ----

MainScreen::PageKind MainScreen::getPage(const ContentState& state) {
    // The menu page wins: page 2 with menuPage 3 gives Deposits, and page 2 counts again once
    // menuPage is back at 0. Numbers outside 1 to 4 leave the choice to page.
    switch (state.menuPage) {
    case 1:
        return PageKind::OpenShift;
    case 2:
        return PageKind::CloseShift;
    case 3:
        return PageKind::Deposits;
    case 4:
        return PageKind::Documents;
    default:
        return state.page == 0 ? PageKind::Pumps : getSecondPage(state);
    }
}

// A page is given only when the data it needs is there. Page 1 without a pump or an attendant,
// page 2 without an attendant and numbers other than 1 and 2 all give Empty.
MainScreen::PageKind MainScreen::getSecondPage(const ContentState& state) {
    if (state.page == 1 && state.hasPump && state.hasUser)
        return PageKind::Calculator;
    if (state.page == 2 && state.hasUser) {
        // The setting is compared as text, and a missing company counts as not managing: "2" leads
        // to Invoice, while "1" or no company leads to Finish.
        const bool managesForecourt =
            state.tagLoginCompany && state.tagLoginCompany->manageForecourt == QStringLiteral("2");
        return managesForecourt ? PageKind::Invoice : PageKind::Finish;
    }
    return PageKind::Empty;
}

QString MainScreen::pageTitle(PageKind kind) {
    // There is no default case, so a compiler can point out a page kind that was added without a
    // title. Empty has none and gives an empty string.
    switch (kind) {
    case PageKind::Pumps:
        return QStringLiteral("Monitor de bombas");
    case PageKind::Calculator:
        return QStringLiteral("Calculadora de despacho");
    case PageKind::Invoice:
        return QStringLiteral("Facturación");
    case PageKind::Finish:
        return QStringLiteral("Finalizar despacho");
    case PageKind::OpenShift:
        return QStringLiteral("Abrir turno");
    case PageKind::CloseShift:
        return QStringLiteral("Cerrar turno");
    case PageKind::Deposits:
        return QStringLiteral("Depósitos");
    case PageKind::Documents:
        return QStringLiteral("Facturas");
    case PageKind::Empty:
        break;
    }
    return QString();
}

// ---- construction ----

MainScreen::MainScreen(HttpClient client, QString socketUrl, OperationCenter operationCenter,
                       QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>(std::move(client), std::move(socketUrl),
                                                   std::move(operationCenter))) {
    // The frame's widgets are created once here and placed by hand in placeFrame(), not by a
    // layout. Only the content area changes later, through redraw().
    setObjectName(QStringLiteral("mainScreen"));
    setAccessibleName(QStringLiteral("Varko"));
    // Without this a child widget does not paint its own Window colour, and the amber set below
    // would not show.
    setAutoFillBackground(true);
    QPalette amber = palette();
    amber.setColor(QPalette::Window, Theme::brand);
    setPalette(amber);

    d->content = new QWidget(this);
    d->content->setObjectName(QStringLiteral("contentArea"));
    d->content->setAccessibleName(QStringLiteral("Contenido"));
    d->content->setAttribute(Qt::WA_StyledBackground);
    // The #contentArea selector keeps the background and the rounded corner on this widget; a bare
    // rule would also reach the pages inside it.
    d->content->setStyleSheet(
        QStringLiteral("#contentArea { background: %1; border-top-left-radius: %2px; }")
            .arg(CustomWidgets::cssColour(Theme::white))
            .arg(kContentCornerRadius));
    d->contentLayout = new QVBoxLayout(d->content);
    d->contentLayout->setContentsMargins(0, 0, 0, 0);

    d->logo = new QToolButton(this);
    d->logo->setObjectName(QStringLiteral("logoButton"));
    d->logo->setAccessibleName(QStringLiteral("Varko"));
    d->logo->setAutoRaise(true);
    d->logo->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; }"));
    const QPixmap logo = CustomWidgets::picture(QStringLiteral("varko_logo"))
                             .scaledToWidth(kLogoWidth, Qt::SmoothTransformation);
    d->logo->setIcon(QIcon(logo));
    d->logo->setIconSize(logo.size());
    // At least the logo width and the height of the top bar, or more if the picture is larger: a
    // picture of 170 x 42 gives a button of 170 x 50.
    d->logo->setFixedSize(logo.size().expandedTo(QSize(kLogoWidth, kContentTop)));
    connect(d->logo, &QToolButton::clicked, this, [this] { onLogoTapped(); });

    d->storePicture = makePicture(this, "store", kStorePictureSize);
    d->stationLabel = makeLabel(this, "stationLabel", kTopBarFontSize, QFont::DemiBold);
    d->stationLabel->setAccessibleName(d->station.dsOperationCenter.value_or(QString()));

    d->attendant = new QWidget(this);
    d->attendant->setObjectName(QStringLiteral("attendant"));
    auto* attendantLayout = new QHBoxLayout(d->attendant);
    attendantLayout->setContentsMargins(0, 0, 0, 0);
    attendantLayout->setSpacing(kDotSpacing);
    auto* dot = new QWidget(d->attendant);
    dot->setObjectName(QStringLiteral("attendantDot"));
    dot->setFixedSize(kAttendantDotSize, kAttendantDotSize);
    dot->setAttribute(Qt::WA_StyledBackground);
    // A radius of half the side, 5 for 10 pixels, turns the square into a round dot.
    dot->setStyleSheet(QStringLiteral("#attendantDot { background: %1; border-radius: %2px; }")
                           .arg(CustomWidgets::cssColour(Theme::confirm))
                           .arg(kAttendantDotSize / 2));
    d->attendantLabel = makeLabel(d->attendant, "attendantLabel", kTopBarFontSize, QFont::Normal);
    attendantLayout->addWidget(dot);
    attendantLayout->addWidget(d->attendantLabel);

    d->settings = new QPushButton(this);
    d->settings->setObjectName(QStringLiteral("settingsButton"));
    d->settings->setAccessibleName(QStringLiteral("CONFIGURACIÓN"));
    d->settings->setCursor(Qt::PointingHandCursor);
    d->settings->setAutoDefault(false);
    d->settings->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; }"
                       "QPushButton:focus { border: 1px dotted %1; }")
            .arg(CustomWidgets::cssColour(Theme::white)));
    // A push button's own size hint does not count a layout placed inside it, which is why
    // placeFrame() asks this layout for the size.
    auto* settingsLayout = new QHBoxLayout(d->settings);
    settingsLayout->setContentsMargins(2, 2, 2, 2);
    settingsLayout->setSpacing(kGap);
    auto* settingsText =
        makeLabel(d->settings, "settingsCaption", kSettingsFontSize, QFont::DemiBold);
    settingsText->setText(QStringLiteral("CONFIGURACIÓN"));
    settingsText->setStyleSheet(
        QStringLiteral("QLabel { border: 1px solid %1; border-radius: 4px; padding: 3px 10px; }")
            .arg(CustomWidgets::cssColour(Theme::white)));
    auto* settingsPicture = makePicture(d->settings, "config", kConfigPictureSize);
    for (QWidget* child :
         {static_cast<QWidget*>(settingsText), static_cast<QWidget*>(settingsPicture)}) {
        // Mouse events go past the caption and the picture to the button, so the whole entry is
        // one click target.
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        settingsLayout->addWidget(child);
    }
    connect(d->settings, &QPushButton::clicked, this, &MainScreen::openSettings);

    d->sideMenu = new QWidget(this);
    d->sideMenu->setObjectName(QStringLiteral("sideMenu"));
    auto* menuLayout = new QVBoxLayout(d->sideMenu);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(4);
    // The divider goes in front of every button but the first, so four entries get three dividers.
    for (const MenuEntry& entry : kMenuEntries) {
        if (!d->menuButtons.isEmpty())
            menuLayout->addWidget(makeMenuDivider(d->sideMenu), 0, Qt::AlignHCenter);
        QToolButton* button = makeMenuButton(d->sideMenu, entry);
        const int menuPage = entry.menuPage;
        connect(button, &QToolButton::clicked, this, [this, menuPage] { openMenuEntry(menuPage); });
        menuLayout->addWidget(button);
        d->menuButtons.append(button);
    }

    d->version = makeLabel(this, "versionLabel", kVersionFontSize, QFont::Normal);
    d->version->setText(QString::fromLatin1(ApiProvider::kAppVersion));
    d->version->setAccessibleName(d->version->text());
    setTextColour(d->version, Theme::grey);

    // One progress display for the screen and every page inside it.
    new ProgressOverlay(this);
    // Must stay at the end: updateFrame() and placeFrame() use the frame's widgets without
    // checking that they exist.
    redraw();
}

MainScreen::~MainScreen() = default;

// ---- state ----

int MainScreen::page() const {
    return d->page;
}

int MainScreen::menuPage() const {
    return d->menuPage;
}

int MainScreen::logoTapCount() const {
    return d->logoTaps;
}

const std::optional<User>& MainScreen::currentUser() const {
    return d->user;
}

const std::optional<Pump>& MainScreen::selectedPump() const {
    return d->pump;
}

const QList<OrderItem>& MainScreen::orderItems() const {
    return d->orderItems;
}

QString MainScreen::socketUrl() const {
    return d->socketUrl;
}

// After a redraw either the menu page or the slide is set, not both, since showing one drops the
// other.
QWidget* MainScreen::shownPageWidget() const {
    if (d->menuWidget)
        return d->menuWidget;
    return d->slide ? d->slide->current() : nullptr;
}

// Answers from the widget on screen, not from the wanted state: each page carries its kind in the
// "pageKind" property, as makePumpsPage() sets it. With no widget shown the answer is Empty.
MainScreen::PageKind MainScreen::shownPage() const {
    const QWidget* shown = shownPageWidget();
    return shown ? static_cast<PageKind>(shown->property("pageKind").toInt()) : PageKind::Empty;
}

// ---- callbacks of the pages ----

QCoro::Task<void> MainScreen::onChangePage(PageChange change) {
    // The second part of the change is optional cargo: a Pump replaces the selected pump, a list
    // replaces the order items, and anything else leaves both as they were. menuPage is not
    // touched, so an open menu page stays in front.
    const QPointer<MainScreen> self(this);
    if (change.first == 0) {
        co_await dropAppToken();
        if (!self)
            co_return;
    }
    if (const auto* pump = std::get_if<Pump>(&change.second))
        d->pump = *pump;
    else if (const auto* items = std::get_if<QList<OrderItem>>(&change.second))
        d->orderItems = *items;
    // Set after the pump and the items, because redraw() builds the second page from them: page 1
    // without a pump would come out as Empty.
    d->page = change.first;
    redraw();
}

// Menu page 0 closes the menu page and brings back the pair at the page it was left on.
QCoro::Task<void> MainScreen::onChangeMenuPage(int menuPage) {
    const QPointer<MainScreen> self(this);
    if (menuPage == 0) {
        co_await dropAppToken();
        if (!self)
            co_return;
    }
    d->menuPage = menuPage;
    redraw();
}

// Can change the page as well as the name in the top bar: with page 1 wanted and no menu page
// open, passing no user turns the calculator into Empty.
void MainScreen::onUpdateUser(std::optional<User> user) {
    d->user = std::move(user);
    redraw();
}

// While the monitor is shown, the redraw passes the new address on to it at once. Otherwise the
// address is kept until the next monitor is built.
void MainScreen::onUpdateSocketUrl(QString address) {
    d->socketUrl = std::move(address);
    redraw();
}

// ---- frame actions ----

QCoro::Task<std::optional<LoginTagResponse>> MainScreen::requestTagLogin(bool shiftCheck) {
    co_return co_await LoginTagDialog::openAndAwait(this, d->client, shiftCheck);
}

// Opens a menu page only after a tag login, which is asked for at every press. Deposits and
// documents (3 and 4) also demand a matching open shift.
QCoro::Task<void> MainScreen::openMenuEntry(int menuPage) {
    const QPointer<MainScreen> self(this);
    // Opening or closing a shift must be possible without an open shift.
    const bool shiftCheck = menuPage == 3 || menuPage == 4;
    const std::optional<LoginTagResponse> result = co_await requestTagLogin(shiftCheck);
    if (!self)
        co_return;
    // Let the dialog's exit finish before the content changes under it. The wait's timer
    // belongs to the coroutine, so it ends even when the screen is gone.
    co_await QCoro::sleepFor(std::chrono::milliseconds(Theme::afterDialogMs));
    // The screen is checked a second time because it can also go during the pause. A dialog closed
    // without a response ends here, with page and attendant unchanged.
    if (!self || !result)
        co_return;
    if (!result->base.isSuccess()) {
        showErrorToast(this, result->base.msg.value_or(QString()));
        co_return;
    }
    // The attendant comes from the shared login cache, not from the result, and is set before the
    // menu page so that the page opens with its user already known.
    onUpdateUser(LocalManager::instance().loginTagResponse.user);
    co_await onChangeMenuPage(menuPage);
}

// Each printer is read on its own, so one unreadable value does not cost the dialog the other.
void MainScreen::openSettings() {
    // The stored printers are read synchronously, so the screen is still shown when they are in.
    const std::optional<Printer> document = storedPrinter(&PreferencesManager::getDocumentPrinter);
    const std::optional<Printer> coupons = storedPrinter(&PreferencesManager::getCouponsPrinter);
    showDialogWithInsets(this, true, new SettingsDialog(d->client, document, coupons));
}

QCoro::Task<void> MainScreen::onLogoTapped() {
    // The count only grows: the taps need not be quick, and every tap from the tenth on signs
    // the terminal out.
    ++d->logoTaps;
    // Taps made while the preferences are being cleared still count, but they start nothing.
    if (d->logoTaps <= kLogoTapsBeforeSignOut || d->signingOut)
        co_return;
    d->signingOut = true;
    const QPointer<MainScreen> self(this);
    co_await PreferencesManager::clear();
    if (!self)
        co_return;
    signOut();
}

// The signal is emitted whether or not a navigator is found. Without one the screen is not
// replaced, and signedOut is the only outcome.
void MainScreen::signOut() {
    if (Navigator* navigator = Navigator::of(this))
        navigator->replaceAll(new AuthScreen(d->client));
    emit signedOut();
}

// ---- drawing ----

MainScreen::ContentState MainScreen::contentState() const {
    // Filled by position, so the order must follow the fields of ContentState. The company is read
    // from the shared cache at each call, so a new login takes effect at the next redraw without
    // being passed in.
    return {d->page, d->menuPage, d->pump.has_value(), d->user.has_value(),
            LocalManager::instance().loginTagResponse.company};
}

// The one path from state to screen. It is also called when little or nothing has changed, so both
// branches keep a page that still fits and build a new one only when needed.
void MainScreen::redraw() {
    const PageKind kind = getPage(contentState());
    if (isMenuPageKind(kind))
        showMenuPage(kind);
    else
        showSlidingPair();
    updateFrame();
}

void MainScreen::showMenuPage(PageKind kind) {
    // Menu pages replace the content at once, without a slide.
    if (d->menuWidget && d->menuKind == kind)
        return;
    // The pair's pages go with it; they are built anew when the menu page closes.
    dropLater(d->slide);
    // One widget may be able to serve two kinds. If switchMode() accepts the change, the widget
    // stays and only menuKind moves on; if not, a new page is built below.
    if (d->menuWidget && MenuPageFactory::switchMode(d->menuWidget, d->menuKind, kind)) {
        d->menuKind = kind;
        return;
    }
    // The old page is hidden before the new one joins the layout, so the two do not share the
    // content area until the deletion happens.
    dropLater(d->menuWidget);
    d->menuKind = kind;
    d->menuWidget = MenuPageFactory::make(kind, d->client, pageCallbacks());
    d->contentLayout->addWidget(d->menuWidget);
}

// The handlers hold a bare this, so pages must not outlive the screen. The page changes are
// coroutines started without being awaited: they run at once up to their first wait and finish on
// their own later.
PageCallbacks MainScreen::pageCallbacks() {
    PageCallbacks callbacks;
    callbacks.onUpdateUser = [this](std::optional<User> user) { onUpdateUser(std::move(user)); };
    callbacks.onChangePage = [this](PageChange change) { onChangePage(std::move(change)); };
    callbacks.onChangeMenuPage = [this](int menuPage) { onChangeMenuPage(menuPage); };
    return callbacks;
}

void MainScreen::showSlidingPair() {
    dropLater(d->menuWidget);
    // Missing at the first drawing and again after a menu page, since showMenuPage() drops the
    // slide.
    if (!d->slide) {
        d->slide = new SlideSwitch(d->content);
        d->contentLayout->addWidget(d->slide);
    }
    if (d->page == 0) {
        // Every return home builds the monitor anew: it loads the pumps again and connects the
        // feed afresh, so a grid that went stale meanwhile is never shown again.
        if (!d->monitor)
            d->monitor = makePumpsPage();
        // The monitor is given the feed address each time it is built or shown.
        d->monitor->setSocketUrl(d->socketUrl);
        // The second page slides out to the right and is dropped once it is out.
        d->second = nullptr;
        d->secondKey.clear();
        // True brings in the first page and false, further down, the second; null is passed for
        // the page that is leaving.
        d->slide->slideWidget(true, d->monitor, nullptr);
        return;
    }
    // The monitor slides out to the left and is dropped with its feed once it is out.
    d->monitor = nullptr;
    const PageKind kind = getSecondPage(contentState());
    const SecondPageFactory::Inputs inputs{d->pump, d->user, d->orderItems};
    const QString key = SecondPageFactory::keyOf(kind, inputs);
    // The key tells whether the shown page still matches its kind and inputs. A redraw that leaves
    // the key as it was, such as one for a new feed address, keeps the page and its state instead
    // of starting it over.
    if (!d->second || d->secondKey != key) {
        d->second = SecondPageFactory::make(kind, d->client, inputs, pageCallbacks());
        d->secondKey = key;
    }
    d->slide->slideWidget(false, nullptr, d->second);
}

// Lists the pictures that the frame, the menu and the monitor draw. The three names repeat those
// used in the constructor, so a picture renamed there must be renamed here too.
QStringList MainScreen::firstPictures() {
    QStringList paths;
    for (const char* name : {"varko_logo", "store", "config"})
        paths << CustomWidgets::picturePath(QLatin1String(name));
    paths << DebouncedButton::kConfirmPicture; // the pump monitor's "FACTURAR"
    for (const MenuEntry& entry : kMenuEntries)
        paths << CustomWidgets::picturePath(QLatin1String(entry.picture));
    return paths + PumpTile::pictures();
}

// Wires the monitor to the same handlers the other pages use, plus one for the feed address. The
// caller keeps the pointer and puts the page into the slide.
PumpsPage* MainScreen::makePumpsPage() {
    PumpsPage::Callbacks callbacks;
    callbacks.onUserChanged = [this](std::optional<User> user) { onUpdateUser(std::move(user)); };
    callbacks.onSocketUrlChanged = [this](QString address) {
        onUpdateSocketUrl(std::move(address));
    };
    callbacks.onChangePage = [this](PageChange change) { onChangePage(std::move(change)); };
    auto* page = new PumpsPage(d->client, d->socketUrl, std::move(callbacks));
    page->setAccessibleName(pageTitle(PageKind::Pumps));
    // shownPage() reads this number back as a PageKind.
    page->setProperty("pageKind", static_cast<int>(PageKind::Pumps));
    return page;
}

void MainScreen::updateFrame() {
    // Tinting the pictures is not free; the entries change only with the menu page.
    const int current = d->menuPage;
    if (current != d->paintedMenuPage) {
        for (qsizetype i = 0; i < d->menuButtons.size(); ++i) {
            const MenuEntry& entry = kMenuEntries[i];
            paintMenuButton(d->menuButtons[i], entry.picture, entry.menuPage == current);
        }
        d->paintedMenuPage = current;
    }
    const QString name = d->user ? d->user->name.value_or(QString()) + QLatin1Char(' ') +
                                       d->user->lastName.value_or(QString())
                                 : QString();
    d->attendantLabel->setText(name);
    // Keeps the full name, because placeFrame() cuts the visible text to fit and needs the whole
    // name again at the next resize.
    d->attendantLabel->setAccessibleName(name);
    // A new name changes the widths in the top bar, so the frame is placed again even when the
    // window's size is the same.
    placeFrame();
}

void MainScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFrame();
}

// Fills the top bar from the right edge inwards. The variable right is the limit still free and
// moves left past each part that is placed, while left stays fixed behind the logo. The centre
// group comes last because it takes what remains between the two.
void MainScreen::placeFrame() {
    const int w = width();
    const int h = height();
    // Judged by the width of the window, not of this widget. A window exactly kNarrowWindowWidth
    // wide still counts as narrow, and then the settings entry and the station's name are hidden.
    const bool wide = Theme::windowSize(this).width() > kNarrowWindowWidth;

    // The maximum keeps a very small screen from giving a negative size: a width of 100 would give
    // 100 - 110 = -10 and becomes 0.
    d->content->setGeometry(kContentLeft, kContentTop, std::max(0, w - kContentLeft),
                            std::max(0, h - kContentTop));
    d->logo->move(0, 0);

    // Right side: settings entry (wide windows only), then the attendant to its left.
    int right = w - kFrameMargin;
    d->settings->setVisible(wide);
    if (wide) {
        const QSize size = d->settings->layout()->sizeHint();
        // Centred in the bar by its height: an entry 30 pixels high starts at (50 - 30) / 2 = 10.
        d->settings->setGeometry(right - size.width(), (kContentTop - size.height()) / 2,
                                 size.width(), size.height());
        right -= size.width() + 2 * kGap;
    }
    const int left = d->logo->width() + kGap;
    d->attendant->setVisible(d->user.has_value());
    if (d->user) {
        // A long name is cut rather than pushed over the store picture.
        const QString name = d->attendantLabel->accessibleName();
        const QFontMetrics metrics = d->attendantLabel->fontMetrics();
        // Sets aside the store picture and two gaps: with right at 784 and left at 180, the dot
        // and the name get at most 784 - 180 - 40 - 20 = 544 pixels. Without room the result is 0,
        // not negative.
        const int room = std::max(0, right - left - kStorePictureSize - 2 * kGap);
        // The dot and its spacing take 10 + 6 pixels, so a name 121 pixels wide asks for 137. The
        // same 16 are subtracted again below to find what the text alone may use.
        const int width =
            std::min(kAttendantDotSize + kDotSpacing + textWidthOf(metrics, name), room);
        d->attendantLabel->setText(metrics.elidedText(
            name, Qt::ElideRight, std::max(0, width - kAttendantDotSize - kDotSpacing)));
        const int height = d->attendant->sizeHint().height();
        d->attendant->setGeometry(right - width, (kContentTop - height) / 2, width, height);
        right -= width + 2 * kGap;
    }

    // Centre: the store picture and, in wide windows, the station's name on one line.
    const QString station = d->station.dsOperationCenter.value_or(QString());
    const QFontMetrics metrics = d->stationLabel->fontMetrics();
    const int room = std::max(0, right - left - kStorePictureSize - kGap);
    // Zero in narrow windows, which also leaves the gap out of the group's width, so the picture
    // is centred alone.
    const int textWidth = wide ? std::min(textWidthOf(metrics, station), room) : 0;
    const int groupWidth = kStorePictureSize + (textWidth > 0 ? kGap + textWidth : 0);
    // Centred in the window unless that would touch a neighbour. With w = 1200, left = 180 and a
    // group of 250, the centre is 475; if right is 600, the upper limit is 350 and the group moves
    // there. The inner maximum keeps the upper limit from falling below left, which std::clamp
    // does not allow.
    const int x = std::clamp((w - groupWidth) / 2, left, std::max(left, right - groupWidth));
    d->storePicture->move(x, (kContentTop - kStorePictureSize) / 2);
    d->stationLabel->setVisible(wide);
    d->stationLabel->setText(metrics.elidedText(station, Qt::ElideRight, textWidth));
    d->stationLabel->setGeometry(x + kStorePictureSize + kGap, 0, textWidth, kContentTop);

    // Left side, bottom: the side menu.
    const QSize menu = d->sideMenu->sizeHint();
    // Sits at the bottom but does not rise into the top bar. A menu 450 high starts at 600 - 450 -
    // 16 = 134 in a screen 600 high; at 500 the sum gives 34, so it starts at 50.
    d->sideMenu->setGeometry(0, std::max(kContentTop, h - menu.height() - kMenuBottomMargin),
                             kContentLeft, menu.height());

    d->version->adjustSize();
    d->version->move(w - d->version->width() - kFrameMargin,
                     h - d->version->height() - kMenuBottomMargin / 2);
    // The version label lies within the content area's rectangle, and a logo taller than the top
    // bar reaches into it, so both are put on top of their siblings.
    d->version->raise();
    d->logo->raise();
}
