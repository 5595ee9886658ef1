#include "resources/pump_frame_decoder.h"

#include <limits>
#include <simdjson.h>
#include <string_view>

namespace od = simdjson::ondemand;

struct PumpFrameDecoder::Parsers {
    // The outer text must stay alive while the inner one is read, so each level has its parser.
    od::parser outer;
    od::parser inner;
};

namespace {

struct Malformed {};

std::optional<QString> text(od::value value) {
    if (value.is_null())
        return std::nullopt;
    std::string_view view;
    if (value.get_string().get(view))
        throw Malformed{};
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

std::optional<qint64> integer(od::value value) {
    if (value.is_null())
        return std::nullopt;
    od::number_type type;
    if (value.get_number_type().get(type))
        throw Malformed{};
    if (type == od::number_type::signed_integer) {
        int64_t number = 0;
        if (value.get_int64().get(number))
            throw Malformed{};
        return number;
    }
    // Unsigned values that still fit are accepted, as by the document reader.
    uint64_t big = 0;
    if (type == od::number_type::unsigned_integer && !value.get_uint64().get(big) &&
        big <= static_cast<uint64_t>(std::numeric_limits<qint64>::max()))
        return static_cast<qint64>(big);
    throw Malformed{};
}

void readField(Pump& pump, std::string_view key, od::value value) {
    using TextMember = std::optional<QString> Pump::*;
    struct TextKey {
        std::string_view key;
        TextMember member;
    };
    static constexpr TextKey kTextKeys[] = {
        {"fp", &Pump::fp},
        {"idUser", &Pump::idUser},
        {"idPerson", &Pump::idPerson},
        {"idGasAuthorization", &Pump::idGasAuthorization},
        {"personName", &Pump::personName},
        {"createdAt", &Pump::createdAt},
        {"idProduct", &Pump::idProduct},
        {"productName", &Pump::productName},
        {"omni", &Pump::omni},
        {"amount", &Pump::amount},
        {"volume", &Pump::volume},
        {"nozzle", &Pump::nozzle},
        {"authPos", &Pump::authPos},
        {"transId", &Pump::transId},
        {"endTime", &Pump::endTime},
        {"idGasAuthType", &Pump::idGasAuthType},
        {"tstat", &Pump::tstat},
        {"pstat", &Pump::pstat},
        {"ft", &Pump::ft},
        {"ppu", &Pump::ppu},
        {"status", &Pump::status},
    };
    for (const TextKey& entry : kTextKeys) {
        if (entry.key == key) {
            pump.*entry.member = text(value);
            return;
        }
    }
    if (key == "id")
        pump.id = integer(value);
    else if (key == "idOperationCenter")
        pump.idOperationCenter = integer(value);
    else if (key == "idCompany")
        pump.idCompany = integer(value);
    // Other keys are not ours to read.
}

Pump readPump(od::value element) {
    od::object object;
    if (element.get_object().get(object))
        throw Malformed{};
    Pump pump;
    for (auto field : object) {
        std::string_view key;
        od::value value;
        if (field.unescaped_key().get(key) || field.value().get(value))
            throw Malformed{};
        readField(pump, key, value);
    }
    return pump;
}

QList<Pump> readPumps(od::parser& parser, std::string_view content) {
    const simdjson::padded_string padded(content);
    od::document document;
    if (parser.iterate(padded).get(document))
        throw Malformed{};
    od::array array;
    if (document.get_array().get(array))
        throw Malformed{};
    QList<Pump> pumps;
    for (auto element : array) {
        od::value value;
        if (element.get(value))
            throw Malformed{};
        pumps.append(readPump(value));
    }
    return pumps;
}

} // namespace

PumpFrameDecoder::PumpFrameDecoder() : parsers_(std::make_unique<Parsers>()) {}

PumpFrameDecoder::~PumpFrameDecoder() = default;

std::optional<QList<Pump>> PumpFrameDecoder::decode(const QByteArray& body) {
    try {
        const simdjson::padded_string padded(body.constData(), static_cast<size_t>(body.size()));
        od::document document;
        if (parsers_->outer.iterate(padded).get(document))
            return std::nullopt;
        od::object object;
        if (document.get_object().get(object))
            return std::nullopt;
        od::value content;
        const auto error = object.find_field_unordered("content").get(content);
        if (error == simdjson::NO_SUCH_FIELD)
            return std::nullopt;
        if (error || content.is_null())
            return std::nullopt;
        std::string_view inner;
        if (content.get_string().get(inner))
            return std::nullopt;
        return readPumps(parsers_->inner, inner);
    } catch (const Malformed&) {
        return std::nullopt;
    } catch (const simdjson::simdjson_error&) {
        return std::nullopt;
    }
}
