/*
 * Builds the page where an attendant authorizes a pump: payment, product and limit are chosen by
 * touch while a countdown runs. Every edit changes the members first and then redraws the widgets
 * from them through refresh(). Authorizing copies those members into a draft, has the bloc check
 * and send it, and either leaves after a success toast or stays with the countdown resumed. The
 * flags busy_, choosingLine_, leaving_ and wentBack_ decide which actions are still accepted, and
 * pauses are counted so that they can nest. The coroutines watch the page through a QPointer,
 * because it may be deleted while they wait.
 */
#include "screens/main/calculator_page.h"

#include "bloc/calculator_bloc.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/icon_text.h"
#include "resources/ink_wrapper.h"
#include "resources/local_manager.h"
#include "resources/progress_overlay.h"
#include "resources/repository.h"
#include "resources/theme.h"
#include "resources/toast.h"
#include "resources/touch_scrolling.h"
#include "resources/uncertain_notice.h"
#include "resources/utils.h"
#include "screens/main/credit_line_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace {

// The kind buttons: the current kind is drawn in the darker shade.
const QColor kFullTank = QColor(0x0A, 0x85, 0xF6);
// The chosen shades are fixed colours, unlike the payment pictures, whose chosen look is computed
// by shifted().
const QColor kFullTankChosen = QColor(0x0D, 0x58, 0xA4);
const QColor kUnitChosen = QColor(0x9F, 0x73, 0x18);
// The chosen payment's picture: darker and more saturated.
constexpr double kChosenBrightness = -0.2;
// Added to a saturation between 0 and 1 and clamped there: 0.5 becomes 0.7, while 0.9 stops at
// 1.0.
constexpr double kChosenSaturation = 0.2;

constexpr int kMargin = 30;
constexpr int kColumnSpacing = 36;
constexpr int kSpacing = 12;
constexpr int kKeySpacing = 8;
constexpr int kCountdownFontSize = 40;
constexpr int kPumpNumberFontSize = 44;
constexpr int kInfoFontSize = 17;
constexpr int kDisplayFontSize = 34;
constexpr int kDisplayHeight = 64;
constexpr int kKindFontSize = 18;
constexpr int kQuickFontSize = 16;
constexpr int kKeyFontSize = 24;
// Shared by the kind buttons and the keypad, where it is a minimum: four rows with three gaps of 8
// need at least 4 * 54 + 3 * 8 = 240 pixels.
constexpr int kKeyHeight = 54;
constexpr int kKeyWidth = 74;
constexpr int kQuickWidth = 130;
constexpr int kPaymentPictureSize = 84;
constexpr int kPaymentFontSize = 14;
constexpr int kProductFontSize = 16;
constexpr int kPriceFontSize = 16;
constexpr int kPriceBoxHeight = 36;
constexpr int kTimerPictureSize = 40;
// The margins that place the pump's number are fractions of this size, so the number moves with it
// when the size changes.
constexpr QSize kPumpPictureSize(96, 120);
constexpr int kBackIconSize = 26;
constexpr QSize kBottomButtonSize(220, Theme::confirmPictureHeight);
// Used as both minimum and maximum, so this column keeps its width while the other two grow.
constexpr int kInfoColumnWidth = 300;
constexpr int kPaymentColumnWidth = 320;
constexpr int kPaymentColumnMaxWidth = 440;
constexpr int kEntryColumnMaxWidth = 640;

QLabel* makeText(QWidget* parent, const QString& text, int pixelSize, QFont::Weight weight,
                 const QColor& colour, const QString& name) {
    QLabel* label = CustomWidgets::getText(parent, text, pixelSize, weight, colour);
    label->setObjectName(name);
    return label;
}

// A plain widget paints its palette's window colour only when autoFillBackground is on, so both
// settings are needed.
void fill(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// For labels whose text changes later: the accessible name is written along with the text, so a
// screen reader does not keep an older value.
void setText(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleName(text);
}

// The picture with its brightness and saturation shifted (by fractions of the full range).
QPixmap shifted(const QPixmap& picture, double brightness, double saturation) {
    // ARGB32 stores each pixel as one unpremultiplied QRgb, which is what the cast of the scan
    // line below relies on.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            QColor colour = QColor::fromRgba(line[x]);
            // Fully transparent pixels have no visible colour to shift, so they stay as they are.
            if (colour.alpha() == 0)
                continue;
            // Worked in HSV so that brightness and saturation move without changing the hue; the
            // alpha is carried through, which keeps soft edges soft.
            float h = 0, s = 0, v = 0, a = 0;
            colour.getHsvF(&h, &s, &v, &a);
            s = std::clamp(s + float(saturation), 0.0f, 1.0f);
            v = std::clamp(v + float(brightness), 0.0f, 1.0f);
            // Qt reports hue -1 for a colour without hue, such as grey; it is replaced by 0 before
            // the colour is put together again.
            line[x] = QColor::fromHsvF(h < 0 ? 0 : h, s, v, a).rgba();
        }
    }
    return QPixmap::fromImage(image);
}

