#pragma once

#include "station_simulator.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QUrl>
#include <nlohmann/json.hpp>

// Raw HTTP calls to a station simulator on loopback, for the tests of the simulator's own
// endpoints: the path goes out exactly as given (percent-encoding and query included), the
// API key is added unless a test leaves it out, and each attendant's tag login is made once and
// its APP-token reused. Create it after the simulator has started and drop it before.
class SimHttp {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using Json = nlohmann::ordered_json;

    struct Result {
        bool finished = false;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        int status = 0; // 0 when no HTTP answer arrived
        QByteArray body;
        Json json; // discarded (not an object) when the body is not JSON
    };

    static constexpr int kTimeoutMs = 5000;

    explicit SimHttp(const StationSimulator& sim) : sim_(sim) {
        nam_.setProxy(QNetworkProxy::NoProxy);
    }

    // path is relative to "/api-gas", already percent-encoded, with its query if any.
    Result send(const QByteArray& method, const QString& path, Headers headers = {},
                const QByteArray& body = {}, bool withKey = true) {
        const QByteArray url = (sim_.address() + QStringLiteral("/api-gas") + path).toUtf8();
        QNetworkRequest request(QUrl::fromEncoded(url, QUrl::StrictMode));
        if (withKey)
            headers.emplaceFront("API-key", sim_.apiKey().toUtf8());
        if (!body.isEmpty())
            headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply* reply = nam_.sendCustomRequest(request, method, body);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        Result result;
        result.finished = reply->isFinished() || finished.wait(kTimeoutMs);
        result.error = reply->error();
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.json = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
        reply->deleteLater();
        return result;
    }

    // The APP-token of the attendant's tag login (made on first use); empty for a refused tag.
    QByteArray tokenOf(const QString& tag) {
        if (!tokens_.contains(tag)) {
            const Json body{{"tag", tag.toStdString()}, {"company", ""}, {"bussinnesGroup", ""}};
            const Result login = send("POST", QStringLiteral("/public/auth/pc/loginTag"), {},
                                      QByteArray::fromStdString(body.dump()));
            if (login.json.is_object() && login.json.contains("APP-token") &&
                login.json.at("APP-token").is_string())
                tokens_.insert(
                    tag, QByteArray::fromStdString(login.json.at("APP-token").get<std::string>()));
        }
        return tokens_.value(tag);
    }

    // headers with the attendant's APP-token added.
    Headers as(const QString& tag, Headers headers = {}) {
        headers.emplaceBack("APP-token", tokenOf(tag));
        return headers;
    }

private:
    const StationSimulator& sim_;
    QNetworkAccessManager nam_;
    QHash<QString, QByteArray> tokens_;
};
