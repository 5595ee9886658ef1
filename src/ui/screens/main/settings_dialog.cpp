/*
 * Fills the dialog's card with one content widget at a time and swaps it as the bloc's printer
 * stream reports: a spinner, an error text that can retry, or the form. The two choices live in
 * the dialog and not in the form, so they outlast such a swap. The drop-downs write into them
 * through pointers, and only save() passes them on to the preferences.
 */
#include "screens/main/settings_dialog.h"

#include "bloc/settings_bloc.h"
#include "resources/api_provider.h"
#include "resources/custom_widgets.h"
#include "resources/debounced_button.h"
#include "resources/dropdown_menu.h"
#include "resources/first_page_error_indicator.h"
#include "resources/preferences_manager.h"
#include "resources/repository.h"
#include "resources/spinner.h"
#include "resources/theme.h"
#include "resources/utils.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kStateHeight = 400; // the loading and error states fill the whole card
constexpr int kTitleFontSize = 20;
constexpr int kCaptionFontSize = 15;
constexpr int kSpacing = 12;

// The label is made without a parent; the layout it is added to gives it one.
QLabel* makeText(const QString& text, int pixels, QFont::Weight weight, const QString& name,
                 const QColor& colour) {
    QLabel* label = CustomWidgets::getText(nullptr, text, pixels, weight, colour);
    label->setObjectName(name);
    return label;
}

} // namespace

SettingsDialog::SettingsDialog(HttpClient client, std::optional<Printer> documentPrinter,
                               std::optional<Printer> couponsPrinter, QWidget* parent)
    : DialogShell(parent),
      bloc_(new SettingsBloc(Repository(ApiProvider(std::move(client))), this)),
      documentChoice_(std::move(documentPrinter)), couponsChoice_(std::move(couponsPrinter)) {
    setObjectName(QStringLiteral("settingsDialog"));
    setAccessibleName(QStringLiteral("CONFIGURACIÓN"));
    card()->setMaximumSize(kMaxWidth, kMaxHeight);
    card()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // setContent adds to this layout, so it must exist before the first showLoading below.
    auto* layout = new QVBoxLayout(card());
    layout->setContentsMargins(0, 0, 0, 0);

    // Nothing stays behind once the dialog is closed, however it was closed.
    connect(this, &DialogShell::closedWith, bloc_, &SettingsBloc::dispose);
    // A list counts as soon as it is present, so an empty one still shows the form, with nothing
    // to choose. An event with neither list nor error means loading.
    bloc_->printers().listen(this, [this](const Stream<QList<Printer>>::Event& event) {
        if (event.value)
            showForm(*event.value);
        else if (event.error)
            showError();
        else
            showLoading();
    });
    // The spinner is put up directly, so the card has content whatever the stream sends first. The
    // listener is attached before the fetch so that it is there for the first result.
    showLoading();
    bloc_->fetchPrinters();
}

SettingsDialog::~SettingsDialog() = default;

std::optional<Printer> SettingsDialog::shownPrinter(const std::optional<Printer>& choice,
                                                    const QList<Printer>& printers) {
    // The choice is not looked up in the list: a stored printer that the server no longer lists is
    // still returned.
    if (choice)
        return choice;
    if (!printers.isEmpty())
        return printers.first();
    return std::nullopt;
}

// Takes a widget without a parent; adding it to the card's layout makes the card its owner.
void SettingsDialog::setContent(QWidget* content) {
    if (content_) {
        // The old content is hidden at once, which frees its place in the layout, but deleted
        // later: the swap may have been set off by a click inside it, as with the retry text, and
        // deleting it there would destroy a widget whose handler is still running.
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    card()->layout()->addWidget(content);
}

void SettingsDialog::showLoading() {
    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("settingsLoading"));
    loading->setFixedHeight(kStateHeight);
    auto* layout = new QVBoxLayout(loading);
    auto* spinner = new Spinner(loading);
    spinner->setObjectName(QStringLiteral("settingsSpinner"));
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    setContent(loading);
}