QString fullName(const User& user) {
    return user.name.value_or(QString()) + QLatin1Char(' ') + user.lastName.value_or(QString());
}

} // namespace

// ---- construction ----

CalculatorPage::CalculatorPage(HttpClient client, Pump pump, User user, PageCallbacks callbacks,
                               QWidget* parent, int tickMs)
    : QWidget(parent), client_(client), pump_(std::move(pump)), user_(std::move(user)),
      callbacks_(std::move(callbacks)),
      bloc_(new CalculatorBloc(Repository(ApiProvider(std::move(client))), this)),
      payments_(PaymentOptions::fromLocalManager()), tick_(new QTimer(this)), tickMs_(tickMs),
      count_(CalculatorBloc::kCountdownSeconds) {
    setObjectName(QStringLiteral("calculatorPage"));
    fill(this, Theme::white);
    const LocalManager& cache = LocalManager::instance();
    // The product buttons carry positions in this list, and refreshProducts() reads it by the same
    // positions, so its order and length must not change once the panel is built.
    products_ = cache.products;
    if (!products_.isEmpty())
        selected_ = products_.first();
    // The limit needs the price of the selected product; without products it starts with no price.
    // selectProduct() hands over the new price on each later change.
    limit_ = DispenseLimit(cache.isCanSumGasCalculator(),
                           selected_ ? selected_->unitPrice : std::nullopt);
    paymentType_ = payments_.initialType();
    paymentCaption_ = payments_.initialCaption();
    needInvoice_ = cache.isNeedInvoice;
    needCoupons_ = cache.isNeedCoupons;

    // Each tick starts the next one itself. A repeating timer would keep the shortened interval
    // with which resumeCountdown() finishes an interrupted second.
    tick_->setSingleShot(true);
    connect(tick_, &QTimer::timeout, this, &CalculatorPage::onTick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kSpacing);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("calculatorScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    fill(scroll_->viewport(), Theme::white);
    // The panel's builders read products_, payments_, pump_, user_ and count_, so those must be
    // filled in before this call.
    scroll_->setWidget(buildPanel());
    TouchScrolling::enable(scroll_);
    layout->addWidget(scroll_, 1);
    layout->addWidget(buildBottomButtons());
    // Comes last because it writes to the rows, buttons and display created by the builders above;
    // several of them are created without their text.
    refresh();
}

CalculatorPage::~CalculatorPage() {
    // The timer is a child object and is deleted only later, by the base class, so it is stopped
    // before this page's own members go.
    tick_->stop();
}

QSize CalculatorPage::minimumSizeHint() const {
    // A small window scrolls the panel or hides its parts instead of growing.
    return {0, 0};
}

QWidget* CalculatorPage::buildPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("calculatorPanel"));
    fill(panel, Theme::white);
    auto* columns = new QHBoxLayout(panel);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(kColumnSpacing);
    // Wider windows give the room to the payment and the keypad, up to a point.
    columns->addWidget(buildInfoColumn(), 0, Qt::AlignTop);
    // The stretch factors 1 and 2 divide the spare width between payment and entry until each
    // reaches its maximum width.
    columns->addWidget(buildPaymentColumn(), 1, Qt::AlignTop);
    columns->addWidget(buildEntryColumn(), 2, Qt::AlignTop | Qt::AlignRight);
    return panel;
}

// ---- left column: what is being authorized ----

QWidget* CalculatorPage::buildInfoColumn() {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("infoColumn"));
    column->setMinimumWidth(kInfoColumnWidth);
    column->setMaximumWidth(kInfoColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);

    auto* timerRow = new QWidget(column);
    auto* timer = new QHBoxLayout(timerRow);
    timer->setContentsMargins(0, 0, 0, 0);
    timer->setSpacing(kSpacing);
    auto* timerPicture = new QLabel(timerRow);
    timerPicture->setObjectName(QStringLiteral("timerPicture"));
    timerPicture->setPixmap(
        CustomWidgets::tintedPicture(QStringLiteral("timer"), Theme::grey, kTimerPictureSize));
    // Shows the full count before the first tick; from then on onTick() rewrites the label, and
    // refresh() leaves it alone.
    countdown_ = makeText(timerRow, CalculatorBloc::countdownText(count_), kCountdownFontSize,
                          QFont::Bold, Theme::brand, QStringLiteral("countdownText"));
    timer->addWidget(timerPicture);
    timer->addWidget(countdown_, 1);
    layout->addWidget(timerRow);
    layout->addWidget(buildPumpNumber(), 0, Qt::AlignLeft);

    // The rows kept in members are filled by refreshInfo(), which also hides those that do not
    // apply to the current choice.
    paymentRow_ = addInfoRow(layout, QStringLiteral("abrir_turno"), QStringLiteral("paymentRow"));
    plateRow_ = addInfoRow(layout, QStringLiteral("plate"), QStringLiteral("plateRow"));
    clientRow_ = addInfoRow(layout, QStringLiteral("client"), QStringLiteral("clientRow"));
    IconText* attendant =
        addInfoRow(layout, QStringLiteral("operator2"), QStringLiteral("attendantRow"));
    // Written once and not kept in a member, since refreshInfo() does not redraw the attendant.
    attendant->setText(fullName(user_));
    productRow_ = addInfoRow(layout, QStringLiteral("nozzle"), QStringLiteral("productRow"));
    kindRow_ = addInfoRow(layout, QStringLiteral("cart"), QStringLiteral("kindRow"));
    amountRow_ = addInfoRow(layout, QStringLiteral("ammount"), QStringLiteral("amountRow"));
    litresRow_ = addInfoRow(layout, QStringLiteral("gota_agua"), QStringLiteral("litresRow"));
    return column;
}

