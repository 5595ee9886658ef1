/*
 * Reads a pump from the server's JSON, writes it back, and derives from its raw texts what the
 * screens show and permit. Reading and writing only move values; the status codes, amounts and
 * volumes stay as received until a display method interprets them. The picture and the colour are
 * decided separately, each by an ordered chain of tests in which the first match wins, so moving a
 * test can change the result for pumps that match several. The methods share no state beyond the
 * pump's own fields.
 */
#include "model/pump.h"

#include "model/product.h"
#include "resources/json_io.h"
#include "resources/utils.h"

#include <cstdint>
#include <limits>

namespace {

// Missing or null -> nothing; a JSON integer -> its value. A text, a fraction or a number
// beyond 64 bits is a wrong type and fails the read.
std::optional<qint64> readInteger(const Json& object, const char* key) {
    const Json* value = JsonIo::find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    // The JSON library reports unsigned numbers as integers too, so this branch takes just the
    // signed ones: -5 returns here, while a parsed 5 is stored unsigned and goes to the next test.
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<qint64>();
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        // The range is checked before the cast because a larger value would not fit qint64:
        // 9223372036854775807 is accepted, and one more falls through to the throw.
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return static_cast<qint64>(number);
    }
    throw JsonTypeError(std::string("expected an integer at \"") + key + "\"");
}

// Keeps the key even without a value, as null, which readInteger turns back into an absent value.
void writeInteger(Json& object, const char* key, const std::optional<qint64>& value) {
    if (value)
        object[key] = *value;
    else
        object[key] = nullptr;
}

// An absent letter matches no code, so callers may test an optional field without checking it
// first. The comparison is exact, including case.
bool is(const std::optional<QString>& letter, const char* code) {
    return letter && *letter == QLatin1String(code);
}

QString image(const char* file) {
    return QStringLiteral(":/assets/images/") + QLatin1String(file);
}

} // namespace

// A wrongly typed integer throws out of here, so the caller gets no half-filled pump.
Pump Pump::fromJson(const Json& json) {
    JsonIo::requireObject(json, "pump");
    Pump pump;
    pump.id = readInteger(json, "id");
    pump.fp = JsonIo::readText(json, "fp");
    pump.idUser = JsonIo::readText(json, "idUser");
    pump.idPerson = JsonIo::readText(json, "idPerson");
    pump.idGasAuthorization = JsonIo::readText(json, "idGasAuthorization");
    pump.personName = JsonIo::readText(json, "personName");
    pump.createdAt = JsonIo::readText(json, "createdAt");
    pump.idProduct = JsonIo::readText(json, "idProduct");
    pump.productName = JsonIo::readText(json, "productName");
    pump.omni = JsonIo::readText(json, "omni");
    pump.amount = JsonIo::readText(json, "amount");
    pump.volume = JsonIo::readText(json, "volume");
    pump.nozzle = JsonIo::readText(json, "nozzle");
    pump.authPos = JsonIo::readText(json, "authPos");
    pump.transId = JsonIo::readText(json, "transId");
    pump.endTime = JsonIo::readText(json, "endTime");
    pump.idGasAuthType = JsonIo::readText(json, "idGasAuthType");
    pump.tstat = JsonIo::readText(json, "tstat");
    pump.pstat = JsonIo::readText(json, "pstat");
    pump.ft = JsonIo::readText(json, "ft");
    pump.ppu = JsonIo::readText(json, "ppu");
    pump.status = JsonIo::readText(json, "status");
    pump.idOperationCenter = readInteger(json, "idOperationCenter");
    pump.idCompany = readInteger(json, "idCompany");
    return pump;
}

// The JSON type keeps insertion order, so the order of these statements is the order of the keys
// in the output.
Json Pump::toJson() const {
    Json json = Json::object();
    writeInteger(json, "id", id);
    JsonIo::writeText(json, "fp", fp);
    JsonIo::writeText(json, "id_user", idUser);
    JsonIo::writeText(json, "id_person", idPerson);
    JsonIo::writeText(json, "id_gas_authorization", idGasAuthorization);
    JsonIo::writeText(json, "person_name", personName);
    JsonIo::writeText(json, "created_at", createdAt);
    JsonIo::writeText(json, "id_product", idProduct);
    JsonIo::writeText(json, "product_name", productName);
    JsonIo::writeText(json, "omni", omni);
    JsonIo::writeText(json, "amount", amount);
    JsonIo::writeText(json, "volume", volume);
    JsonIo::writeText(json, "nozzle", nozzle);
    JsonIo::writeText(json, "authPos", authPos);
    JsonIo::writeText(json, "transId", transId);
    JsonIo::writeText(json, "endTime", endTime);
    JsonIo::writeText(json, "idGasAuthType", idGasAuthType);
    JsonIo::writeText(json, "tstat", tstat);
    JsonIo::writeText(json, "pstat", pstat);
    JsonIo::writeText(json, "ft", ft);
    JsonIo::writeText(json, "ppu", ppu);
    JsonIo::writeText(json, "status", status);
    writeInteger(json, "idOperationCenter", idOperationCenter);
    writeInteger(json, "idCompany", idCompany);
    return json;
}

