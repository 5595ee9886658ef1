/*
 * Reads a seed file into stores and hands them out to the rest of the simulator. load() parses the
 * JSON, then readRecords() fills the sign-in data and checks its references, and readFeatures()
 * fills the optional stores, many of which need ones loaded before them. Everything goes into a
 * new Data that replaces the current one only when both steps succeed. A bad seed is reported by
 * throwing seed::Problem, which load() turns into an error text. Later lookups scan the records in
 * seed order, and a company's address gets the served ports at the moment it is read.
 */
#include "sim_state.h"

#include "attendant_roster.h"
#include "authorization_ledger.h"
#include "credit_line_book.h"
#include "currency_catalogue.h"
#include "customer_directory.h"
#include "deposit_book.h"
#include "dispense_history.h"
#include "document_book.h"
#include "pump_catalogue.h"
#include "pump_table.h"
#include "record_keys.h"
#include "sale_catalogues.h"
#include "seed_reader.h"
#include "shop_catalogue.h"
#include "working_day_ledger.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

using Json = nlohmann::ordered_json;

// Defined here so that the header needs only forward declarations of the stores. One object holds
// the entire loaded state, which lets load() swap it as a unit.
struct SimState::Data {
    QString apiKey;
    std::vector<Json> businessGroups;
    std::vector<Json> companies;
    std::vector<Json> operationCenters;
    std::vector<User> users;
    std::vector<Json> printers;
    std::vector<Json> products;
    PumpTable pumps;
    AttendantRoster attendants;
    SaleCatalogues catalogues;
    CustomerDirectory customers;
    CurrencyCatalogue currencies;
    WorkingDayLedger workingDays;
    DepositBook deposits;
    PumpCatalogue pumpCatalogue;
    CreditLineBook creditLines;
    AuthorizationLedger authorizations;
    DocumentBook documents;
    ShopCatalogue shop;
};

namespace {

constexpr std::array<std::string_view, 2> kPrinterKeys{"printerName", "printerDescription"};

using seed::member;
using seed::qs;
using seed::text;

// Checks the types before converting, since get<std::string>() on another JSON type throws
// nlohmann's own exception, which load() does not catch.
SimState::User readUser(const Json& source, const QString& where) {
    if (!source.is_object())
        throw seed::Problem{QStringLiteral("%1 no es un objeto").arg(where)};
    const Json& username = member(source, "username", where);
    const Json& password = member(source, "password", where);
    const Json& companies = member(source, "companies", where);
    if (!username.is_string() || !password.is_string())
        throw seed::Problem{QStringLiteral("%1: usuario y contraseña deben ser texto").arg(where)};
    if (!companies.is_array())
        throw seed::Problem{QStringLiteral("%1: \"companies\" debe ser una lista").arg(where)};

    SimState::User user;
    user.username = qs(username.get<std::string>());
    user.password = qs(password.get<std::string>());
    for (const Json& id : companies) {
        if (!id.is_string())
            throw seed::Problem{QStringLiteral("%1: ids de empresa deben ser texto").arg(where)};
        user.companyIds << qs(id.get<std::string>());
    }
    // A shared pointer works with the JSON type that the header only forward-declares, and copies
    // of a User share the one record.
    user.record = std::make_shared<const Json>(seed::shape(
        member(source, "user", where), record_keys::user, where + QStringLiteral(".user")));
    return user;
}

QSet<QString> idsOf(const std::vector<Json>& records, const char* key) {
    QSet<QString> ids;
    for (const Json& record : records)
        ids.insert(text(record, key));
    return ids;
}

void checkReferences(const SimState::User& user, const std::vector<Json>& companies) {
    const QSet<QString> known = idsOf(companies, "id_company");
    for (const QString& id : user.companyIds) {
        if (!known.contains(id))
            throw seed::Problem{QStringLiteral("el usuario \"%1\" usa la empresa inexistente %2")
                                    .arg(user.username, id)};
    }
}

void checkReferences(const std::vector<Json>& records, const char* key,
                     const std::vector<Json>& targets, const char* listName) {
    const QSet<QString> known = idsOf(targets, key);
    for (const Json& record : records) {
        const QString id = text(record, key);
        // A null id passes as no reference at all; only an id that is present must exist in the
        // target list.
        if (!id.isNull() && !known.contains(id))
            throw seed::Problem{QStringLiteral("%1: \"%2\" %3 no existe")
                                    .arg(QLatin1String(listName), QLatin1String(key), id)};
    }
}

// A seeded pump may name only its product id: its name and price come from the products.
Json withProductDetails(Json pump, const std::vector<Json>& products) {
    // A pump without a usable product id is passed on unchanged and left to PumpTable::replace(),
    // which readPumps() calls with the full list.
    if (!pump.is_object() || !pump.contains("idProduct") || !pump["idProduct"].is_string())
        return pump;
    const QString id = qs(pump["idProduct"].get<std::string>());
    const auto product = std::find_if(products.begin(), products.end(),
                                      [&](const Json& p) { return text(p, "id_product") == id; });
    if (product == products.end())
        throw seed::Problem{QStringLiteral("pumps: el producto %1 no existe").arg(id)};
    // Values the seed gives for the pump win over the product's: a pump with its own "ppu" keeps
    // it and takes just the missing name from the product.
    if (!pump.contains("productName"))
        pump["productName"] = (*product)["product_name"];
    if (!pump.contains("ppu"))
        pump["ppu"] = (*product)["unit_price"];
    return pump;
}

// "pumps" maps a station id to its list of pumps.
void readPumps(const Json& source, const std::vector<Json>& products, PumpTable& table) {
    const Json* byStation = seed::optionalObject(source, "pumps");
    if (!byStation)
        return;
    for (auto it = byStation->begin(); it != byStation->end(); ++it) {
        const QString station = qs(it.key());
        const QString where = QStringLiteral("pumps.%1").arg(station);
        // readFeatures() has added the operation centers by now, so an id unknown here belongs to
        // no operation center of the seed.
        if (!table.hasStation(station))
            throw seed::Problem{where + QStringLiteral(": la estación no existe")};
        if (!it->is_array())
            throw seed::Problem{where + QStringLiteral(" debe ser una lista")};
        Json list = Json::array();
        for (const Json& pump : *it)
            list.push_back(withProductDetails(pump, products));
        QString problem;
        if (!table.replace(station, list, &problem))
            throw seed::Problem{where + QStringLiteral(": ") + problem};
    }
}

} // namespace