QWidget* CalculatorPage::buildPumpNumber() {
    // The pump's number written over the pump's picture, in its body.
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("pumpPicture"));
    picture->setFixedSize(kPumpPictureSize);
    picture->setPixmap(
        CustomWidgets::picture(QStringLiteral("pump_info"))
            .scaled(kPumpPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* layout = new QVBoxLayout(picture);
    // For the 96 by 120 picture this leaves 12 pixels above and below and 16 on the right, so the
    // number is centred 8 pixels left of the picture's middle.
    layout->setContentsMargins(0, kPumpPictureSize.height() / 10, kPumpPictureSize.width() / 6,
                               kPumpPictureSize.height() / 10);
    QLabel* number = makeText(picture, pump_.fp.value_or(QString()), kPumpNumberFontSize,
                              QFont::Bold, Theme::brand, QStringLiteral("pumpNumber"));
    number->setAlignment(Qt::AlignCenter);
    // The label shows the bare number; the spoken name adds the word that tells what the number
    // belongs to.
    number->setAccessibleName(QStringLiteral("Bomba ") + number->text());
    layout->addWidget(number);
    return picture;
}

// The row is created without a parent and gets one from addWidget(), so the layout passed in must
// already be installed on its column.
IconText* CalculatorPage::addInfoRow(QVBoxLayout* layout, const QString& picture,
                                     const QString& name) {
    IconText* row = CustomWidgets::getIconText(nullptr, picture);
    row->setObjectName(name);
    QFont font = row->font();
    font.setPixelSize(kInfoFontSize);
    font.setWeight(QFont::DemiBold);
    row->setFont(font);
    layout->addWidget(row);
    return row;
}

// ---- centre column: payment and product ----

QWidget* CalculatorPage::buildPaymentColumn() {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("paymentColumn"));
    column->setMinimumWidth(kPaymentColumnWidth);
    column->setMaximumWidth(kPaymentColumnMaxWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);

    auto* payments = new QWidget(column);
    payments->setObjectName(QStringLiteral("paymentButtons"));
    auto* row = new QHBoxLayout(payments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    // Maps a payment type to the object name of its button. A type missing here would get an empty
    // object name but still work.
    static const QHash<QString, QString> names{{PaymentOptions::kCash, "cashButton"},
                                               {PaymentOptions::kCredit, "creditButton"},
                                               {PaymentOptions::kPrepaid, "prepaidButton"}};
    for (const PaymentOptions::Button& option : payments_.buttons()) {
        auto* button = new QToolButton(payments);
        button->setObjectName(names.value(option.type));
        button->setText(option.caption);
        button->setAccessibleName(option.caption);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(kPaymentPictureSize, kPaymentPictureSize));
        QFont font = button->font();
        font.setPixelSize(kPaymentFontSize);
        font.setWeight(QFont::DemiBold);
        button->setFont(font);
        // Scaled before it is shifted, so the normal and chosen icons match in size and the pixel
        // loop covers at most 84 by 84 pixels.
        const QPixmap picture = CustomWidgets::picture(option.picture)
                                    .scaled(kPaymentPictureSize, kPaymentPictureSize,
                                            Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QIcon chosen(shifted(picture, kChosenBrightness, kChosenSaturation));
        // Copied for the click handler, which runs long after this loop's reference to the option
        // has ended.
        const QString type = option.type;
        connect(button, &QToolButton::clicked, this, [this, type] {
            // Cash needs no further data and applies at once. The other types need a line first,
            // so the payment changes only after the dialog returns one.
            if (type == PaymentOptions::kCash)
                payInCash();
            else
                requestLine(type);
        });
        // Both icons are prepared here, so refreshPaymentButtons() only swaps them instead of
        // recomputing the pixels on each redraw.
        paymentButtons_.append({type, button, QIcon(picture), chosen});
        row->addWidget(button);
    }
    row->addStretch(1);
    layout->addWidget(payments);

    auto* separator = new QWidget(column);
    separator->setObjectName(QStringLiteral("paymentSeparator"));
    separator->setFixedHeight(2);
    fill(separator, Theme::greyLight);
    layout->addWidget(separator);

    // The position passed here becomes both the handler's argument and the index into
    // productButtons_ and priceBoxes_.
    for (qsizetype i = 0; i < products_.size(); ++i)
        layout->addWidget(buildProductButton(i, products_[i]));
    if (products_.isEmpty())
        layout->addWidget(makeText(column, QStringLiteral("Sin productos para esta bomba"),
                                   kInfoFontSize, QFont::Normal, Theme::greyDark,
                                   QStringLiteral("noProductsText")));
    return column;
}

// Adds exactly one entry to productButtons_ and one to priceBoxes_ per call. refreshProducts()
// indexes both lists with one counter, so an early return between the two appends would pair
// prices with the wrong buttons.
QWidget* CalculatorPage::buildProductButton(qsizetype index, const Product& product) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("productBox%1").arg(index));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    DebouncedButton* button = CustomWidgets::getFlatButton(
        box, product.productName.value_or(QString()), QSize(0, Theme::buttonHeight),
        QColor::fromRgba(product.getColor()), [this, index] { selectProduct(index); },
        Theme::cardRadius, kProductFontSize);
    button->setObjectName(QStringLiteral("productButton"));
    productButtons_.append(button);
    layout->addWidget(button);

    // A price that cannot be read as a decimal is formatted as 0 here; the selected product's own
    // unitPrice text is what goes to the limit.
    const QString price =
        product.codeSymbol.value_or(QString()) +
        Utils::priceFormat(
            Utils::parseDecimal(product.unitPrice.value_or(QString())).value_or(0.0));
    QLabel* priceBox = makeText(nullptr, price, kPriceFontSize, QFont::DemiBold, Theme::text,
                                QStringLiteral("priceBox"));
    priceBox->setAlignment(Qt::AlignCenter);
    priceBox->setFixedHeight(kPriceBoxHeight);
    priceBoxes_.append(priceBox);
    // The price takes taps too and runs the same selection as the button above it, so the two act
    // as one target.
    auto* tappable =
        new InkWrapper(priceBox, Theme::cardRadius, [this, index] { selectProduct(index); });
    tappable->setObjectName(QStringLiteral("priceBoxTap"));
    tappable->setAccessibleName(product.productName.value_or(QString()) + QLatin1Char(' ') + price);
    layout->addWidget(tappable);
    return box;
}

