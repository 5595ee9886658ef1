#include "screens/main/second_page_factory.h"

#include "resources/theme.h"
#include "screens/main/calculator_page.h"
#include "screens/main/finish_page.h"

#include <QHash>
#include <QLabel>

namespace {

using Kind = MainScreen::PageKind;

constexpr int kPlaceholderFontSize = 22;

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

// The stand-in of a billing page whose screen is not in the terminal yet.
QWidget* makePlaceholder(Kind kind) {
    if (kind == Kind::Empty)
        return new QWidget;
    auto* label = new QLabel(MainScreen::pageTitle(kind));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(kPlaceholderFontSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::grey);
    label->setPalette(palette);
    return label;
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
    else if (kind == Kind::Invoice || kind == Kind::Finish)
        page = makePlaceholder(kind);
    else
        kind = Kind::Empty;
    if (!page)
        page = makePlaceholder(kind);
    tag(page, kind);
    return page;
}

QString keyOf(Kind kind, const Inputs& inputs) {
    QString key = QString::number(static_cast<int>(kind));
    // The calculator and the finish page work on one pump for one attendant.
    if (kind == Kind::Calculator || kind == Kind::Finish) {
        key += QLatin1Char('/') + (inputs.pump ? inputs.pump->fp.value_or(QString()) : QString());
        key +=
            QLatin1Char('/') + (inputs.user ? inputs.user->idUser.value_or(QString()) : QString());
    }
    return key;
}

} // namespace SecondPageFactory