// An empty Data exists from the start, so the accessors can dereference d_ before load() has
// succeeded.
SimState::SimState() : d_(std::make_unique<Data>()) {}

// Defined where Data is complete: unique_ptr needs the full type to delete it.
SimState::~SimState() = default;

bool SimState::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("No se pudo abrir la semilla %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The last argument turns parse exceptions off. Broken JSON then yields a discarded value,
    // which is not an object, so the check below covers both bad syntax and a wrong top-level
    // type.
    const Json source = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!source.is_object()) {
        error_ = QStringLiteral("La semilla %1 no es un objeto JSON válido").arg(path);
        return false;
    }

    // readFeatures() relies on records that readRecords() puts into this object, so the order of
    // the two calls is fixed.
    auto data = std::make_unique<Data>();
    try {
        readRecords(source, *data);
        readFeatures(source, *data);
    } catch (const seed::Problem& problem) {
        error_ = QStringLiteral("Semilla %1: %2").arg(path, problem.what);
        return false;
    }
    // From here on, references and User pointers taken from the old Data are dangling; callers
    // must fetch them again after a successful load().
    d_ = std::move(data);
    error_.clear();
    return true;
}

void SimState::readRecords(const Json& source, Data& data) {
    const Json& apiKey = member(source, "apiKey", QStringLiteral("semilla"));
    if (!apiKey.is_string() || apiKey.get<std::string>().empty())
        throw seed::Problem{QStringLiteral("\"apiKey\" debe ser un texto no vacío")};
    data.apiKey = qs(apiKey.get<std::string>());
    data.businessGroups =
        seed::shapeAll(seed::array(source, "businessGroups"), record_keys::businessGroup,
                       QStringLiteral("businessGroups"));
    data.companies = seed::shapeAll(seed::array(source, "companies"), record_keys::company,
                                    QStringLiteral("companies"));
    data.operationCenters =
        seed::shapeAll(seed::array(source, "operationCenters"), record_keys::operationCenter,
                       QStringLiteral("operationCenters"));
    // Optional: a station without printers lists none.
    if (const Json* printers = seed::optionalArray(source, "printers"))
        data.printers = seed::shapeAll(*printers, kPrinterKeys, QStringLiteral("printers"));
    const Json& users = seed::array(source, "users");
    for (std::size_t i = 0; i < users.size(); ++i)
        data.users.push_back(readUser(users[i], QStringLiteral("users[%1]").arg(i)));

    // The references are checked once every list is read, from the companies to their groups, then
    // from stations and users to the companies. The first broken one ends the load.
    checkReferences(data.companies, "id_business_group", data.businessGroups, "companies");
    checkReferences(data.operationCenters, "id_company", data.companies, "operationCenters");
    for (const User& user : data.users)
        checkReferences(user, data.companies);
}

