#include "sim_state.h"

#include "record_keys.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

using Json = nlohmann::ordered_json;

struct SimState::Data {
    QString apiKey;
    std::vector<Json> businessGroups;
    std::vector<Json> companies;
    std::vector<Json> operationCenters;
    std::vector<User> users;
    std::vector<Json> printers;
};

namespace {

constexpr std::array<std::string_view, 2> kPrinterKeys{"printerName", "printerDescription"};

// Thrown while reading a seed file; load() turns it into errorString().
struct SeedProblem {
    QString what;
};

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

QString text(const Json& record, const char* key) {
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? qs(found->get<std::string>()) : QString();
}

const Json& member(const Json& object, const char* key, const QString& where) {
    const auto found = object.find(key);
    if (found == object.end())
        throw SeedProblem{QStringLiteral("%1: falta \"%2\"").arg(where, QLatin1String(key))};
    return *found;
}

const Json& array(const Json& object, const char* key) {
    const Json& value = member(object, key, QStringLiteral("semilla"));
    if (!value.is_array())
        throw SeedProblem{QStringLiteral("\"%1\" debe ser una lista").arg(QLatin1String(key))};
    return value;
}

// Rebuilds a seed record with exactly the given keys, in that order; absent values become null.
template <std::size_t N>
Json shape(const Json& source, const std::array<std::string_view, N>& keys, const QString& where) {
    if (!source.is_object())
        throw SeedProblem{QStringLiteral("%1 no es un objeto").arg(where)};
    for (auto it = source.begin(); it != source.end(); ++it) {
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
            throw SeedProblem{
                QStringLiteral("%1: clave desconocida \"%2\"").arg(where, qs(it.key()))};
    }
    Json record = Json::object();
    for (const std::string_view key : keys) {
        const std::string name(key);
        const auto found = source.find(name);
        if (found == source.end() || found->is_null())
            record[name] = nullptr;
        else if (found->is_string())
            record[name] = *found;
        else
            throw SeedProblem{QStringLiteral("%1: \"%2\" debe ser texto").arg(where, qs(name))};
    }
    return record;
}

template <std::size_t N>
std::vector<Json> shapeAll(const Json& list, const std::array<std::string_view, N>& keys,
                           const char* listName) {
    std::vector<Json> records;
    for (std::size_t i = 0; i < list.size(); ++i)
        records.push_back(
            shape(list[i], keys, QStringLiteral("%1[%2]").arg(QLatin1String(listName)).arg(i)));
    return records;
}

SimState::User readUser(const Json& source, const QString& where) {
    if (!source.is_object())
        throw SeedProblem{QStringLiteral("%1 no es un objeto").arg(where)};
    const Json& username = member(source, "username", where);
    const Json& password = member(source, "password", where);
    const Json& companies = member(source, "companies", where);
    if (!username.is_string() || !password.is_string())
        throw SeedProblem{QStringLiteral("%1: usuario y contraseña deben ser texto").arg(where)};
    if (!companies.is_array())
        throw SeedProblem{QStringLiteral("%1: \"companies\" debe ser una lista").arg(where)};

    SimState::User user;
    user.username = qs(username.get<std::string>());
    user.password = qs(password.get<std::string>());
    for (const Json& id : companies) {
        if (!id.is_string())
            throw SeedProblem{QStringLiteral("%1: ids de empresa deben ser texto").arg(where)};
        user.companyIds << qs(id.get<std::string>());
    }
    user.record = std::make_shared<const Json>(
        shape(member(source, "user", where), record_keys::user, where + QStringLiteral(".user")));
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
            throw SeedProblem{QStringLiteral("el usuario \"%1\" usa la empresa inexistente %2")
                                  .arg(user.username, id)};
    }
}

void checkReferences(const std::vector<Json>& records, const char* key,
                     const std::vector<Json>& targets, const char* listName) {
    const QSet<QString> known = idsOf(targets, key);
    for (const Json& record : records) {
        const QString id = text(record, key);
        if (!id.isNull() && !known.contains(id))
            throw SeedProblem{QStringLiteral("%1: \"%2\" %3 no existe")
                                  .arg(QLatin1String(listName), QLatin1String(key), id)};
    }
}

} // namespace

SimState::SimState() : d_(std::make_unique<Data>()) {}

SimState::~SimState() = default;

bool SimState::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("No se pudo abrir la semilla %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    const Json seed = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!seed.is_object()) {
        error_ = QStringLiteral("La semilla %1 no es un objeto JSON válido").arg(path);
        return false;
    }

    auto data = std::make_unique<Data>();
    try {
        const Json& apiKey = member(seed, "apiKey", QStringLiteral("semilla"));
        if (!apiKey.is_string() || apiKey.get<std::string>().empty())
            throw SeedProblem{QStringLiteral("\"apiKey\" debe ser un texto no vacío")};
        data->apiKey = qs(apiKey.get<std::string>());
        data->businessGroups =
            shapeAll(array(seed, "businessGroups"), record_keys::businessGroup, "businessGroups");
        data->companies = shapeAll(array(seed, "companies"), record_keys::company, "companies");
        data->operationCenters = shapeAll(array(seed, "operationCenters"),
                                          record_keys::operationCenter, "operationCenters");
        // Optional: a station without printers lists none.
        if (seed.contains("printers"))
            data->printers = shapeAll(array(seed, "printers"), kPrinterKeys, "printers");
        const Json& users = array(seed, "users");
        for (std::size_t i = 0; i < users.size(); ++i)
            data->users.push_back(readUser(users[i], QStringLiteral("users[%1]").arg(i)));

        checkReferences(data->companies, "id_business_group", data->businessGroups, "companies");
        checkReferences(data->operationCenters, "id_company", data->companies, "operationCenters");
        for (const User& user : data->users)
            checkReferences(user, data->companies);
    } catch (const SeedProblem& problem) {
        error_ = QStringLiteral("Semilla %1: %2").arg(path, problem.what);
        return false;
    }
    d_ = std::move(data);
    error_.clear();
    return true;
}

QString SimState::errorString() const {
    return error_;
}

QString SimState::apiKey() const {
    return d_->apiKey;
}

void SimState::setServedPort(quint16 port) {
    port_ = port;
}

const SimState::User* SimState::authenticate(const QString& username,
                                             const QString& password) const {
    const auto found = std::find_if(d_->users.begin(), d_->users.end(), [&](const User& user) {
        return user.username == username && user.password == password;
    });
    return found != d_->users.end() ? &*found : nullptr;
}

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
    const std::string port = std::to_string(port_);
    Json companies = Json::array();
    for (const Json& company : d_->companies) {
        if (!user.companyIds.contains(text(company, "id_company")))
            continue;
        Json served = company;
        Json& socketUrl = served["url_socket_pumps_listener"];
        if (socketUrl.is_string()) {
            std::string url = socketUrl.get<std::string>();
            for (auto at = url.find("{port}"); at != std::string::npos; at = url.find("{port}"))
                url.replace(at, 6, port);
            socketUrl = url;
        }
        companies.push_back(std::move(served));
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