// ---- right column: the value ----

QWidget* CalculatorPage::buildEntryColumn() {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("entryColumn"));
    column->setMaximumWidth(kEntryColumnMaxWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    // Created empty; the constructor's refresh() writes the first limit through refreshEntry().
    display_ = makeText(column, QString(), kDisplayFontSize, QFont::Bold, Theme::white,
                        QStringLiteral("limitDisplay"));
    display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display_->setFixedHeight(kDisplayHeight);
    display_->setContentsMargins(kSpacing, 0, kSpacing, 0);
    fill(display_, Theme::grey);
    layout->addWidget(display_);
    layout->addWidget(buildKindButtons());
    layout->addWidget(buildKeys());
    return column;
}

QWidget* CalculatorPage::buildKindButtons() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("kindButtons"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kKeySpacing);
    using Kind = DispenseLimit::Kind;
    // One row per kind: the kind, its caption and its object name. The order here is the order on
    // screen.
    const struct {
        Kind kind;
        const char* caption;
        const char* name;
    } kinds[] = {{Kind::fullTank, "LLENO", "fullTankButton"},
                 {Kind::byAmount, "₡", "amountKindButton"},
                 {Kind::byLitres, "LTS", "litresKindButton"}};
    for (const auto& entry : kinds) {
        const Kind kind = entry.kind;
        // The captions are decoded as UTF-8 because the currency sign is outside Latin-1; the
        // object names are plain ASCII.
        DebouncedButton* button = CustomWidgets::getFlatButton(
            row, QString::fromUtf8(entry.caption), QSize(0, kKeyHeight), Theme::brand,
            [this, kind] { chooseKind(kind); }, Theme::cardRadius, kKindFontSize);
        button->setObjectName(QString::fromLatin1(entry.name));
        // A currency sign alone says little when read aloud, so this button gets a spoken name in
        // words.
        if (kind == Kind::byAmount)
            button->setAccessibleName(QStringLiteral("Por monto"));
        kindButtons_.append({kind, button});
        layout->addWidget(button);
    }
    return row;
}

