#include "screens/main/second_page_factory.h"

#include "screens/main/calculator_page.h"
#include "screens/main/finish_page.h"
#include "screens/main/invoice_page.h"

#include <QHash>

namespace {

using Kind = MainScreen::PageKind;

QString objectNameOf(Kind kind) {
    static const QHash<Kind, QString> names{
        {Kind::Calculator, QStringLiteral("calculatorPage")},
        {Kind::Invoice, QStringLiteral("invoicePage")},
        {Kind::Finish, QStringLiteral("finishPage")},
        {Kind::Empty, QStringLiteral("emptyPage")},
    };
    return names.value(kind, QStringLiteral("emptyPage"));
}

void tag(QWidget* page, Kind kind) {
    page->setObjectName(objectNameOf(kind));
    page->setAccessibleName(MainScreen::pageTitle(kind));
    page->setProperty("pageKind", static_cast<int>(kind));
}

} // namespace

namespace SecondPageFactory {

QWidget* make(Kind kind, const HttpClient& client, const Inputs& inputs, PageCallbacks callbacks) {
    QWidget* page = nullptr;
    if (kind == Kind::Calculator && inputs.pump && inputs.user)
        page = new CalculatorPage(client, *inputs.pump, *inputs.user, std::move(callbacks));
    else if (kind == Kind::Finish && inputs.user)
        // The dispense itself comes from the cache the take-over filled.
        page = new FinishPage(client, *inputs.user, std::move(callbacks));
    else if (kind == Kind::Invoice && inputs.user)
        page = new InvoicePage(client, *inputs.user, inputs.orderItems, std::move(callbacks));
    if (!page) {
        kind = Kind::Empty;
        page = new QWidget;
    }
    tag(page, kind);
    return page;
}

QString keyOf(Kind kind, const Inputs& inputs) {
    QString key = QString::number(static_cast<int>(kind));
    // The calculator and the finish page work on one pump for one attendant; the invoice page
    // for one attendant (its lines come from the monitor, which is shown in between).
    if (kind == Kind::Calculator || kind == Kind::Finish)
        key += QLatin1Char('/') + (inputs.pump ? inputs.pump->fp.value_or(QString()) : QString());
    if (kind == Kind::Calculator || kind == Kind::Finish || kind == Kind::Invoice)
        key +=
            QLatin1Char('/') + (inputs.user ? inputs.user->idUser.value_or(QString()) : QString());
    return key;
}

} // namespace SecondPageFactory