void SettingsDialog::showError() {
    // The handler changes no content itself; the next event on the printer stream does that.
    auto* error = new FirstPageErrorIndicator([this] { bloc_->retry(); });
    error->setFixedHeight(kStateHeight);
    // The card is white already; a filled square would hide its rounded corners.
    error->setAutoFillBackground(false);
    setContent(error);
}

// Builds a new form for each list that arrives. Its drop-downs start from the current choices, so
// a printer picked in an earlier form is kept.
void SettingsDialog::showForm(const QList<Printer>& printers) {
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("settingsForm"));
    auto* layout = new QVBoxLayout(form);
    const int padding = Theme::dialogCardPadding;
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(kSpacing);
    layout->addWidget(makeText(Utils::capitalize(QStringLiteral("CONFIGURACIÓN")), kTitleFontSize,
                               QFont::DemiBold, QStringLiteral("settingsTitle"), Theme::text));
    // The drop-down gets the address of the dialog's member, so a pick lands there without save()
    // having to read the widgets.
    layout->addWidget(buildPrinterField(QStringLiteral("Impresora de facturación"),
                                        QStringLiteral("documentPrinter"), printers,
                                        &documentChoice_));
    layout->addWidget(buildPrinterField(QStringLiteral("Impresora de cupones"),
                                        QStringLiteral("couponsPrinter"), printers,
                                        &couponsChoice_));
    layout->addSpacing(kSpacing);
    layout->addWidget(buildButtons());
    setContent(form);
}

// The choice must outlive the field, because the drop-down's callback keeps the pointer. The name
// is a prefix: "couponsPrinter" gives "couponsPrinterCaption" and "couponsPrinterDropdown".
QWidget* SettingsDialog::buildPrinterField(const QString& caption, const QString& name,
                                           const QList<Printer>& printers,
                                           std::optional<Printer>* choice) {
    auto* field = new QWidget;
    auto* layout = new QVBoxLayout(field);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* label = makeText(caption, kCaptionFontSize, QFont::Normal,
                             name + QStringLiteral("Caption"), Theme::greyDark);
    // The printer shown at first is not written to the choice; only the callback writes it. With
    // no choice and printers A and B, A is shown while the choice stays empty, and picking B
    // stores B in it.
    DropdownMenu* menu = CustomWidgets::getDropdownMenu<Printer>(
        field, printers,
        [](const Printer& printer) { return printer.printerName.value_or(QString()); },
        shownPrinter(*choice, printers),
        DropdownOptions{QString(), QStringLiteral("Seleccione una impresora"),
                        Theme::iconFieldRadius},
        [choice](const Printer& printer) { *choice = printer; });
    menu->setObjectName(name + QStringLiteral("Dropdown"));
    menu->setAccessibleName(caption);
    menu->comboBox()->setAccessibleName(caption);
    label->setBuddy(menu->comboBox());
    layout->addWidget(label);
    layout->addWidget(menu);
    return field;
}

QWidget* SettingsDialog::buildButtons() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // Cancelling only closes the dialog; printers picked until then stay in its members and do not
    // reach the preferences.
    QPushButton* cancel = CustomWidgets::getBorderButton(row, QStringLiteral("CANCELAR"),
                                                         QSize(0, Theme::confirmPictureHeight),
                                                         [this] { dismiss(); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    DebouncedButton* saveButton =
        CustomWidgets::getConfirmButton(row, QStringLiteral("GUARDAR"), [this] { save(); });
    saveButton->setObjectName(QStringLiteral("saveButton"));
    layout->addWidget(cancel);
    layout->addWidget(saveButton);
    return row;
}

// Writes both roles each time. A role left untouched is written back with the printer the dialog
// was opened with, so changing only the coupons printer keeps the document printer as it was
// passed in.
void SettingsDialog::save() {
    // The choices, not the shown values: a role nobody chose is stored as no printer.
    PreferencesManager::setDocumentPrinter(documentChoice_);
    PreferencesManager::setCouponsPrinter(couponsChoice_);
    // The stores are synchronous, so the dialog is still shown here.
    dismiss();
}