// Everything beyond sign-in is optional, so a seed for one feature stays small.
void SimState::readFeatures(const Json& source, Data& data) {
    // Products come first because seeded pumps may borrow their name and price from them in
    // readPumps().
    if (const Json* products = seed::optionalArray(source, "products"))
        data.products = seed::shapeAll(*products, record_keys::product, QStringLiteral("products"));

    // Built in the same pass that registers the stations in the pump table; the attendants and the
    // deposits are loaded with it further down.
    QHash<QString, QString> stationCompanies;
    for (const Json& center : data.operationCenters) {
        const QString station = text(center, "id_operation_center");
        stationCompanies.insert(station, text(center, "id_company"));
        data.pumps.addStation(station, text(center, "id_company"));
    }
    readPumps(source, data.products, data.pumps);
    data.attendants.load(source, stationCompanies);
    QStringList companyIds;
    for (const Json& company : data.companies)
        companyIds << text(company, "id_company");
    data.catalogues.load(source, companyIds);
    data.customers.load(source);
    data.currencies.load(source);
    // The order follows the arguments: working days need the attendants, deposits the currencies
    // and catalogues, authorizations the pumps, attendants and credit lines. Moving a load above
    // one it depends on would hand it an empty store.
    data.workingDays.load(source, data.attendants);
    data.deposits.load(source, stationCompanies, data.currencies, data.catalogues);
    data.pumpCatalogue.load(source, data.products, data.pumps);
    data.creditLines.load(source, companyIds);
    data.authorizations.load(source, data.pumps, data.attendants, data.creditLines);
    data.documents.load(source, data.workingDays);
    QHash<QString, QString> priceLists;
    for (const Json& center : data.operationCenters)
        priceLists.insert(text(center, "id_operation_center"), text(center, "id_price_list"));
    // The history is built from stores that are all loaded by now and exists just for this call;
    // priceLists gives it the price list of each station.
    DispenseHistory({data.pumps, data.attendants, data.pumpCatalogue, data.workingDays,
                     data.documents, priceLists})
        .load(source, data.authorizations);
    QHash<QString, QStringList> companyActivities;
    for (const QString& company : companyIds) {
        // operator[] creates an entry even for a company without activities, so the shop receives
        // an empty list for it rather than no entry.
        QStringList& ids = companyActivities[company];
        for (const Json& activity : data.attendants.activitiesOf(company))
            ids << text(activity, "id_economic_activity");
    }
    data.shop.load(source, companyActivities);
}

QString SimState::errorString() const {
    return error_;
}

QString SimState::apiKey() const {
    return d_->apiKey;
}

// Both ports are 0 until StationSimulator::start() sets them. They are kept outside Data, so a
// later load() does not reset them.
void SimState::setServedPorts(quint16 httpPort, quint16 stompPort) {
    httpPort_ = httpPort;
    stompPort_ = stompPort;
}

// Compares both texts exactly, case included, and returns the first match in seed order. The
// pointer leads into the current Data and is valid until the next successful load().
const SimState::User* SimState::authenticate(const QString& username,
                                             const QString& password) const {
    const auto found = std::find_if(d_->users.begin(), d_->users.end(), [&](const User& user) {
        return user.username == username && user.password == password;
    });
    return found != d_->users.end() ? &*found : nullptr;
}