bool Pump::hasPersonName() const {
    return Utils::isNotEmpty(personName);
}

// An amount counts only on a taken pump: "5000" without an attendant name gives false here,
// although getFormattedAmount would still format it.
bool Pump::hasAmount() const {
    return hasPersonName() && Utils::isNotEmpty(amount);
}

bool Pump::hasVolume() const {
    return hasPersonName() && Utils::isNotEmpty(volume);
}

// Needs both the id and the name, whereas getColor works from the id alone.
bool Pump::hasProduct() const {
    return Utils::isNotEmpty(idProduct) && Utils::isNotEmpty(productName);
}

QString Pump::getFormattedAmount() const {
    // This test has to come before the dereference below, which requires a value.
    if (!Utils::isNotEmpty(amount))
        return QString();
    return Utils::getAmount(*amount, 0).value_or(QString());
}

QString Pump::getFormattedVolume() const {
    if (!Utils::isNotEmpty(volume))
        return QString();
    // The unit is added only to a volume that could be formatted, so a bad text never yields a
    // lone " L".
    const std::optional<QString> litres = Utils::getQuantity(*volume, 2);
    return litres ? *litres + QStringLiteral(" L") : QString();
}

QString Pump::getPumpImagePath() const {
    const std::optional<QString>& t = tstat;
    const std::optional<QString>& p = pstat;
    // An absent status counts as blocked, and this outranks the offline test: a blocked pump
    // without codes shows the blocked picture.
    if (!status || is(status, "0"))
        return image("pump_blocked.png");
    // From here on both codes are present; the tests below look for their letters only.
    if (!t || !p)
        return image("pump_offline.png");
    if (is(t, "I") && is(p, "i"))
        return image("pump_idle.png");
    if (is(p, "p"))
        return image("pump_pumping.png");
    // Must stay above the later test for "s" alone: "A" with "s" is pumping, while "S" with "s"
    // goes on to the saving picture.
    if (is(t, "A") && is(p, "s"))
        return image("pump_pumping.png");
    if (is(t, "A") && is(p, "a"))
        return image("pump_ready.png");
    if (is(p, "u"))
        return image("pump_ready.png");
    if (is(t, "C") && is(p, "i"))
        return image("pump_saving.png");
    if (is(t, "D") && is(p, "i"))
        return image("pump_idle.png");
    if (is(t, "R") && is(p, "i"))
        return image("pump_idle.png");
    // Pairs such as "X" with "i" get this far because the earlier "i" tests each name another
    // first letter.
    if (is(t, "X") || is(p, "x"))
        return image("pump_offline.png");
    if (is(t, "S") || is(p, "s") || is(t, "e") || is(t, "B"))
        return image("pump_saving.png");
    if ((is(t, "A") || is(t, "Z")) && is(p, "i")) {
        // An authorized pump shows what kind of dispense it was authorized for.
        if (is(idGasAuthType, "3"))
            return image("pump_volume.png");
        if (is(idGasAuthType, "1"))
            return image("pump_full.png");
        // Any other type, an absent one included, ends here; "A" with "i" and type "2" gives this
        // picture.
        return image("pump_ammount.png");
    }
    // Pairs that no test names look idle, for example "I" with "a".
    return image("pump_idle.png");
}

// The fuel's colour wins over the state, so a blocked pump with a known fuel keeps the fuel's
// colour. The state colours are opaque, with alpha FF.
quint32 Pump::getColor() const {
    // A product id that is not a decimal integer is malformed; it simply has no product colour.
    if (const std::optional<quint32> fuel = Product::fuelColor(idProduct))
        return *fuel;
    constexpr quint32 offlineGrey = 0xFFA5A5A6;
    constexpr quint32 enabledOrange = 0xFFF1970D;
    constexpr quint32 blockedRed = 0xFFDB1F26;
    // Grey needs both codes to be missing; with just one missing, the choice falls to the status.
    if (!tstat && !pstat)
        return offlineGrey;
    if (tstat && pstat && (is(tstat, "X") || is(pstat, "x")))
        return offlineGrey;
    // Status "1" gives orange, while "0" or an absent status falls to red, matching the blocked
    // picture's rule.
    if (status && !is(status, "0"))
        return enabledOrange;
    return blockedRed;
}

// Stricter than the idle picture: "R" with "i" looks idle but cannot be authorized, while "D" or
// "I" with "i" can. A "u" is enough with any first code that is present.
bool Pump::isAvailableToAuthorize() const {
    if (!tstat || !pstat)
        return false;
    if (is(pstat, "i") && (is(tstat, "D") || is(tstat, "I")))
        return true;
    return is(pstat, "u");
}
