#include "resources/products_reply_decoder.h"

#include "resources/json_io.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <simdjson.h>
#include <string_view>
#include <vector>

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// The fast reader gives up; the record reader then has the last word.
struct Refused {};

using TextMember = std::optional<QString> Product::*;

struct ProductKey {
    std::string_view key;
    TextMember member;
};

// Every key Product::fromJson reads, in the order the server sends them.
constexpr ProductKey kProductKeys[] = {
    {"id_business_group", &Product::idBusinessGroup},
    {"id_operation_center", &Product::idOperationCenter},
    {"id_warehouse", &Product::idWarehouse},
    {"id_product", &Product::idProduct},
    {"id_existence", &Product::idExistence},
    {"product_code", &Product::productCode},
    {"physical_code", &Product::physicalCode},
    {"product_name", &Product::productName},
    {"alternate_product_name", &Product::alternateProductName},
    {"is_quantity_decimal", &Product::isQuantityDecimal},
    {"is_open_price", &Product::isOpenPrice},
    {"inventory_type", &Product::inventoryType},
    {"purchase_date", &Product::purchaseDate},
    {"id_economic_activity", &Product::idEconomicActivity},
    {"id_brand", &Product::idBrand},
    {"brand_name", &Product::brandName},
    {"id_model", &Product::idModel},
    {"model_name", &Product::modelName},
    {"id_unit_measurement", &Product::idUnitMeasurement},
    {"code_symbol", &Product::codeSymbol},
    {"id_currency", &Product::idCurrency},
    {"name_currency", &Product::nameCurrency},
    {"description", &Product::description},
    {"unit_measurement_code", &Product::unitMeasurementCode},
    {"cd_type_product", &Product::cdTypeProduct},
    {"ds_type_product", &Product::dsTypeProduct},
    {"product_third_code", &Product::productThirdCode},
    {"is_sales_pos", &Product::isSalesPos},
    {"id_type_product", &Product::idTypeProduct},
    {"is_affecting_inventory", &Product::isAffectingInventory},
    {"id_price_list", &Product::idPriceList},
    {"id_list_price_detail", &Product::idListPriceDetail},
    {"start_date", &Product::startDate},
    {"unit_price", &Product::unitPrice},
    {"unit_cost", &Product::unitCost},
    {"amount_reserved", &Product::amountReserved},
    {"quantity_current_period", &Product::quantityCurrentPeriod},
    {"is_composite_product", &Product::isCompositeProduct},
    {"it_is_taxes", &Product::itIsTaxes},
    {"id_tax", &Product::idTax},
    {"cd_tax", &Product::cdTax},
    {"ds_tax", &Product::dsTax},
    {"id_tax_detail", &Product::idTaxDetail},
    {"cd_tax_detail", &Product::cdTaxDetail},
    {"porcent_tax", &Product::porcentTax},
    {"tax_detail", &Product::taxDetail},
    {"background_color", &Product::backgroundColor},
    {"has_taxes", &Product::hasTaxes},
};
constexpr std::size_t kProductKeyCount = std::size(kProductKeys);
constexpr std::uint8_t kNotAProductKey = 0xFF;
static_assert(kProductKeyCount < kNotAProductKey);

std::uint8_t productKeyIndex(std::string_view key) {
    for (std::size_t i = 0; i < kProductKeyCount; ++i) {
        if (kProductKeys[i].key == key)
            return static_cast<std::uint8_t>(i);
    }
    return kNotAProductKey;
}

