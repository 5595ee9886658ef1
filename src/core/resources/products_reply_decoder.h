#pragma once

#include "model/response/products_response.h"

#include <QString>
#include <memory>

// Reads the reply of the product lists (a pump's fuels, the shop catalogue). A catalogue answer
// holds up to 500 articles of 48 texts each, so it is read with a SIMD parser straight into
// products rather than through the general JSON tree the other replies use, and reads exactly as
// the record reader does (the text parsed into a JSON object, then ProductsResponse::fromJson):
// the same keys, a key given twice counting with its last value, a missing or null value absent,
// anything but text where text is expected refused. A reply the fast reader refuses is read once
// more with the record reader, so the outcome is always the record reader's, its error included.
class ProductsReplyDecoder {
public:
    ProductsReplyDecoder();
    ~ProductsReplyDecoder();
    ProductsReplyDecoder(const ProductsReplyDecoder&) = delete;
    ProductsReplyDecoder& operator=(const ProductsReplyDecoder&) = delete;

    // The reply in the text the client made of the body (ApiProvider::decodeBody). Throws
    // JsonTypeError, as the record reader does, for text that is not a JSON object or holds a
    // value of the wrong type.
    ProductsResponse decode(const QString& text);

private:
    struct State;
    std::unique_ptr<State> state_;
};
