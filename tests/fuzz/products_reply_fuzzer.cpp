// The product lists' reply (a pump's fuels, the shop catalogue), read the way the API client reads
// it: the body decoded in the charset its Content-Type names (ApiProvider::decodeBody), then the
// product decoder. The input's first line is the Content-Type value, the rest is the body.
// Properties:
// - the product decoder gives exactly what the record reader gives for the same text (the text
//   parsed into a JSON object, then ProductsResponse::fromJson): the same envelope and the same
//   products, every field, in order; or both refuse the reply, with JsonTypeError and nothing
//   else;
// - one decoder reads reply after reply (what it remembers of the key order of the replies
//   before changes nothing), and a new one reads the same.
#include "fuzz_check.h"
#include "products_reply_records.h"
#include "resources/api_error.h"
#include "resources/api_provider.h"
#include "resources/products_reply_decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One decoder for the whole run, as it would read one reply after another.
    static ProductsReplyDecoder reused;

    const QByteArray input = fuzzBytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray contentType = lineEnd < 0 ? QByteArray() : input.left(lineEnd);
    const QByteArray body = lineEnd < 0 ? input : input.mid(lineEnd + 1);

    QString text;
    try {
        text = ApiProvider::decodeBody(body, contentType);
    } catch (const ApiError&) {
        // Refused before any reader sees it, whichever reads it.
        return 0;
    }

    const std::optional<ProductsResponse> expected =
        productsOutcome([&] { return readProductsWithRecords(text); });
    FUZZ_CHECK(sameOutcome(productsOutcome([&] { return reused.decode(text); }), expected));
    FUZZ_CHECK(sameOutcome(productsOutcome([&] { return ProductsReplyDecoder().decode(text); }),
                           expected));
    return 0;
}
