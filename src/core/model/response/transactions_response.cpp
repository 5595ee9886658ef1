/*
 * Reads the finished dispenses of a pump; here "authorization" is a list of transactions, not a
 * single authorization record.
 */
#include "model/response/transactions_response.h"

#include "resources/json_io.h"

TransactionsResponse TransactionsResponse::fromJson(const Json& json) {
    JsonIo::requireObject(json, "transactions reply");
    TransactionsResponse response;
    response.base = BaseResponse::fromJson(json);
    response.authorization = JsonIo::readList<Transaction>(json, "authorization");
    return response;
}
