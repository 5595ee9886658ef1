#include "resources/pump_frame_decoder.h"

#include "resources/json_io.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// The JSON a pump was read from, in a form that is cheap to compare with the next frame's pump:
// its keys and text values as one run of bytes, taken where the parser laid them out one after
// another, and per field where its texts lie in that run, or the value itself when it is not a
// text. Two pumps with equal prints read into equal records.
class PumpPrint {
public:
    // Takes the print of a pump object. An object that cannot be compared this way (a nested
    // value, texts not laid out in order) gets a print that matches nothing.
    void take(simdjson::dom::object object) {
        shape_.clear();
        bytes_ = {};
        start_ = nullptr;
        end_ = nullptr;
        comparable_ = true;
        for (const auto field : object) {
            place(field.key);
            if (!comparable_)
                return;
            addValue(field.value);
            if (!comparable_)
                return;
        }
        if (start_)
            bytes_ = std::string_view(start_, static_cast<std::size_t>(end_ - start_));
    }

    // Whether the pump this print was just taken from reads exactly as the stored one.
    bool matches(const PumpPrint& stored) const {
        return comparable_ && stored.comparable_ && shape_ == stored.shape_ &&
               bytes_ == stored.kept_;
    }

    // Keeps a print just taken past the parser's next frame: its bytes are copied out of the
    // parser's buffer.
    void storeFrom(PumpPrint& taken) {
        shape_.swap(taken.shape_);
        comparable_ = taken.comparable_;
        kept_.assign(taken.bytes_);
    }

private:
    // Texts this far apart are still taken as one run (the parser puts a length and a terminator
    // between them); anything else is not compared.
    static constexpr std::ptrdiff_t kMaxGap = 8;
    static constexpr std::size_t kMaxRun = std::numeric_limits<std::uint32_t>::max();

    void place(std::string_view text) {
        const char* at = text.data();
        if (!start_) {
            start_ = at;
        } else if (at < end_ || at - end_ > kMaxGap) {
            comparable_ = false;
            return;
        }
        end_ = at + text.size();
        const auto offset = static_cast<std::size_t>(at - start_);
        if (offset > kMaxRun || text.size() > kMaxRun) {
            comparable_ = false;
            return;
        }
        shape_.push_back(std::uint64_t(offset) << 32 | text.size());
    }

    void addValue(simdjson::dom::element value) {
        using simdjson::dom::element_type;
        const element_type type = value.type();
        shape_.push_back(static_cast<std::uint64_t>(type));
        switch (type) {
        case element_type::STRING:
            place(value.get_string().value_unsafe());
            return;
        case element_type::INT64:
            shape_.push_back(static_cast<std::uint64_t>(value.get_int64().value_unsafe()));
            return;
        case element_type::UINT64:
            shape_.push_back(value.get_uint64().value_unsafe());
            return;
        case element_type::DOUBLE:
            shape_.push_back(std::bit_cast<std::uint64_t>(value.get_double().value_unsafe()));
            return;
        case element_type::BOOL:
            shape_.push_back(value.get_bool().value_unsafe() ? 1 : 0);
            return;
        case element_type::NULL_VALUE:
            return;
        case element_type::ARRAY:
        case element_type::OBJECT:
            comparable_ = false;
            return;
        }
    }

    std::vector<std::uint64_t> shape_;
    std::string_view bytes_; // a print just taken: in the parser's buffer
    std::string kept_;       // a stored print: its own copy
    const char* start_ = nullptr;
    const char* end_ = nullptr;
    bool comparable_ = false;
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

    // The last frame read: its pumps, where each came from, and which were kept from the frame
    // before.
    QList<Pump> pumps;
    std::vector<PumpPrint> prints;
    std::vector<bool> unchanged;
    PumpPrint scratch;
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

Pump readPump(simdjson::dom::object object, TextPool& pool) {
    Pump pump;
    // A key given twice is read twice and the last one stays, as the document reader does.
    for (const auto field : object)
        readField(pump, field.key, field.value, pool);
    return pump;
}

simdjson::dom::array readArray(simdjson::dom::parser& parser, std::string_view content) {
    element document;
    if (parser.parse(content.data(), content.size()).get(document))
        throw Malformed{};
    simdjson::dom::array array;
    if (document.get_array().get(array))
        throw Malformed{};
    return array;
}

} // namespace

PumpFrameDecoder::PumpFrameDecoder() : parsers_(std::make_unique<Parsers>()) {}

PumpFrameDecoder::~PumpFrameDecoder() = default;

std::optional<QList<Pump>> PumpFrameDecoder::decode(const QByteArray& body) {
    if (!read(body))
        return std::nullopt;
    return parsers_->pumps;
}

const QList<Pump>& PumpFrameDecoder::lastPumps() const {
    return parsers_->pumps;
}

bool PumpFrameDecoder::isUnchanged(qsizetype index) const {
    const std::vector<bool>& unchanged = parsers_->unchanged;
    return index >= 0 && static_cast<std::size_t>(index) < unchanged.size() &&
           unchanged[static_cast<std::size_t>(index)];
}

void PumpFrameDecoder::forget() {
    parsers_->pumps.clear();
    parsers_->prints.clear();
    parsers_->unchanged.clear();
}

bool PumpFrameDecoder::read(const QByteArray& body) {
    try {
        if (readFast(body))
            return true;
    } catch (const Malformed&) {
        // The fast reader refuses some frames the record reader accepts for reasons that have
        // nothing to do with pumps: a number beyond 64 bits or nesting deeper than it goes, in a
        // key nobody reads. Such a frame is read again the ordinary way, so the two readers
        // never disagree on what reaches the grid.
        forget();
        if (std::optional<QList<Pump>> pumps = decodeWithRecordReader(body)) {
            parsers_->pumps = std::move(*pumps);
            parsers_->unchanged.assign(static_cast<std::size_t>(parsers_->pumps.size()), false);
            return true;
        }
    }
    forget();
    return false;
}

bool PumpFrameDecoder::readFast(const QByteArray& body) {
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
        return false;
    std::string_view inner;
    if (content->get_string().get(inner))
        throw Malformed{};
    const simdjson::dom::array array = readArray(parsers_->inner, inner);

    Parsers& state = *parsers_;
    const std::size_t count = array.size();
    const std::size_t before = state.prints.size();
    state.prints.resize(count);
    state.unchanged.assign(count, false);
    state.pumps.resize(static_cast<qsizetype>(count));
    std::size_t index = 0;
    for (const element value : array) {
        simdjson::dom::object pump;
        if (value.get_object().get(pump))
            throw Malformed{};
        state.scratch.take(pump);
        if (index < before && state.scratch.matches(state.prints[index])) {
            state.unchanged[index] = true;
        } else {
            state.pumps[static_cast<qsizetype>(index)] = readPump(pump, state.texts);
            state.prints[index].storeFrom(state.scratch);
        }
        ++index;
    }
    return true;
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
