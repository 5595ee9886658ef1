/*
 * Keeps three linked drop-downs in step with a single record of the choice, selected_. The pick
 * handlers change that record and then call draw(), which pushes it back into the drop-downs and
 * refilters the stations. setLists() supplies the data of a login reply, and pageShown() may then
 * preselect from it, so the lists have to arrive first. Only the company narrows another list:
 * picking a group leaves the company and the station as they are.
 */
#include "screens/auth/business_page.h"

#include "resources/custom_widgets.h"
#include "resources/dropdown_menu.h"

#include <QVBoxLayout>

namespace {

constexpr int kFieldSpacing = 8;

template <class T>
using Item = DropdownItem<T>;

// Entries are matched by their record; the label plays no part.
template <class T>
bool sameRecord(const Item<T>& left, const Item<T>& right) {
    return left.value == right.value;
}

template <class T>
std::optional<Item<T>> asItem(const std::optional<T>& record) {
    if (!record)
        return std::nullopt;
    // The label can stay empty because sameRecord() compares values only: an entry labelled "A"
    // holding record r still matches an item with no label holding r.
    return Item<T>{QString(), *record};
}

template <class T>
QString labelOf(const Item<T>& item) {
    return item.label;
}

QString stationLabel(const OperationCenter& station) {
    // A station without a description is still offered, with an empty caption.
    return station.dsOperationCenter.value_or(QString());
}

DropdownMenu* makeDropdown(QWidget* parent, const QString& caption, const QString& message,
                           const QString& objectName) {
    auto* menu = new DropdownMenu(DropdownOptions{caption, message}, parent);
    menu->setObjectName(objectName);
    return menu;
}

} // namespace

// form_ is built from the three pointers, so they must stay declared ahead of it in the class:
// members are initialised in declaration order, whatever the order written here.
BusinessPage::BusinessPage(QWidget* parent)
    : QWidget(parent),
      groupDropdown_(makeDropdown(this, QStringLiteral("Grupo Empresarial"),
                                  QStringLiteral("Seleccione un Grupo Empresarial"),
                                  QStringLiteral("groupDropdown"))),
      companyDropdown_(makeDropdown(this, QStringLiteral("Compañía"),
                                    QStringLiteral("Seleccione una Compañía"),
                                    QStringLiteral("companyDropdown"))),
      stationDropdown_(makeDropdown(this, QStringLiteral("Estación de Servicio"),
                                    QStringLiteral("Seleccione una Estación de Servicio"),
                                    QStringLiteral("stationDropdown"))),
      form_(groupDropdown_, companyDropdown_, stationDropdown_) {
    setObjectName(QStringLiteral("businessPage"));
    // The template type has to agree with the one used in setEntries() and setChosen() for the
    // same drop-down: Item for groups and companies, the bare record for stations.
    groupDropdown_->setOnChanged<Item<BusinessGroup>>(
        [this](const Item<BusinessGroup>& item) { chooseGroup(item.value); });
    companyDropdown_->setOnChanged<Item<Company>>(
        [this](const Item<Company>& item) { chooseCompany(item.value); });
    stationDropdown_->setOnChanged<OperationCenter>(
        [this](const OperationCenter& station) { chooseStation(station); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kFieldSpacing);
    column->addWidget(groupDropdown_);
    column->addWidget(companyDropdown_);
    column->addWidget(stationDropdown_);
    setTabOrder(groupDropdown_, companyDropdown_);
    setTabOrder(companyDropdown_, stationDropdown_);
}

void BusinessPage::setLists(QList<DropdownItem<BusinessGroup>> groups,
                            QList<DropdownItem<Company>> companies,
                            QList<OperationCenter> stations) {
    groups_ = std::move(groups);
    companies_ = std::move(companies);
    stations_ = std::move(stations);
    // The old records may not occur in the new lists, so nothing of the earlier choice is carried
    // over.
    selected_ = {};
    firstShowPending_ = true;
    groupDropdown_->setEntries<Item<BusinessGroup>>(groups_, labelOf<BusinessGroup>);
    companyDropdown_->setEntries<Item<Company>>(companies_, labelOf<Company>);
    form_.clearValidation();
    // With no company chosen, companyStations() is empty, so this call empties the station
    // drop-down and picks no station.
    draw();
}

void BusinessPage::pageShown() {
    // A fresh reply starts on its first group and company, unless the user already chose.
    if (firstShowPending_ && !selected_.businessGroup && !selected_.company && !groups_.isEmpty() &&
        !companies_.isEmpty()) {
        // Group and company are preselected together or not at all: if either list is empty, both
        // stay unchosen. The station follows from draw() below.
        selected_.businessGroup = groups_.first().value;
        selected_.company = companies_.first().value;
    }
    // Cleared even when nothing was preselected, so coming back to the page leaves the choice
    // alone until setLists() sets the flag again.
    firstShowPending_ = false;
    draw();
}

bool BusinessPage::validate() {
    return form_.validate();
}

void BusinessPage::chooseGroup(const BusinessGroup& group) {
    selected_.businessGroup = group;
    draw();
}

void BusinessPage::chooseCompany(const Company& company) {
    selected_.company = company;
    // A station belongs to one company: the new company starts on its own first station.
    selected_.operationCenter.reset();
    draw();
}

void BusinessPage::chooseStation(const OperationCenter& station) {
    selected_.operationCenter = station;
    draw();
}

// For example, with stations A (company 1), B and C (company 2), choosing company 2 offers B and C
// and selects B. A company without stations leaves the station unchosen.
void BusinessPage::draw() {
    const QList<OperationCenter> stations = companyStations();
    if (!selected_.operationCenter && !stations.isEmpty())
        selected_.operationCenter = stations.first();
    groupDropdown_->setChosen<Item<BusinessGroup>>(asItem(selected_.businessGroup),
                                                   sameRecord<BusinessGroup>);
    companyDropdown_->setChosen<Item<Company>>(asItem(selected_.company), sameRecord<Company>);
    stationDropdown_->setEntries<OperationCenter>(stations, stationLabel);
    stationDropdown_->setChosen<OperationCenter>(selected_.operationCenter);
}

// Keeps the order of the login reply, which decides the station draw() takes as the first one.
QList<OperationCenter> BusinessPage::companyStations() const {
    QList<OperationCenter> stations;
    if (!selected_.company)
        return stations;
    for (const OperationCenter& station : stations_) {
        if (station.idCompany == selected_.company->idCompany)
            stations.append(station);
    }
    return stations;
}
