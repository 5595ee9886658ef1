#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json_fwd.hpp>

// What the simulator answers to one request: either the reply an endpoint computed, or a reply a
// test queued in advance to provoke a particular client behaviour.
struct ScriptedReply {
    int status = 200;
    QByteArray contentType = "application/json;charset=UTF-8";
    QByteArray body;
    int delayMs = 0; // wait before answering
    // Close the TCP connection without any answer. A plain Qt network client may resend the
    // request once on a new connection (the terminal's own client never does), so tests that
    // use one directly queue two drops to make it give up.
    bool dropConnection = false;
    bool useNormal = false; // after the delay, answer as the endpoint normally would
    // Carry the request out at once, as the endpoint normally would, and then deliver its
    // answer as scripted: dropped (dropConnection) or only after delayMs. The station holds
    // the effect while the client hears nothing, or hears it after it gave up.
    bool carryOutFirst = false;

    // {"status":status,"msg":msg} encoded as UTF-8.
    static ScriptedReply envelope(const QString& status, const QString& msg, int httpStatus = 200);
    static ScriptedReply refusal(const QString& msg);
    static ScriptedReply malformedBody();
    static ScriptedReply json(const QByteArray& body, int status = 200);
    // The object encoded as UTF-8, keys in their order.
    static ScriptedReply object(const nlohmann::ordered_json& body, int status = 200);
    static ScriptedReply latin1(const QString& jsonText);
    static ScriptedReply serverError(const QString& msg);
    static ScriptedReply delayed(int ms);
    static ScriptedReply dropped();
    // "Carry it out, then drop the connection": the effect is made, no answer is sent.
    static ScriptedReply carriedOutThenDropped();
    // "Carry it out, answer after ms": the effect is made at once, the answer waits (and is
    // lost when the client closed its connection meanwhile).
    static ScriptedReply carriedOutAnsweredAfter(int ms);
};