QWidget* CalculatorPage::buildKeys() {
    auto* keys = new QWidget;
    keys->setObjectName(QStringLiteral("keys"));
    auto* layout = new QHBoxLayout(keys);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);

    auto* quick = new QVBoxLayout;
    quick->setSpacing(kKeySpacing);
    // The buttons start without captions because those depend on the limit's kind and the currency
    // symbol; refreshEntry() writes them. The position i is what pressQuick() passes on to the
    // limit.
    for (int i = 0; i < 6; ++i) {
        DebouncedButton* button = CustomWidgets::getFlatButton(
            keys, QString(), QSize(kQuickWidth, 0), Theme::brand, [this, i] { pressQuick(i); },
            Theme::cardRadius, kQuickFontSize);
        button->setObjectName(QStringLiteral("quickButton%1").arg(i));
        quickButtons_.append(button);
        quick->addWidget(button);
    }
    layout->addLayout(quick);

    auto* pad = new QGridLayout;
    pad->setSpacing(kKeySpacing);
    const int digits[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
    // Every key of the pad is made here, zero and the back key included, so that each lands in
    // keys_ and refreshEntry() can enable or disable them together.
    const auto makeKey = [this, keys](const QString& caption, std::function<void()> action) {
        QPushButton* key = CustomWidgets::getBorderButton(
            keys, caption, QSize(0, 0), std::move(action), kKeyFontSize, Theme::text);
        // The keypad's four rows stand as tall as the six quick buttons beside them.
        key->setMinimumSize(kKeyWidth, kKeyHeight);
        // Lifts any maximum height, so that the expanding size policy below can stretch the key to
        // its share of the column.
        key->setMaximumHeight(QWIDGETSIZE_MAX);
        key->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        keys_.append(key);
        return key;
    };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int digit = digits[r][c];
            QPushButton* key =
                makeKey(QString::number(digit), [this, digit] { pressDigit(digit); });
            key->setObjectName(QStringLiteral("digit%1").arg(digit));
            pad->addWidget(key, r, c);
        }
    }
    QPushButton* zero = makeKey(QStringLiteral("0"), [this] { pressDigit(0); });
    zero->setObjectName(QStringLiteral("digit0"));
    // Zero spans the first two columns of the fourth row, which leaves the third for the back key.
    pad->addWidget(zero, 3, 0, 1, 2);
    QPushButton* back = makeKey(QString(), [this] { pressBack(); });
    back->setObjectName(QStringLiteral("backKey"));
    back->setAccessibleName(QStringLiteral("Borrar"));
    back->setIcon(
        QIcon(CustomWidgets::tintedPicture(QStringLiteral("ic_back"), Theme::text, kBackIconSize)));
    back->setIconSize(QSize(kBackIconSize, kBackIconSize));
    pad->addWidget(back, 3, 2);
    layout->addLayout(pad, 1);
    return keys;
}

