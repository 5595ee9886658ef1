/*
 * Builds the HTTP calls to the server and turns their replies into typed responses. A public
 * method composes the path, the JSON body and any extra headers, then hands them to call(), which
 * adds the common headers and goes through sendForText(), the one place that touches the network.
 * The reply text is read either as a JSON object by the response type or by the shared products
 * decoder. Stored company, station and business group records are read anew for the calls that
 * need them. Refused values, transport failures and undecodable replies surface as exceptions from
 * the awaited task.
 */
#include "resources/api_provider.h"

#include "resources/api_error.h"
#include "resources/bounded_reply.h"
#include "resources/json_io.h"
#include "resources/preferences_manager.h"
#include "resources/products_reply_decoder.h"
#include "resources/upload_body.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>
#include <memory>
#include <qcoro/qcoronetworkreply.h>
#include <type_traits>

namespace {

// Reads the charset parameter of a Content-Type value, empty when there is none. The name is
// matched without regard to case, while the value keeps its own: 'text/plain; Charset="UTF-8"'
// gives UTF-8, without the quotes.
QByteArray charsetOf(const QByteArray& contentType) {
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray param = part.trimmed();
        if (param.toLower().startsWith("charset=")) {
            QByteArray value = param.mid(8).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

// A stored id as the integer the server expects: nothing when the id is absent; a text that is
// not an integer fails the call.
std::optional<qint64> storedIdAsInteger(const std::optional<QString>& id, const char* what) {
    if (!id)
        return std::nullopt;
    bool ok = false;
    // An empty text does not convert either, so a stored id of "" fails the call, whereas an
    // absent id is merely left out.
    const qint64 value = id->toLongLong(&ok);
    if (!ok)
        throw ApiError(std::string("the stored ") + what + " id is not an integer");
    return value;
}

// A value taken from outside (a typed plate, a pump number the server sent) as an HTTP header
// value: control characters would let it end the header and add others of its own, so such a
// value fails the call instead.
QByteArray headerText(const QString& value, const char* what) {
    // Tab, carriage return and line feed all fall below 0x20 and are refused; a space (0x20)
    // passes, and so do characters above 0x7F, which leave as UTF-8 bytes.
    for (const QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            throw ApiError(std::string("the ") + what + " holds characters a header cannot carry");
    }
    return value.toUtf8();
}

// A pump number must name a pump: an empty one would change the path it goes into.
// A path segment named by a value from outside (a document key, a transaction id, a typed
// text): an empty one would change the path it goes into, and so would "." or "..", which no
// encoding protects (URLs decode "%2E" back to a dot).
QString requireSegment(const QString& value, const char* what) {
    // A slash passes this check, so callers must still percent-encode the result: "a/b" then
    // travels as "a%2Fb" and stays one segment.
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
        throw ApiError(std::string("the ") + what + " cannot name a path segment");
    return value;
}

// A pump number from the station goes into the path as one segment.
QString requirePumpNumber(const QString& pump) {
    if (pump.isEmpty())
        throw ApiError("the pump has no number");
    return requireSegment(pump, "pump number");
}

} // namespace

// The decoder is held by shared pointer because each products call takes its own reference, which
// keeps it alive until that call's reply is decoded, even if the provider is gone by then.
ApiProvider::ApiProvider(HttpClient client)
    : client_(std::move(client)), productsDecoder_(std::make_shared<ProductsReplyDecoder>()) {}

// The parameters are taken by value because the coroutine may suspend while the token is read, and
// a reference could dangle by then. The token is fetched for each call, so a newly stored one
// applies from the next request on; while it is empty, no APP-token header is sent.
QCoro::Task<ApiProvider::Headers> ApiProvider::getCommonHeaders(QString apiKey, bool hasBody) {
    Headers headers;
    headers.append({"API-key", apiKey.toUtf8()});
    headers.append({"APP-origen", kAppOrigin});
    headers.append({"APP-version", kAppVersion});
    headers.append({"Content-Type", hasBody ? QByteArray("application/json; charset=utf-8")
                                            : QByteArray("application/json")});
    const QString token = co_await PreferencesManager::getAppToken();
    if (!token.isEmpty())
        headers.append({"APP-token", token.toUtf8()});
    co_return headers;
}

// The first header of a name wins, and names compare without regard to case as HTTP requires:
// after "Printer", adding "printer" changes nothing.
void ApiProvider::addHeaderIfAbsent(Headers& headers, const QByteArray& name,
                                    const QByteArray& value) {
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return;
    }
    headers.append({name, value});
}

// A missing record adds no header, while a record that lacks its id adds the header with an empty
// value. Reading a record may throw, which is why the callers are coroutines: the exception then
// ends up in their task.
void ApiProvider::addCompanyHeaders(Headers& headers, bool company, bool operationCenter) {
    if (company) {
        if (const auto stored = PreferencesManager::getCompany())
            addHeaderIfAbsent(headers, "idCompany", stored->idCompany.value_or(QString()).toUtf8());
    }
    if (operationCenter) {
        if (const auto stored = PreferencesManager::getOperationCenter())
            addHeaderIfAbsent(headers, "idOperationCenter",
                              stored->idOperationCenter.value_or(QString()).toUtf8());
    }
}

// The path is appended as it stands and starts with a slash, so the base address has to come
// without a trailing one.
QString ApiProvider::endpointUrl(const QString& path) {
    return PreferencesManager::getBaseUrl() + path;
}

// Everything but letters, digits, "-", ".", "_" and "~" is escaped, so "a/b c" becomes
// "a%2Fb%20c". Dots stay as they are, which is why a segment goes through requireSegment() first.
// The result is plain ASCII, so the Latin-1 conversion loses nothing.
QString ApiProvider::encodePathSegment(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Escaping "&" and "=" keeps a value from starting a parameter of its own: "1&x=2" becomes
// "1%26x%3D2".
QString ApiProvider::encodeQueryValue(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Without a charset the bytes are read as Latin-1, where each byte is one character and decoding
// cannot fail. With one, decoding is strict: an unknown name or malformed bytes fail the call.
// Stateless makes a sequence cut off at the end count as an error instead of being held back for
// more input.
QString ApiProvider::decodeBody(const QByteArray& body, const QByteArray& contentType) {
    const QByteArray charset = charsetOf(contentType);
    QStringDecoder decoder =
        charset.isEmpty() ? QStringDecoder(QStringDecoder::Latin1)
                          : QStringDecoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        throw ApiError("the reply names an unsupported character set: " + charset.toStdString());
    // The decoder does its work when its result is converted to QString, so the type must be
    // spelled out here: with auto, hasError() would be asked before anything had been decoded.
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw ApiError("the reply is not valid " + charset.toStdString());
    return text;
}

QCoro::Task<Json> ApiProvider::send(HttpClient client, QByteArray method, QString url,
                                    Headers headers, std::optional<QByteArray> body) {
    const QString text = co_await sendForText(std::move(client), std::move(method), std::move(url),
                                              std::move(headers), std::move(body));
    Json json = JsonIo::parse(text);
    // Valid JSON such as [] or null parses without complaint, so the type is checked here; what
    // follows looks up keys and may rely on an object.
    if (!json.is_object())
        throw JsonTypeError("the reply is not a JSON object");
    co_return json;
}

// Sends one request and returns the reply's text. Everything comes by value, since the coroutine
// outlives the expression that started it. The order matters: the address is checked before
// anything is sent, the body and its reader are attached before waiting, and a failure is thrown
// before any decoding.
QCoro::Task<QString> ApiProvider::sendForText(HttpClient client, QByteArray method, QString url,
                                              Headers headers, std::optional<QByteArray> body) {
    // Strict mode makes a malformed address invalid instead of quietly repairing it.
    const QUrl target(url, QUrl::StrictMode);
    const QString scheme = target.scheme().toLower();
    // Host and scheme are tested separately because a URL can be valid without a host or with a
    // scheme such as "file". The error keeps the default notSent, which holds because no request
    // exists yet.
    if (!target.isValid() || target.isRelative() || target.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw ApiError("the server address does not form a valid URL");

    QNetworkRequest request(target);
    // This limit is on inactivity: it aborts a transfer in which no bytes move for that long. A
    // reply that trickles in steadily is held by the deadline in the client's limits instead.
    request.setTransferTimeout(client.transferTimeoutMs());
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    // Every request goes out with a body that cannot be rewound (empty when the call has none),
    // so the HTTP layer can never send it a second time on its own.
    auto* upload = new UploadBody(body.value_or(QByteArray()));
    // Qt needs the length stated when a sequential device is uploaded unbuffered, as it cannot
    // work it out. It is taken before sending, while the whole body is still unread.
    request.setHeader(QNetworkRequest::ContentLengthHeader, upload->bytesAvailable());
    // Without this attribute Qt would buffer the sequential body in memory, and a buffered body
    // can be rewound and sent again.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    QNetworkReply* reply = client.manager()->sendCustomRequest(request, method, upload);
    // The network manager does not take ownership of the upload device, and the reply exists only
    // from this point, so the body is tied to it now and is destroyed with it.
    upload->setParent(reply);
    // A request with a body starts at the event loop's next pass; started here it leaves at
    // once, so the first calls of a start travel while the window is still being built and
    // shown. Only the reply's own queued start is run, nothing else waiting in the loop.
    QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    // The reply is deleted only after it finished, never under this waiting call.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    // The body is read as it arrives, within the client's size cap and deadline.
    auto* bounded = new BoundedReply(reply, upload, client.limits());
    // Waits for the reply to finish. A network error does not throw here; it is picked up from the
    // bounded reader below.
    co_await reply;

    const QByteArray bytes = bounded->takeBody();
    // Thrown before decoding, so that a body cut short by an error or a limit is not mistaken for
    // a complete one. The exception carries how far the request got, for callers deciding whether
    // to repeat it.
    if (const std::optional<ApiError> failure = bounded->failure())
        throw *failure;

    // An error raised in decoding has the default notSent, which by the enumeration's definition
    // also covers an answer that arrived but could not be read.
    const QString text = decodeBody(bytes, reply->rawHeader("Content-Type"));
    co_return text;
}

// Common path of the typed calls. With a void Decoder the reply is parsed and read by
// Reply::fromJson; otherwise the decoder receives the raw text. Whether a body is present also
// decides the Content-Type, so a call without one must pass nothing and not an empty object.
template <class Reply, class Decoder>
QCoro::Task<Reply> ApiProvider::call(HttpClient client, QByteArray method, QString path,
                                     std::optional<Json> body, Headers extra,
                                     std::shared_ptr<Decoder> decoder) {
    // Composed before the first suspension, so a base address changed while the token is being
    // read does not affect this call.
    const QString url = endpointUrl(path);
    Headers headers = co_await getCommonHeaders(client.apiKey(), body.has_value());
    // The common headers are already in the list, so on a clash of names they win: an extra header
    // cannot replace the API key or the content type.
    for (const auto& [name, value] : extra)
        addHeaderIfAbsent(headers, name, value);
    std::optional<QByteArray> bytes;
    if (body)
        bytes = JsonIo::dump(*body).toUtf8();
    // Decided at compile time, because decoder->decode() would not compile for a void Decoder.
    // This branch bypasses send(), and with it the check that the reply is an object.
    if constexpr (!std::is_void_v<Decoder>) {
        co_return decoder->decode(
            co_await sendForText(client, method, url, std::move(headers), std::move(bytes)));
    } else {
        const Json json = co_await send(client, method, url, std::move(headers), std::move(bytes));
        co_return Reply::fromJson(json);
    }
}

// A plain function that returns the task of call(): toJson() runs at once in the caller, so an
// exception from it would be thrown directly and not through the task.
QCoro::Task<DocumentResponse> ApiProvider::doDocumentApiCall(DocumentRequest request) {
    return call<DocumentResponse>(client_, "POST", QStringLiteral("/public/pos/document"),
                                  request.toJson());
}

QCoro::Task<CustomerByNameResponse> ApiProvider::doCustomerByNameApiCall(QString name) {
    Json body = Json::object();
    body["name"] = name.toStdString();
    return call<CustomerByNameResponse>(client_, "POST", QStringLiteral("/public/customer/name"),
                                        std::move(body));
}

QCoro::Task<ActivitiesByCustomerResponse>
ApiProvider::doActivitiesByCustomerApiCall(QString number) {
    // A coroutine, so a refused number fails the call like any other failure.
    const HttpClient client = client_;
    const QString path = QStringLiteral("/public/customer/activities/") +
                         encodePathSegment(requireSegment(number, "identification number"));
    co_return co_await call<ActivitiesByCustomerResponse>(client, "GET", path, std::nullopt);
}

// Both outside values are checked before anything is sent: the key becomes one path segment, so
// "123" gives "/public/print/document/123/red", and the printer's name travels as a header.
QCoro::Task<BaseResponse> ApiProvider::doPrintApiCall(QString documentKey) {
    const HttpClient client = client_;
    const QString path = QStringLiteral("/public/print/document/") +
                         encodePathSegment(requireSegment(documentKey, "document key")) +
                         QStringLiteral("/red");
    Headers extra;
    addHeaderIfAbsent(extra, "printer", headerText(documentPrinterName(), "printer name"));
    co_return co_await call<BaseResponse>(client, "GET", path, std::nullopt, std::move(extra));
}

// pageKey goes out unchanged as the row offset; it is not multiplied by the page size here, so the
// caller must pass the offset the server expects.
QCoro::Task<DocumentsResponse> ApiProvider::doDocumentsApiCall(QString idWorkingDay, int pageKey) {
    const QString path = QStringLiteral("/public/pos/documents?workingDay=") +
                         encodeQueryValue(idWorkingDay) + QStringLiteral("&rowsOffSet=") +
                         QString::number(pageKey) + QStringLiteral("&rowsPerPage=") +
                         QString::number(kDocumentsPerPage);
    return call<DocumentsResponse>(client_, "GET", path, std::nullopt);
}

QCoro::Task<DocumentsResponse> ApiProvider::doDocumentsByFilterApiCall(QString text, int pageKey) {
    // A coroutine, so a blank text or an unreadable stored station fails the call like any
    // other failure.
    const HttpClient client = client_;
    const std::optional<OperationCenter> station = PreferencesManager::getOperationCenter();
    // No stored station gives "0", but a stored station without an id gives an empty text, which
    // requireSegment() then refuses.
    const QString stationId =
        station ? station->idOperationCenter.value_or(QString()) : QStringLiteral("0");
    // Trimming comes before the check, so a text of spaces counts as empty, while a space inside
    // it travels as "%20".
    const QString path = QStringLiteral("/public/pos/") +
                         encodePathSegment(requireSegment(stationId, "station id")) +
                         QStringLiteral("/documents/2/filter/") +
                         encodePathSegment(requireSegment(text.trimmed(), "search text")) +
                         QStringLiteral("?rowsOffSet=") + QString::number(pageKey) +
                         QStringLiteral("&rowsPerPage=") + QString::number(kDocumentsPerPage);
    co_return co_await call<DocumentsResponse>(client, "GET", path, std::nullopt);
}

// Uses send() directly instead of call(), because the body that was sent is needed again once the
// reply is in: the response is read from the two laid over each other.
QCoro::Task<EditDocumentResponse> ApiProvider::doEditDocumentApiCall(QString idTransaction,
                                                                     EditDocumentRequest body) {
    const HttpClient client = client_;
    const QString url =
        endpointUrl(QStringLiteral("/public/pos/edit/document/") +
                    encodePathSegment(requireSegment(idTransaction, "transaction id")));
    const Json sent = body.toJson();
    Headers headers = co_await getCommonHeaders(client.apiKey(), true);
    const Json reply =
        co_await send(client, "PUT", url, std::move(headers), JsonIo::dump(sent).toUtf8());
    co_return EditDocumentResponse::fromReply(sent, reply);
}

QCoro::Task<BaseResponse> ApiProvider::doServerLiveApiCall() {
    return call<BaseResponse>(client_, "GET", QStringLiteral("/public/auth/server"), std::nullopt);
}

QCoro::Task<LoginResponse> ApiProvider::doLoginApiCall(QString username, QString password) {
    Json body = Json::object();
    body["username"] = username.toStdString();
    body["password"] = password.toStdString();
    return call<LoginResponse>(client_, "POST", QStringLiteral("/public/auth/login"),
                               std::move(body));
}

QCoro::Task<PrintersResponse> ApiProvider::doPrintersApiCall() {
    return call<PrintersResponse>(client_, "GET", QStringLiteral("/public/print/list"),
                                  std::nullopt);
}

QCoro::Task<PumpMonitorResponse> ApiProvider::doPumpMonitorApiCall() {
    // A coroutine, so an unreadable stored record fails the call like any other failure.
    const HttpClient client = client_;
    Headers extra;
    addCompanyHeaders(extra, true, true);
    co_return co_await call<PumpMonitorResponse>(
        client, "GET", QStringLiteral("/public/pumps/monitor"), std::nullopt, std::move(extra));
}

QCoro::Task<LoginTagResponse> ApiProvider::doLoginTagApiCall(QString tag) {
    // A coroutine, so an unreadable stored record fails the call like any other failure.
    const HttpClient client = client_;
    const std::optional<Company> company = PreferencesManager::getCompany();
    const std::optional<BusinessGroup> group = PreferencesManager::getBusinessGroup();
    Json body = Json::object();
    body["tag"] = tag.toStdString();
    // The ids go out as the stored text, with no integer check, and a missing record or id becomes
    // "" so that both keys are present in the body.
    body["company"] = company ? company->idCompany.value_or(QString()).toStdString() : "";
    // The server spells this key so.
    body["bussinnesGroup"] = group ? group->idBusinessGroup.value_or(QString()).toStdString() : "";
    co_return co_await call<LoginTagResponse>(
        client, "POST", QStringLiteral("/public/auth/pc/loginTag"), std::move(body));
}

QCoro::Task<DocumentTypesResponse> ApiProvider::doDocumentTypesApiCall(QString idCountry) {
    const HttpClient client = client_;
    Headers extra;
    // The company record serves only as a condition here: its presence decides whether the header
    // is sent, while the value is the caller's idCountry.
    if (PreferencesManager::getCompany())
        extra.append({"idCountry", idCountry.toUtf8()});
    co_return co_await call<DocumentTypesResponse>(client, "GET",
                                                   QStringLiteral("/public/customer/documents"),
                                                   std::nullopt, std::move(extra));
}

QCoro::Task<PaymentMethodsResponse> ApiProvider::doPaymentMethodsApiCall(QString type) {
    const HttpClient client = client_;
    Headers extra;
    // Sends the company alone; the station is left out.
    addCompanyHeaders(extra, true, false);
    extra.append({"type", type.toUtf8()});
    co_return co_await call<PaymentMethodsResponse>(client, "GET",
                                                    QStringLiteral("/public/pos/paymentMethods"),
                                                    std::nullopt, std::move(extra));
}

QCoro::Task<FindCustomerResponse> ApiProvider::doFindCustomerApiCall(FindCustomerRequest request) {
    const HttpClient client = client_;
    const std::optional<Company> company = PreferencesManager::getCompany();
    const std::optional<BusinessGroup> group = PreferencesManager::getBusinessGroup();
    // Overwrites whatever the caller had put in the request, even with nothing when no company is
    // stored, so the stored records alone decide these ids.
    request.idCompany = company ? storedIdAsInteger(company->idCompany, "company") : std::nullopt;
    request.idBussinesGroup =
        group ? storedIdAsInteger(group->idBusinessGroup, "business group") : std::nullopt;
    co_return co_await call<FindCustomerResponse>(
        client, "POST", QStringLiteral("/public/customer/find"), request.toJson());
}

QCoro::Task<ProductsResponse> ApiProvider::doFindProductApiCall(FindProductRequest request) {
    // A coroutine, so an unreadable or non-integer stored id fails the call like any other
    // failure, before anything is sent.
    const HttpClient client = client_;
    const std::optional<Company> company = PreferencesManager::getCompany();
    const std::optional<BusinessGroup> group = PreferencesManager::getBusinessGroup();
    const std::optional<OperationCenter> station = PreferencesManager::getOperationCenter();
    request.idCompany = company ? storedIdAsInteger(company->idCompany, "company") : std::nullopt;
    request.idBussinesGroup =
        group ? storedIdAsInteger(group->idBusinessGroup, "business group") : std::nullopt;
    request.idOperationCenter =
        station ? storedIdAsInteger(station->idOperationCenter, "station") : std::nullopt;
    // The empty braces stand for no extra headers. Passing the decoder selects the branch of
    // call() that works on the raw text.
    co_return co_await call<ProductsResponse>(client, "POST",
                                              QStringLiteral("/public/product/find"),
                                              request.toJson(), {}, productsDecoder_);
}

QCoro::Task<TransactionsResponse> ApiProvider::doPumpTransactionsApiCall(QString fp) {
    const HttpClient client = client_;
    const QString path = QStringLiteral("/public/pos/auth/pumps/") +
                         encodePathSegment(requireSegment(fp, "pump number"));
    co_return co_await call<TransactionsResponse>(client, "GET", path, std::nullopt);
}

// Same path as doPumpTransactionsApiCall() with "/user" at the end: pump "3" gives
// "/public/pos/auth/pumps/3/user".
QCoro::Task<TransactionsResponse> ApiProvider::doPumpTransactionsByUserApiCall(QString fp) {
    const HttpClient client = client_;
    const QString path = QStringLiteral("/public/pos/auth/pumps/") +
                         encodePathSegment(requireSegment(fp, "pump number")) +
                         QStringLiteral("/user");
    co_return co_await call<TransactionsResponse>(client, "GET", path, std::nullopt);
}

// The currency is fixed at 1, the value WorkingDayRequest starts with, so the denominations
// fetched here match a request whose currency was left alone.
QCoro::Task<DenominationsResponse> ApiProvider::doDenominationsApiCall() {
    return call<DenominationsResponse>(client_, "GET",
                                       QStringLiteral("/public/attendant/currencyDenomination"),
                                       std::nullopt, Headers{{"idCurrency", "1"}});
}

// Shared by opening and closing, which differ in path and in the optional fields filled in. Unlike
// the product and customer searches, a missing record leaves the id that the request came with in
// place.
QCoro::Task<BaseResponse> ApiProvider::sendWorkingDay(HttpClient client, QString path,
                                                      WorkingDayRequest request) {
    // A coroutine, so an unreadable or non-integer stored id fails the call like any other
    // failure, before anything is sent.
    if (const std::optional<Company> company = PreferencesManager::getCompany())
        request.idCompany = storedIdAsInteger(company->idCompany, "company");
    if (const std::optional<OperationCenter> station = PreferencesManager::getOperationCenter())
        request.idOperationCenter = storedIdAsInteger(station->idOperationCenter, "station");
    co_return co_await call<BaseResponse>(client, "POST", std::move(path), request.toJson());
}

QCoro::Task<BaseResponse> ApiProvider::doOpenWorkingDayApiCall(WorkingDayRequest request) {
    return sendWorkingDay(client_, QStringLiteral("/public/attendant/openWorkingDay"),
                          std::move(request));
}

// The preview close and the final close use this same path; the request's preview value, 1 or 0,
// tells them apart.
QCoro::Task<BaseResponse> ApiProvider::doCloseWorkingDayApiCall(WorkingDayRequest request) {
    return sendWorkingDay(client_, QStringLiteral("/public/attendant/closeWorkingDay"),
                          std::move(request));
}

QCoro::Task<BaseResponse> ApiProvider::doPrintCloseApiCall(QString idWorkingDay) {
    const HttpClient client = client_;
    Headers extra;
    addCompanyHeaders(extra, true, true);
    // The working day is sent as a header, as the path of this call is fixed.
    addHeaderIfAbsent(extra, "idWorkingDay", idWorkingDay.toUtf8());
    addHeaderIfAbsent(extra, "printer", documentPrinterName().toUtf8());
    co_return co_await call<BaseResponse>(client, "GET",
                                          QStringLiteral("/public/print/salePoint/close/red"),
                                          std::nullopt, std::move(extra));
}

// Falls back to the default name in three cases: no printer stored, a printer without a name, or
// an empty name. Both print calls go through here, so they address the same printer.
QString ApiProvider::documentPrinterName() {
    const std::optional<Printer> printer = PreferencesManager::getDocumentPrinter();
    const QString name = printer ? printer->printerName.value_or(QString()) : QString();
    return name.isEmpty() ? kDefaultClosePrinter : name;
}

QCoro::Task<DepositsResponse> ApiProvider::doGetDepositsApiCall() {
    const HttpClient client = client_;
    Headers extra;
    addCompanyHeaders(extra, false, true);
    co_return co_await call<DepositsResponse>(client, "GET",
                                              QStringLiteral("/public/attendant/deposits"),
                                              std::nullopt, std::move(extra));
}

QCoro::Task<BaseResponse> ApiProvider::doAddDepositApiCall(DepositRequest request) {
    const HttpClient client = client_;
    Headers extra;
    // The station travels twice, in the body and as a header. Its id is copied as text without an
    // integer check; with no stored station the request keeps its own value and the header is left
    // out.
    if (const std::optional<OperationCenter> station = PreferencesManager::getOperationCenter())
        request.idOperationCenter = station->idOperationCenter;
    addCompanyHeaders(extra, false, true);
    co_return co_await call<BaseResponse>(client, "POST",
                                          QStringLiteral("/public/attendant/deposit"),
                                          request.toJson(), std::move(extra));
}

QCoro::Task<BaseResponse> ApiProvider::doDeleteDepositApiCall(QString idMovementCash) {
    const HttpClient client = client_;
    Headers extra;
    addCompanyHeaders(extra, false, true);
    // The check runs before the call is made: an empty id would turn the path into
    // "/public/attendant/deposit/", which names no single deposit.
    co_return co_await call<BaseResponse>(
        client, "DELETE",
        QStringLiteral("/public/attendant/deposit/") +
            encodePathSegment(requireSegment(idMovementCash, "deposit id")),
        std::nullopt, std::move(extra));
}

QCoro::Task<CurrenciesResponse> ApiProvider::doCurrenciesApiCall() {
    return call<CurrenciesResponse>(client_, "GET", QStringLiteral("/public/pos/currencies"),
                                    std::nullopt);
}

QCoro::Task<PumpContinueResponse> ApiProvider::doValidatePumpApiCall(QString pump) {
    // A coroutine, so a refused value or an unreadable stored record fails the call like any
    // other failure.
    const HttpClient client = client_;
    Headers extra;
    addCompanyHeaders(extra, true, true);
    // The pump goes into a header here and not into the path, so it is checked for control
    // characters instead of being percent-encoded.
    addHeaderIfAbsent(extra, "pump", headerText(requirePumpNumber(pump), "pump number"));
    co_return co_await call<PumpContinueResponse>(client, "GET",
                                                  QStringLiteral("/public/pumps/validatePump"),
                                                  std::nullopt, std::move(extra));
}

QCoro::Task<PumpContinueResponse> ApiProvider::doPumpContinueApiCall(QString pump, bool force) {
    const HttpClient client = client_;
    const QString path =
        QStringLiteral("/public/pumps/pump/continue/") + encodePathSegment(requirePumpNumber(pump));
    Headers extra;
    addCompanyHeaders(extra, true, true);
    // Sent in both cases, as "1" or "0", so the server does not have to interpret a missing
    // header.
    addHeaderIfAbsent(extra, "force", force ? QByteArray("1") : QByteArray("0"));
    co_return co_await call<PumpContinueResponse>(client, "GET", path, std::nullopt,
                                                  std::move(extra));
}

QCoro::Task<BaseResponse> ApiProvider::doRequireInvoiceApiCall(QString pump) {
    const HttpClient client = client_;
    const QString path = QStringLiteral("/public/pumps/require/pump/") +
                         encodePathSegment(requirePumpNumber(pump)) + QStringLiteral("/invoice");
    Headers extra;
    addCompanyHeaders(extra, true, true);
    co_return co_await call<BaseResponse>(client, "GET", path, std::nullopt, std::move(extra));
}

QCoro::Task<ProductsResponse> ApiProvider::doProductsApiCall(ProductsRequest request) {
    const HttpClient client = client_;
    const std::optional<Company> company = PreferencesManager::getCompany();
    const std::optional<OperationCenter> station = PreferencesManager::getOperationCenter();
    const std::optional<BusinessGroup> group = PreferencesManager::getBusinessGroup();
    // As in doFindProductApiCall(), the stored ids replace the caller's, and one that is not an
    // integer fails the call before anything is sent.
    request.idCompany = company ? storedIdAsInteger(company->idCompany, "company") : std::nullopt;
    request.idOperationCenter =
        station ? storedIdAsInteger(station->idOperationCenter, "station") : std::nullopt;
    request.idBussinesGroup =
        group ? storedIdAsInteger(group->idBusinessGroup, "business group") : std::nullopt;
    co_return co_await call<ProductsResponse>(client, "POST",
                                              QStringLiteral("/public/pumps/products"),
                                              request.toJson(), {}, productsDecoder_);
}

// Changes the state of a pump, so a caller that receives an ApiError should look at isUncertain()
// before repeating it: the station may already have carried out the authorization.
QCoro::Task<BaseResponse> ApiProvider::doAuthorizePumpApiCall(AuthorizePumpRequest request) {
    const HttpClient client = client_;
    const std::optional<Company> company = PreferencesManager::getCompany();
    const std::optional<OperationCenter> station = PreferencesManager::getOperationCenter();
    request.idCompany = company ? storedIdAsInteger(company->idCompany, "company") : std::nullopt;
    request.idOperationCenter =
        station ? storedIdAsInteger(station->idOperationCenter, "station") : std::nullopt;
    const QString path = QStringLiteral("/public/pumps/authorizePump/") +
                         encodePathSegment(requirePumpNumber(request.pump));
    co_return co_await call<BaseResponse>(client, "POST", path, request.toJson());
}

// Takes the client as a parameter, so the coroutine does not read client_ once it is running. An
// empty plate passes the check and is sent as an empty header.
QCoro::Task<CreditLineResponse> ApiProvider::findLines(HttpClient client, QString path,
                                                       QString plate) {
    // A coroutine, so a refused plate fails the call like any other failure.
    Headers extra;
    addHeaderIfAbsent(extra, "plate", headerText(plate, "plate"));
    co_return co_await call<CreditLineResponse>(client, "GET", std::move(path), std::nullopt,
                                                std::move(extra));
}

QCoro::Task<CreditLineResponse> ApiProvider::doCreditLineApiCall(QString plate) {
    return findLines(client_, QStringLiteral("/public/customer/creditLine"), std::move(plate));
}

// Differs from doCreditLineApiCall() in the path alone; both replies share one response type.
QCoro::Task<CreditLineResponse> ApiProvider::doPrepaidLineApiCall(QString plate) {
    return findLines(client_, QStringLiteral("/public/customer/prepaidLine"), std::move(plate));
}