// Users are tied to companies, not to groups, so the groups are gathered from the user's companies
// first. The set removes repeats: two companies of one group yield that group once, in the order
// of the seed's groups.
Json SimState::businessGroupsFor(const User& user) const {
    QSet<QString> groupIds;
    for (const Json& company : d_->companies) {
        if (user.companyIds.contains(text(company, "id_company")))
            groupIds.insert(text(company, "id_business_group"));
    }
    Json groups = Json::array();
    for (const Json& group : d_->businessGroups) {
        if (groupIds.contains(text(group, "id_business_group")))
            groups.push_back(group);
    }
    return groups;
}

Json SimState::companiesFor(const User& user) const {
    Json companies = Json::array();
    for (const Json& company : d_->companies) {
        if (user.companyIds.contains(text(company, "id_company")))
            companies.push_back(served(company));
    }
    return companies;
}

Json SimState::operationCentersFor(const User& user) const {
    Json centers = Json::array();
    for (const Json& center : d_->operationCenters) {
        if (user.companyIds.contains(text(center, "id_company")))
            centers.push_back(center);
    }
    return centers;
}

Json SimState::printers() const {
    Json printers = Json::array();
    for (const Json& printer : d_->printers)
        printers.push_back(printer);
    return printers;
}

Json SimState::company(const QString& companyId) const {
    for (const Json& company : d_->companies) {
        if (text(company, "id_company") == companyId)
            return served(company);
    }
    return Json();
}

Json SimState::operationCenter(const QString& operationCenterId) const {
    for (const Json& center : d_->operationCenters) {
        if (text(center, "id_operation_center") == operationCenterId)
            return center;
    }
    return Json();
}

QString SimState::businessGroupOf(const QString& companyId) const {
    return text(company(companyId), "id_business_group");
}

Json SimState::products() const {
    Json products = Json::array();
    for (const Json& product : d_->products)
        products.push_back(product);
    return products;
}

// The writable accessors give direct access to the stores inside d_. Changes made through them
// last until the next successful load(), and the references must not be kept across it.
PumpTable& SimState::pumps() {
    return d_->pumps;
}

const PumpTable& SimState::pumps() const {
    return d_->pumps;
}

const AttendantRoster& SimState::attendants() const {
    return d_->attendants;
}

const SaleCatalogues& SimState::catalogues() const {
    return d_->catalogues;
}

const CustomerDirectory& SimState::customers() const {
    return d_->customers;
}

const CurrencyCatalogue& SimState::currencies() const {
    return d_->currencies;
}

WorkingDayLedger& SimState::workingDays() {
    return d_->workingDays;
}

const WorkingDayLedger& SimState::workingDays() const {
    return d_->workingDays;
}

DepositBook& SimState::deposits() {
    return d_->deposits;
}

const DepositBook& SimState::deposits() const {
    return d_->deposits;
}

PumpCatalogue& SimState::pumpCatalogue() {
    return d_->pumpCatalogue;
}

const PumpCatalogue& SimState::pumpCatalogue() const {
    return d_->pumpCatalogue;
}

CreditLineBook& SimState::creditLines() {
    return d_->creditLines;
}

const CreditLineBook& SimState::creditLines() const {
    return d_->creditLines;
}

AuthorizationLedger& SimState::authorizations() {
    return d_->authorizations;
}

const AuthorizationLedger& SimState::authorizations() const {
    return d_->authorizations;
}

DocumentBook& SimState::documents() {
    return d_->documents;
}

const DocumentBook& SimState::documents() const {
    return d_->documents;
}

ShopCatalogue& SimState::shop() {
    return d_->shop;
}

const ShopCatalogue& SimState::shop() const {
    return d_->shop;
}

// The company with the placeholders of its addresses replaced by the ports actually served.
Json SimState::served(const Json& company) const {
    // Works on a copy so that the stored record keeps its placeholders, and a later
    // setServedPorts() shows in the next read. With HTTP port 8080, "{port}" becomes "8080". The
    // two replacements cannot disturb each other, as "{stompPort}" does not contain "{port}" with
    // its opening brace.
    Json result = company;
    Json& socketUrl = result["url_socket_pumps_listener"];
    if (socketUrl.is_string()) {
        QString url = qs(socketUrl.get<std::string>());
        url.replace(QStringLiteral("{stompPort}"), QString::number(stompPort_));
        url.replace(QStringLiteral("{port}"), QString::number(httpPort_));
        socketUrl = url.toStdString();
    }
    return result;
}