// These two buttons are not in keys_, so they stay enabled when the limit takes no typed entry,
// and they sit outside the scroll area.
QWidget* CalculatorPage::buildBottomButtons() {
    bottomRow_ = new QWidget(this);
    bottomRow_->setObjectName(QStringLiteral("calculatorButtons"));
    auto* layout = new QHBoxLayout(bottomRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    QPushButton* back = CustomWidgets::getBorderButton(bottomRow_, QStringLiteral("REGRESAR"),
                                                       kBottomButtonSize, [this] { goBack(); });
    back->setObjectName(QStringLiteral("backButton"));
    authorize_ = CustomWidgets::getConfirmButton(
        bottomRow_, QStringLiteral("AUTORIZAR"), [this] { requestAuthorization(); },
        kBottomButtonSize);
    authorize_->setObjectName(QStringLiteral("authorizeButton"));
    layout->addWidget(back);
    layout->addStretch(1);
    layout->addWidget(authorize_);
    return bottomRow_;
}

// ---- drawing ----

QString CalculatorPage::symbol() const {
    // Empty when no product is selected or the product has no symbol; the limit's texts are then
    // built with an empty symbol.
    return selected_ ? selected_->codeSymbol.value_or(QString()) : QString();
}

// Redraws all that depends on the choices. An edit can reach several parts at once: another
// product changes the info rows, the product colours, the currency symbol and the quick captions.
void CalculatorPage::refresh() {
    refreshInfo();
    refreshPaymentButtons();
    refreshProducts();
    refreshEntry();
}

void CalculatorPage::refreshInfo() {
    paymentRow_->setText(paymentCaption_);
    // Plate and client come from the chosen line, so both rows disappear when payInCash() clears
    // it.
    plateRow_->setVisible(line_.has_value());
    clientRow_->setVisible(line_.has_value());
    if (line_) {
        plateRow_->setText(line_->shownPlate().value_or(QString()));
        clientRow_->setText(line_->clientName.value_or(QString()));
    }
    productRow_->setText(selected_ ? selected_->productName.value_or(QString()) : QString());
    kindRow_->setText(limit_.kindCaption());
    // Exactly one of the two limit rows is visible: litres for a limit by litres, the amount row
    // for an amount and for a full tank.
    const bool litres = limit_.kind() == DispenseLimit::Kind::byLitres;
    amountRow_->setVisible(!litres);
    litresRow_->setVisible(litres);
    (litres ? litresRow_ : amountRow_)->setText(limit_.limitText(symbol()));
}

void CalculatorPage::refreshPaymentButtons() {
    for (const PaymentButton& payment : paymentButtons_) {
        // Matched by type, not by caption, so the wording on a button can change without affecting
        // which one is marked.
        const bool chosen = payment.type == paymentType_;
        payment.button->setIcon(chosen ? payment.chosen : payment.normal);
        payment.button->setAccessibleDescription(chosen ? QStringLiteral("Seleccionado")
                                                        : QString());
    }
}

void CalculatorPage::refreshProducts() {
    for (qsizetype i = 0; i < productButtons_.size(); ++i) {
        const Product& product = products_[i];
        // selected_ holds a copy of the product rather than its position, so the chosen one is
        // found by comparing values.
        const bool chosen = selected_ && *selected_ == product;
        const QColor colour =
            QColor::fromRgba(chosen ? product.getSelectedColor() : product.getColor());
        productButtons_[i]->setBackground(colour);
        productButtons_[i]->setAccessibleDescription(chosen ? QStringLiteral("Seleccionado")
                                                            : QString());
        // The border takes the button's current colour and leaves out the top edge, so button and
        // price look like one box. The single radius argument fills both places marked %2.
        priceBoxes_[i]->setStyleSheet(
            QStringLiteral("QLabel { border: 2px solid %1; border-top: none;"
                           " border-bottom-left-radius: %2px; border-bottom-right-radius: %2px;"
                           " background: transparent; }")
                .arg(CustomWidgets::cssColour(colour))
                .arg(Theme::cardRadius));
    }
}

void CalculatorPage::refreshEntry() {
    setText(display_, limit_.limitText(symbol()));
    for (const auto& [kind, button] : kindButtons_) {
        const bool current = kind == limit_.kind();
        const bool fullTank = kind == DispenseLimit::Kind::fullTank;
        // A full tank has its own pair of colours; the two unit kinds share the brand colour and
        // one chosen shade.
        button->setBackground(fullTank ? (current ? kFullTankChosen : kFullTank)
                                       : (current ? kUnitChosen : Theme::brand));
        button->setAccessibleDescription(current ? QStringLiteral("Seleccionado") : QString());
    }
    const QList<DispenseLimit::QuickButton> quick = limit_.quickButtons(symbol());
    const bool entry = limit_.isEntryEnabled();
    // The limit may offer fewer quick values than there are buttons: with four values, buttons 4
    // and 5 get an empty caption.
    for (qsizetype i = 0; i < quickButtons_.size(); ++i) {
        const QString caption = i < quick.size() ? quick[i].caption : QString();
        quickButtons_[i]->setText(caption);
        quickButtons_[i]->setAccessibleName(caption);
        quickButtons_[i]->setEnabled(entry);
    }
    for (QAbstractButton* key : keys_)
        key->setEnabled(entry);
}

// Needs scroll_ and bottomRow_ to exist. It runs on every resize and again on show, so the first
// display does not depend on a resize having come before.
void CalculatorPage::updateVisibility() {
    scroll_->setVisible(Theme::showsPageContent(this));
    bottomRow_->setVisible(Theme::showsPageButtons(this));
}

void CalculatorPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateVisibility();
}

void CalculatorPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateVisibility();
    // Starts the count at the first show rather than in the constructor, so time spent building
    // the page is not counted. Later shows change nothing, because started_ stays set.
    startCountdown();
}

// ---- editing ----

AuthorizationDraft CalculatorPage::draft() const {
    // Gathers the choices at one moment into a value of its own; authorize() both validates and
    // sends this same draft, so what was checked is what goes out.
    AuthorizationDraft draft;
    draft.pump = pump_.fp.value_or(QString());
    draft.product = selected_;
    draft.limit = limit_;
    draft.paymentType = paymentType_;
    draft.line = line_;
    draft.needInvoice = needInvoice_;
    draft.needCoupons = needCoupons_;
    return draft;
}

void CalculatorPage::chooseKind(DispenseLimit::Kind kind) {
    // The same guard stands in every edit: while a call is running or the page is leaving, the
    // screen must keep showing what was sent.
    if (busy_ || leaving_)
        return;
    limit_.chooseKind(kind);
    refresh();
}

void CalculatorPage::selectProduct(qsizetype index) {
    if (busy_ || leaving_ || index < 0 || index >= products_.size())
        return;
    selected_ = products_[index];
    // The limit must learn the new price together with the selection, or its values would still be
    // based on the previous product.
    limit_.selectProduct(selected_->unitPrice);
    refresh();
}

void CalculatorPage::pressDigit(int digit) {
    // The limit answers whether it took the digit; a refused press leaves nothing to redraw.
    if (!busy_ && !leaving_ && limit_.pressDigit(digit))
        refresh();
}

void CalculatorPage::pressBack() {
    if (!busy_ && !leaving_ && limit_.pressBack())
        refresh();
}

void CalculatorPage::pressQuick(int index) {
    // The position is handed on as it is; what the button stands for under the current kind is the
    // limit's business.
    if (!busy_ && !leaving_ && limit_.pressQuick(index))
        refresh();
}

