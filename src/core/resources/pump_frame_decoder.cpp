#include "resources/pump_frame_decoder.h"

#include "resources/json_io.h"

#include <functional>
#include <limits>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Frames repeat almost every value of the previous frame (numbers, states, names, dates), so
// the texts are shared rather than built anew: a hit costs a hash and a reference count instead
// of an allocation and a UTF-8 conversion. Bounded, and simply emptied when full.
class TextPool {
public:
    QString get(std::string_view bytes) {
        if (bytes.size() > kMaxPooledBytes)
            return decode(bytes);
        if (const auto found = texts_.find(bytes); found != texts_.end())
            return found->second;
        if (texts_.size() >= kMaxEntries)
            texts_.clear();
        return texts_.emplace(std::string(bytes), decode(bytes)).first->second;
    }

private:
    static constexpr std::size_t kMaxPooledBytes = 64;
    static constexpr std::size_t kMaxEntries = 4096;

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    static QString decode(std::string_view bytes) {
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

    std::unordered_map<std::string, QString, Hash, std::equal_to<>> texts_;
};

} // namespace

struct PumpFrameDecoder::Parsers {
    // The outer text must stay alive while the inner one is read, so each level has its parser.
    // The document parser (not the streaming one) is used because it picks the fastest kernels
    // of the machine at run time; the streaming one is fixed at compile time, which for a
    // portable build means the slowest.
    simdjson::dom::parser outer;
    simdjson::dom::parser inner;
    TextPool texts;
};

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

struct Malformed {};

std::optional<QString> text(element value, TextPool& pool) {
    if (value.is_null())
        return std::nullopt;
    std::string_view view;
    if (value.get_string().get(view))
        throw Malformed{};
    return pool.get(view);
}

std::optional<qint64> integer(element value) {
    switch (value.type()) {
    case element_type::NULL_VALUE:
        return std::nullopt;
    case element_type::INT64:
        return value.get_int64().value_unsafe();
    case element_type::UINT64: {
        // Unsigned values that still fit are accepted, as by the document reader.
        const uint64_t big = value.get_uint64().value_unsafe();
        if (big <= static_cast<uint64_t>(std::numeric_limits<qint64>::max()))
            return static_cast<qint64>(big);
        throw Malformed{};
    }
    default:
        throw Malformed{};
    }
}

void readField(Pump& pump, std::string_view key, element value, TextPool& pool) {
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
            pump.*entry.member = text(value, pool);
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

Pump readPump(element value, TextPool& pool) {
    simdjson::dom::object object;
    if (value.get_object().get(object))
        throw Malformed{};
    Pump pump;
    // A key given twice is read twice and the last one stays, as the document reader does.
    for (const auto field : object)
        readField(pump, field.key, field.value, pool);
    return pump;
}

QList<Pump> readPumps(simdjson::dom::parser& parser, std::string_view content, TextPool& pool) {
    element document;
    if (parser.parse(content.data(), content.size()).get(document))
        throw Malformed{};
    simdjson::dom::array array;
    if (document.get_array().get(array))
        throw Malformed{};
    QList<Pump> pumps;
    pumps.reserve(static_cast<qsizetype>(array.size()));
    for (const element value : array)
        pumps.append(readPump(value, pool));
    return pumps;
}

} // namespace

PumpFrameDecoder::PumpFrameDecoder() : parsers_(std::make_unique<Parsers>()) {}

PumpFrameDecoder::~PumpFrameDecoder() = default;

std::optional<QList<Pump>> PumpFrameDecoder::decode(const QByteArray& body) {
    try {
        return decodeFast(body);
    } catch (const Malformed&) {
        // The fast reader refuses some frames the record reader accepts for reasons that have
        // nothing to do with pumps: a number beyond 64 bits or nesting deeper than it goes, in a
        // key nobody reads. Such a frame is read again the ordinary way, so the two readers
        // never disagree on what reaches the grid.
        return decodeWithRecordReader(body);
    }
}

std::optional<QList<Pump>> PumpFrameDecoder::decodeFast(const QByteArray& body) {
    element document;
    if (parsers_->outer.parse(body.constData(), static_cast<size_t>(body.size())).get(document))
        throw Malformed{};
    simdjson::dom::object object;
    if (document.get_object().get(object))
        throw Malformed{};
    // A key given twice counts with its last value, as the record reader takes it.
    std::optional<element> content;
    for (const auto field : object) {
        if (field.key == "content")
            content = field.value;
    }
    if (!content || content->is_null())
        return std::nullopt;
    std::string_view inner;
    if (content->get_string().get(inner))
        throw Malformed{};
    return readPumps(parsers_->inner, inner, parsers_->texts);
}

std::optional<QList<Pump>> PumpFrameDecoder::decodeWithRecordReader(const QByteArray& body) {
    try {
        const Json outer = JsonIo::parse(body);
        if (!outer.is_object())
            return std::nullopt;
        const Json* content = JsonIo::find(outer, "content");
        if (!content || content->is_null() || !content->is_string())
            return std::nullopt;
        const Json list = JsonIo::parse(QByteArray::fromStdString(content->get<std::string>()));
        if (!list.is_array())
            return std::nullopt;
        QList<Pump> pumps;
        pumps.reserve(static_cast<qsizetype>(list.size()));
        for (const Json& pump : list)
            pumps.append(Pump::fromJson(pump));
        return pumps;
    } catch (const JsonTypeError&) {
        return std::nullopt;
    }
}