// Missing or null: nothing; a string: its text; anything else is refused (JsonIo::readText).
std::optional<QString> readText(element value) {
    switch (value.type()) {
    case element_type::NULL_VALUE:
        return std::nullopt;
    case element_type::STRING: {
        const std::string_view bytes = value.get_string().value_unsafe();
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    default:
        throw Refused{};
    }
}

std::optional<QString> readText(const std::optional<element>& value) {
    return value ? readText(*value) : std::nullopt;
}

simdjson::dom::array arrayOf(element value) {
    simdjson::dom::array array;
    if (value.get_array().get(array))
        throw Refused{};
    return array;
}

// Missing or null: nothing; a list of strings: every one; anything else is refused
// (JsonIo::readTextList).
std::optional<QList<QString>> readTextList(const std::optional<element>& value) {
    if (!value || value->is_null())
        return std::nullopt;
    QList<QString> texts;
    for (const element item : arrayOf(*value)) {
        if (!item.is_string())
            throw Refused{};
        texts.append(*readText(item));
    }
    return texts;
}

// The products of one reply share their keys' order, so each position remembers which key it held
// in the product before: a key then costs one comparison instead of a search of the table.
class KeyOrder {
public:
    std::uint8_t indexAt(std::size_t position, std::string_view key) {
        if (position < order_.size()) {
            const std::uint8_t guess = order_[position];
            if (guess != kNotAProductKey && kProductKeys[guess].key == key)
                return guess;
        }
        const std::uint8_t index = productKeyIndex(key);
        if (position < kMaxPositions) {
            if (position >= order_.size())
                order_.resize(position + 1, kNotAProductKey);
            order_[position] = index;
        }
        return index;
    }

private:
    static constexpr std::size_t kMaxPositions = 4 * kProductKeyCount;
    std::vector<std::uint8_t> order_;
};

// A key given twice is read twice and the last one stays, as the record reader keeps it.
void readProduct(simdjson::dom::object object, Product& product, KeyOrder& order) {
    std::size_t position = 0;
    for (const auto field : object) {
        const std::uint8_t index = order.indexAt(position++, field.key);
        if (index != kNotAProductKey)
            product.*kProductKeys[index].member = readText(field.value);
        // Other keys are not ours to read.
    }
}

// Missing or null: nothing; a list of objects: one product each; anything else is refused
// (JsonIo::readList).
std::optional<QList<Product>> readProducts(const std::optional<element>& value, KeyOrder& order) {
    if (!value || value->is_null())
        return std::nullopt;
    const simdjson::dom::array array = arrayOf(*value);
    QList<Product> list;
    list.reserve(static_cast<qsizetype>(array.size()));
    for (const element item : array) {
        simdjson::dom::object object;
        if (item.get_object().get(object))
            throw Refused{};
        readProduct(object, list.emplaceBack(), order);
    }
    return list;
}

// The reply read straight from the parser's document; Refused where the fast reader gives up.
ProductsResponse readFast(simdjson::dom::parser& parser, KeyOrder& order, std::string_view json) {
    // The record reader skips one byte-order mark at the start of the text (the reply's own first
    // one never gets here: the charset decoder drops it); the fast parser knows none.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (json.starts_with(kByteOrderMark))
        json.remove_prefix(kByteOrderMark.size());
    element document;
    if (parser.parse(json.data(), json.size(), false).get(document))
        throw Refused{};
    simdjson::dom::object object;
    if (document.get_object().get(object))
        throw Refused{};

    std::optional<element> status, msg, errors, recordsTotal, list;
    for (const auto field : object) {
        if (field.key == "status")
            status = field.value;
        else if (field.key == "msg")
            msg = field.value;
        else if (field.key == "errors")
            errors = field.value;
        else if (field.key == "recordsTotal")
            recordsTotal = field.value;
        else if (field.key == "products")
            list = field.value;
    }
    ProductsResponse response;
    response.base.status = readText(status);
    response.base.msg = readText(msg);
    response.base.errors = readTextList(errors);
    response.base.recordsTotal = readText(recordsTotal);
    response.products = readProducts(list, order);
    return response;
}

// What ApiProvider::send and ProductsResponse::fromJson make of the text.
ProductsResponse readWithRecordReader(const QByteArray& utf8) {
    const Json json = JsonIo::parse(utf8);
    if (!json.is_object())
        throw JsonTypeError("the reply is not a JSON object");
    return ProductsResponse::fromJson(json);
}

} // namespace

struct ProductsReplyDecoder::State {
    // The document parser, not the streaming one: it picks the fastest kernels of the machine at
    // run time, where the streaming one is fixed at compile time (the slowest, for a portable
    // build), and it checks the whole text, as the record reader does, not only what is read.
    simdjson::dom::parser parser;
    KeyOrder order;
};

ProductsReplyDecoder::ProductsReplyDecoder() : state_(std::make_unique<State>()) {}

ProductsReplyDecoder::~ProductsReplyDecoder() = default;

ProductsResponse ProductsReplyDecoder::decode(const QString& text) {
    // The same bytes the record reader parses (JsonIo::parse of the text).
    QByteArray utf8 = text.toUtf8();
    // The parser may read a little past the end, which must still be the buffer's; it usually
    // has the room already.
    if (utf8.capacity() - utf8.size() < qsizetype(simdjson::SIMDJSON_PADDING))
        utf8.reserve(utf8.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    try {
        return readFast(state_->parser, state_->order,
                        std::string_view(utf8.constData(), std::size_t(utf8.size())));
    } catch (const Refused&) {
        // Refused for a wrong type, which the record reader refuses too, or for what only the
        // fast parser refuses (a number beyond 64 bits, nesting deeper than it goes, text after
        // a NUL byte, which the record reader takes for the end) in a key nobody reads.
    }
    return readWithRecordReader(utf8);
}