void CalculatorPage::payInCash() {
    if (busy_ || leaving_)
        return;
    paymentType_ = PaymentOptions::kCash;
    paymentCaption_ = PaymentOptions::captionOf(PaymentOptions::kCash);
    // Without this the draft would carry the previous customer's line along with a cash payment,
    // and the plate and client rows would stay visible.
    line_.reset();
    refresh();
}

void CalculatorPage::requestLine(const QString& kind) {
    // A QCoro task starts at once and runs on after its Task object is dropped, so a plain click
    // handler can start it without waiting.
    chooseLine(kind);
}

// The kind is taken by value because the coroutine still needs it after the dialog, when the
// caller's string may be gone.
QCoro::Task<void> CalculatorPage::chooseLine(QString kind) {
    if (busy_ || leaving_ || choosingLine_)
        co_return;
    // Blocks a second dialog, and also authorize(), which would otherwise send the old payment
    // while a new one is being picked.
    choosingLine_ = true;
    pauseCountdown();
    const QPointer<CalculatorPage> self(this);
    const std::optional<CreditLine> line = co_await openLineDialog(kind);
    // The page may be deleted while the dialog is open; after that no member may be touched, not
    // even to clear the flag.
    if (!self)
        co_return;
    // The flag and the pause are undone before the result is looked at, so a dismissed dialog
    // releases them as well.
    choosingLine_ = false;
    resumeCountdown();
    // No line means nothing was chosen: the previous payment, caption and line all stay as they
    // were.
    if (!line || leaving_ || !isVisible())
        co_return;
    // Type, caption and line change together, and only here and in payInCash(), so a line on the
    // page belongs to the payment shown.
    paymentType_ = kind;
    paymentCaption_ = PaymentOptions::captionOf(kind);
    line_ = line;
    refresh();
}

QCoro::Task<std::optional<CreditLine>> CalculatorPage::openLineDialog(QString kind) {
    // The reason the constructor keeps a copy of the client in addition to the one it moves into
    // the bloc.
    co_return co_await CreditLineDialog::openAndAwait(this, client_, std::move(kind));
}

// ---- countdown ----

QString CalculatorPage::countdownText() const {
    return countdown_->text();
}

bool CalculatorPage::isCountdownRunning() const {
    return tick_->isActive();
}

void CalculatorPage::startCountdown() {
    if (started_ || leaving_)
        return;
    started_ = true;
    // If the page is paused before its first show, the timer is not started; a full interval is
    // stored instead, and resumeCountdown() begins with it.
    if (pauses_ == 0)
        tick_->start(tickMs_);
    else
        remainingMs_ = tickMs_;
}

void CalculatorPage::onTick() {
    // A tick that finds the page hidden or leaving does not start the next one, so a hidden page
    // does not navigate by itself.
    if (!isVisible() || leaving_)
        return;
    // The number is written before it is lowered, so from 3 the ticks show 3, 2 and 1, and the
    // fourth one goes back. The last number thus stays up for a full interval.
    if (count_ < 1) {
        goBack();
        return;
    }
    setText(countdown_, CalculatorBloc::countdownText(count_));
    --count_;
    tick_->start(tickMs_);
}

void CalculatorPage::pauseCountdown() {
    // The count goes up even when nothing is running, so each pause needs its own resume. Only the
    // pause that finds the timer active saves the time left; nested ones must not overwrite it.
    if (pauses_++ > 0 || !tick_->isActive())
        return;
    // Must be read before stop(), since an inactive timer reports -1. Pausing 400 ms into a 1000
    // ms tick stores 600.
    remainingMs_ = std::max(0, tick_->remainingTime());
    tick_->stop();
}

void CalculatorPage::resumeCountdown() {
    // The first test keeps an unmatched resume from taking the counter below zero. With two pauses
    // open, the first resume only lowers the counter to 1 and the second restarts the timer.
    if (pauses_ == 0 || --pauses_ > 0 || !started_ || leaving_)
        return;
    // Finishes the interrupted interval, such as the 600 ms left of a second, so pausing does not
    // lengthen the count; with nothing stored a full interval is used.
    tick_->start(remainingMs_ > 0 ? remainingMs_ : tickMs_);
    remainingMs_ = 0;
}

// ---- authorization and the way back ----

void CalculatorPage::requestAuthorization() {
    authorize();
}

