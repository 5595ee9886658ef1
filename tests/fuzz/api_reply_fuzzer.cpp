// The server replies, read the way the API client reads them once they have arrived: the body
// decoded in the charset its Content-Type names (ApiProvider::decodeBody), parsed, required to be
// an object, then read by the reply records. The input's first line is the Content-Type value,
// the rest is the body. Properties:
// - a reply either reads or fails with ApiError or JsonTypeError, the two errors the callers
//   handle; no other exception, no crash;
// - without a charset the body is ISO-8859-1; with "charset=utf-8" it is read as UTF-8 when valid
//   and refused when not;
// - every record a reply carries writes a form that reads back to the same record; the envelope
//   reads back equal. A pump writes its attendant and product keys in snake_case, which it does
//   not read back (by design): those seven come back absent and everything else equal.
#include "fuzz_check.h"
#include "model/response/documents_response.h"
#include "model/response/login_response.h"
#include "model/response/login_tag_response.h"
#include "model/response/pump_continue_response.h"
#include "model/response/pump_monitor_response.h"
#include "model/response/transactions_response.h"
#include "resources/api_error.h"
#include "resources/api_provider.h"
#include "resources/json_io.h"

#include <QStringDecoder>
#include <QUtf8StringView>
#include <cstddef>
#include <cstdint>

namespace {

const QByteArray kUtf8Json = "application/json; charset=utf-8";

// What ApiProvider::send does with a reply body that arrived.
Json readReply(const QByteArray& body, const QByteArray& contentType) {
    Json json = JsonIo::parse(ApiProvider::decodeBody(body, contentType));
    if (!json.is_object())
        throw JsonTypeError("the reply is not a JSON object");
    return json;
}

template <class T>
void checkRecord(const T& record) {
    const Json written = record.toJson();
    FUZZ_CHECK(T::fromJson(written).toJson() == written);
}

template <class T>
void checkRecords(const std::optional<QList<T>>& records) {
    if (records) {
        for (const T& record : *records)
            checkRecord(record);
    }
}

template <class T>
void checkRecord(const std::optional<T>& record) {
    if (record)
        checkRecord(*record);
}

void checkBase(const BaseResponse& base) {
    FUZZ_CHECK(BaseResponse::fromJson(base.toJson()) == base);
}

void checkPump(const Pump& pump) {
    Json expected = pump.toJson();
    for (const char* key : {"id_user", "id_person", "id_gas_authorization", "person_name",
                            "created_at", "id_product", "product_name"})
        expected[key] = nullptr;
    const Pump reread = Pump::fromJson(pump.toJson());
    FUZZ_CHECK(reread.toJson() == expected);
    // What reads back is a fixed point from then on.
    FUZZ_CHECK(Pump::fromJson(reread.toJson()).toJson() == expected);
}

void readLogin(const Json& json) {
    const LoginResponse reply = LoginResponse::fromJson(json);
    checkBase(reply.base);
    checkRecord(reply.user);
    checkRecords(reply.businessGroup);
    checkRecords(reply.companies);
    checkRecords(reply.operationCenter);
}

void readLoginTag(const Json& json) {
    const LoginTagResponse reply = LoginTagResponse::fromJson(json);
    checkBase(reply.base);
    const Json written = reply.toJson();
    FUZZ_CHECK(LoginTagResponse::fromJson(written).toJson() == written);
    checkRecord(reply.user);
    checkRecord(reply.company);
    checkRecords(reply.operationCenter);
    checkRecords(reply.activityEconomic);
    checkRecord(reply.working);
    checkRecord(reply.salePoint);
    checkRecord(reply.schedule);
}

void readPumpMonitor(const Json& json) {
    const PumpMonitorResponse reply = PumpMonitorResponse::fromJson(json);
    checkBase(reply.base);
    if (reply.monitor) {
        for (const Pump& pump : *reply.monitor)
            checkPump(pump);
    }
}

void readPumpContinue(const Json& json) {
    const PumpContinueResponse reply = PumpContinueResponse::fromJson(json);
    checkBase(reply.base);
    checkRecord(reply.authorization);
    checkRecord(reply.product);
    if (reply.pumpData)
        checkPump(*reply.pumpData);
}

void readDocuments(const Json& json) {
    const DocumentsResponse reply = DocumentsResponse::fromJson(json);
    checkBase(reply.base);
    checkRecords(reply.documents);
}

void readTransactions(const Json& json) {
    const TransactionsResponse reply = TransactionsResponse::fromJson(json);
    checkBase(reply.base);
    checkRecords(reply.authorization);
}

void checkCharsets(const QByteArray& body) {
    FUZZ_CHECK(ApiProvider::decodeBody(body, "application/json") == QString::fromLatin1(body));
    const bool valid = QUtf8StringView(body.constData(), body.size()).isValidUtf8();
    try {
        // The decoder drops the byte-order mark a body may start with, and only that one: a
        // second one is a character of the text. (QString::fromUtf8 drops the first one too, so
        // it cannot tell.)
        const QByteArray bom("\xEF\xBB\xBF");
        QStringDecoder keepingMarks(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        const QString expected = keepingMarks.decode(body.startsWith(bom) ? body.mid(3) : body);
        FUZZ_CHECK(ApiProvider::decodeBody(body, kUtf8Json) == expected);
        FUZZ_CHECK(valid);
    } catch (const ApiError&) {
        FUZZ_CHECK(!valid);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = fuzzBytes(data, size);
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray contentType = lineEnd < 0 ? QByteArray() : input.left(lineEnd);
    const QByteArray body = lineEnd < 0 ? input : input.mid(lineEnd + 1);

    checkCharsets(body);

    Json json;
    try {
        json = readReply(body, contentType);
    } catch (const ApiError&) {
        return 0;
    } catch (const JsonTypeError&) {
        return 0;
    }
    for (void (*read)(const Json&) : {readLogin, readLoginTag, readPumpMonitor, readPumpContinue,
                                      readDocuments, readTransactions}) {
        try {
            read(json);
        } catch (const JsonTypeError&) {
            // A reply of another shape: this reader refuses it as a whole.
        }
    }
    return 0;
}
