/*
 * Each factory starts from a default reply (200, UTF-8 JSON, no delay) and sets just the fields
 * that differ. Replies with UTF-8 text end in json(), refusals and server errors by way of
 * envelope(). The delayed and dropped ones leave the body empty and only set flags for the sender
 * to act on.
 */
#include "scripted_reply.h"

#include <nlohmann/json.hpp>

ScriptedReply ScriptedReply::envelope(const QString& status, const QString& msg, int httpStatus) {
    nlohmann::ordered_json object;
    object["status"] = status.toStdString();
    object["msg"] = msg.toStdString();
    return json(QByteArray::fromStdString(
                    object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)),
                httpStatus);
}

ScriptedReply ScriptedReply::refusal(const QString& msg) {
    // HTTP status stays 200, so only the body's "status" tells the client it was refused.
    return envelope(QStringLiteral("ERROR"), msg);
}

ScriptedReply ScriptedReply::malformedBody() {
    // Cut off in the middle, the way a reply looks when the server dies while writing it.
    return json(QByteArrayLiteral(R"({"status":"SUCCESS","msg":"Bienvenido","user":{"id_user":)"));
}

ScriptedReply ScriptedReply::json(const QByteArray& body, int status) {
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

ScriptedReply ScriptedReply::object(const nlohmann::ordered_json& body, int status) {
    // With the default strict handler, dump() would throw on invalid UTF-8; replace writes U+FFFD
    // instead.
    return json(QByteArray::fromStdString(
                    body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)),
                status);
}

ScriptedReply ScriptedReply::latin1(const QString& jsonText) {
    ScriptedReply reply;
    reply.contentType = "application/json; charset=ISO-8859-1";
    // "ñ" becomes the single byte F1; characters beyond Latin-1, such as "₡", are lost.
    reply.body = jsonText.toLatin1();
    return reply;
}

ScriptedReply ScriptedReply::serverError(const QString& msg) {
    return envelope(QStringLiteral("ERROR"), msg, 500);
}

ScriptedReply ScriptedReply::delayed(int ms) {
    ScriptedReply reply;
    reply.delayMs = ms;
    reply.useNormal = true;
    return reply;
}

ScriptedReply ScriptedReply::dropped() {
    ScriptedReply reply;
    reply.dropConnection = true;
    return reply;
}

ScriptedReply ScriptedReply::carriedOutThenDropped() {
    ScriptedReply reply;
    reply.carryOutFirst = true;
    reply.dropConnection = true;
    return reply;
}

ScriptedReply ScriptedReply::carriedOutAnsweredAfter(int ms) {
    ScriptedReply reply;
    // Unlike delayed(), the effect precedes the wait.
    reply.carryOutFirst = true;
    reply.delayMs = ms;
    return reply;
}