QCoro::Task<void> CalculatorPage::authorize() {
    // Checked before anything is sent: one confirmation, one request.
    if (busy_ || leaving_ || choosingLine_ || bloc_->isAuthorizing())
        co_return;
    // Held until the outcome is known. Each path that keeps the attendant on the page must resume
    // exactly once, here or in checkAuthorization(); the granted path leaves without resuming.
    pauseCountdown();
    if (bloc_->isCheckPending()) {
        // The last authorization may have been granted: nothing is sent before that is known.
        co_await checkAuthorization();
        co_return;
    }
    const AuthorizationDraft current = draft();
    // The draft's own objections come first because they carry a text for the attendant; a request
    // that cannot be built gets the general error below.
    if (const std::optional<QString> refusal = current.refusal()) {
        resumeCountdown();
        showErrorToast(this, *refusal);
        co_return;
    }
    const std::optional<AuthorizePumpRequest> request = bloc_->buildRequest(current);
    if (!request) {
        // The product's price or the working day cannot be sent as the station reads them.
        resumeCountdown();
        showErrorToast(this, kGenericErrorText);
        co_return;
    }
    // Set before the first suspension of this path, so a second tap that arrives while the call is
    // running is turned away at the top.
    busy_ = true;
    showProgress(this);
    // The overlay is the main screen's: it is hidden even when the page is gone by then.
    const QPointer<ProgressOverlay> overlay = ProgressOverlay::find(this);
    const QPointer<CalculatorPage> self(this);
    // The request lives in the coroutine's frame, so it stays valid until the reply is in.
    const CallResult<BaseResponse> reply = co_await bloc_->authorizePump(*request);
    if (overlay)
        overlay->hideOverlay();
    if (!self)
        co_return;
    busy_ = false;
    // The attendant has left or the page is hidden: no toast is shown, and the countdown stays
    // paused.
    if (wentBack_ || !isVisible())
        co_return;
    // Looked at before the failure toast, because an uncertain reply does not say that the pump
    // was refused. The pause taken above stays open, and checkAuthorization() closes it.
    if (reply.isUncertain()) {
        co_await checkAuthorization();
        co_return;
    }
    if (showFailureToast(this, reply)) {
        resumeCountdown();
        co_return;
    }
    // Reached only for a reply that is neither uncertain nor reported as a failure, which is why
    // it can be dereferenced.
    co_await leaveGranted(*reply);
}

UncertainNotice CalculatorPage::uncertainNotice() const {
    // The first two pieces read as one sentence, for pump 3 "La bomba 3 quedó autorizada"; the
    // third repeats the caption of the confirm button and must change with it.
    return UncertainNotice(QStringLiteral("La bomba ") + pump_.fp.value_or(QString()),
                           QStringLiteral("quedó autorizada"), QStringLiteral("AUTORIZAR"));
}

// Asks the bloc what became of an authorization whose reply was unclear. It is reached right after
// such a reply, or from the next tap on the confirm button while the check is still pending.
QCoro::Task<void> CalculatorPage::checkAuthorization() {
    const UncertainNotice notice = uncertainNotice();
    // The countdown is paused by the caller; it goes on only when nothing was granted.
    busy_ = true;
    notice.showChecking(this);
    showProgress(this);
    // Held apart from the page, so the overlay can be hidden before the test for a deleted page
    // returns.
    const QPointer<ProgressOverlay> overlay = ProgressOverlay::find(this);
    const QPointer<CalculatorPage> self(this);
    const CheckOutcome outcome = co_await bloc_->checkAuthorization();
    if (overlay)
        overlay->hideOverlay();
    if (!self)
        co_return;
    busy_ = false;
    if (wentBack_ || !isVisible())
        co_return;
    // A confirmed authorization ends like one granted directly; the notice supplies the reply that
    // would have carried the message.
    if (outcome == CheckOutcome::done) {
        co_await leaveGranted(notice.doneEnvelope());
        co_return;
    }
    // Any other outcome keeps the page open with the choices intact, and the resume below matches
    // the pause taken in authorize().
    notice.showOutcome(this, outcome);
    resumeCountdown();
}

// The reply is taken by value, so the coroutine owns it whatever the caller does with its own.
QCoro::Task<void> CalculatorPage::leaveGranted(BaseResponse reply) {
    showSuccessToast(this, reply.msg.value_or(QString()));
    // Granted: nothing more is sent or counted down; the page leaves once the toast is up.
    leaving_ = true;
    // leaving_ already stops onTick() and resumeCountdown() from starting the timer again; this
    // ends a tick that may still be waiting.
    tick_->stop();
    const QPointer<CalculatorPage> self(this);
    // The way back stays open during this delay: if the attendant uses it first, the call to
    // goBack() below finds wentBack_ set and does nothing.
    co_await QCoro::sleepFor(std::chrono::milliseconds(kLeaveDelayMs));
    if (!self)
        co_return;
    goBack();
}

// The one exit, shared by the back button, the end of the countdown and a granted authorization.
// It does not look at busy_, so leaving during a call goes through; the coroutine then finds
// wentBack_ set and stops.
void CalculatorPage::goBack() {
    if (wentBack_)
        return;
    // Both flags are set before the callbacks run, so a call that comes back into the page from
    // them is ignored.
    wentBack_ = true;
    leaving_ = true;
    tick_->stop();
    // The main screen may replace this page while it is told; keep what is needed.
    const PageCallbacks callbacks = callbacks_;
    // The user is cleared before the page changes. From here on only the local copy is used, since
    // the first callback may already have removed the page.
    if (callbacks.onUpdateUser)
        callbacks.onUpdateUser(std::nullopt);
    if (callbacks.onChangePage)
        callbacks.onChangePage({0, std::monostate{}});
}
