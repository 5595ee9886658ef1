#pragma once

#include "model/request/authorize_pump_request.h"
#include "model/request/deposit_request.h"
#include "model/request/document_request.h"
#include "model/request/edit_document_request.h"
#include "model/request/find_customer_request.h"
#include "model/request/find_product_request.h"
#include "model/request/products_request.h"
#include "model/request/working_day_request.h"
#include "model/response/activities_by_customer_response.h"
#include "model/response/base_response.h"
#include "model/response/credit_line_response.h"
#include "model/response/currencies_response.h"
#include "model/response/customer_by_name_response.h"
#include "model/response/denominations_response.h"
#include "model/response/deposits_response.h"
#include "model/response/document_response.h"
#include "model/response/document_types_response.h"
#include "model/response/documents_response.h"
#include "model/response/edit_document_response.h"
#include "model/response/find_customer_response.h"
#include "model/response/login_response.h"
#include "model/response/login_tag_response.h"
#include "model/response/payment_methods_response.h"
#include "model/response/printers_response.h"
#include "model/response/products_response.h"
#include "model/response/pump_continue_response.h"
#include "model/response/pump_monitor_response.h"
#include "model/response/transactions_response.h"
#include "resources/http_client.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class ProductsReplyDecoder;

// The only class that knows the server's paths, headers and reply decoding. It reads the
// stored values it needs at the start of each call, so a call always uses what is stored at
// that moment. Every operation throws ApiError (transport, charset, malformed JSON) or
// JsonTypeError (a value of the wrong JSON type) on failure; the HTTP status is never examined.
// A transport failure's ApiError says whether the request may have reached the station
// (ApiError::Delivery). Every reply is bounded by the client's limits: silence, a deadline for
// the whole call and a cap on the body's size, each ending the call as a transport failure.
class ApiProvider {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    explicit ApiProvider(HttpClient client);

    QCoro::Task<BaseResponse> doServerLiveApiCall();
    QCoro::Task<LoginResponse> doLoginApiCall(QString username, QString password);
    QCoro::Task<PrintersResponse> doPrintersApiCall();
    QCoro::Task<PumpMonitorResponse> doPumpMonitorApiCall();
    // The tag is sent as given (the caller trims it) with the stored company's and business
    // group's ids, each the empty text when that record is not stored.
    QCoro::Task<LoginTagResponse> doLoginTagApiCall(QString tag);

    // Pump take-over. The pump number is the pump's "fp" as the server sent it; an empty one,
    // or one a header cannot carry, fails the call before anything is sent.
    // Asks whether a free pump may be taken: the number goes in the "pump" header, with the
    // stored company's and station's ids.
    QCoro::Task<PumpContinueResponse> doValidatePumpApiCall(QString pump);
    // Continues (or, with force, takes over) the dispense held on the pump: the number is the
    // last path segment (percent-encoded), force goes in the "force" header as "1" or "0".
    QCoro::Task<PumpContinueResponse> doPumpContinueApiCall(QString pump, bool force);
    // Changes whether the pump's dispense needs an invoice; the number is a path segment.
    QCoro::Task<BaseResponse> doRequireInvoiceApiCall(QString pump);
    // The fuels of a pump. The request's company, station and business group are replaced by
    // the stored ones as integers (null when not stored); a stored id that is not an integer
    // fails the call before anything is sent.
    QCoro::Task<ProductsResponse> doProductsApiCall(ProductsRequest request);
    // Authorizes a dispense on the request's pump (the last path segment, percent-encoded). The
    // request's company and station are replaced by the stored ones as integers (null when not
    // stored); a stored id that is not an integer fails the call before anything is sent.
    QCoro::Task<BaseResponse> doAuthorizePumpApiCall(AuthorizePumpRequest request);
    // The credit lines and the prepaid lines of a plate; the plate goes in the "plate" header
    // as given, and one a header cannot carry (control characters) fails before sending.
    QCoro::Task<CreditLineResponse> doCreditLineApiCall(QString plate);
    QCoro::Task<CreditLineResponse> doPrepaidLineApiCall(QString plate);

    // The country id goes in the "idCountry" header, only while a company is stored.
    QCoro::Task<DocumentTypesResponse> doDocumentTypesApiCall(QString idCountry);
    // The transaction type ("C", "CC", "PP", "ALL") goes in the "type" header.
    QCoro::Task<PaymentMethodsResponse> doPaymentMethodsApiCall(QString type);
    // The request's company and business group are replaced by the stored ones as integers
    // (null when not stored). A stored id that is not an integer fails the call with ApiError
    // before anything is sent, rather than searching outside the terminal's company.
    QCoro::Task<FindCustomerResponse> doFindCustomerApiCall(FindCustomerRequest request);

    // Sales documents. The issue call sends the request once, as composed.
    // A value that forms a path segment (identification number, document key, search text,
    // transaction id) is percent-encoded as one segment; an empty one, or "." or "..", fails the
    // call before anything is sent, as it would lead the request to another path.
    QCoro::Task<DocumentResponse> doDocumentApiCall(DocumentRequest request);
    // Customers whose name matches; the name is sent as given in {"name": ...}.
    QCoro::Task<CustomerByNameResponse> doCustomerByNameApiCall(QString name);
    // The activities of an identification number (the last path segment).
    QCoro::Task<ActivitiesByCustomerResponse> doActivitiesByCustomerApiCall(QString number);
    // Prints an issued document, named by its key, on the stored document printer (named in
    // the "printer" header).
    QCoro::Task<BaseResponse> doPrintApiCall(QString documentKey);
    // One page (rowsPerPage 20, rowsOffSet = the page key) of the working day's documents.
    QCoro::Task<DocumentsResponse> doDocumentsApiCall(QString idWorkingDay, int pageKey);
    // One page of the stored station's documents ("0" when no station is stored) matching the
    // trimmed text.
    QCoro::Task<DocumentsResponse> doDocumentsByFilterApiCall(QString text, int pageKey);
    // Amends a document named by its transaction id. The reply is read over the body sent (see
    // EditDocumentResponse).
    QCoro::Task<EditDocumentResponse> doEditDocumentApiCall(QString idTransaction,
                                                            EditDocumentRequest body);
    static constexpr int kDocumentsPerPage = 20;

    // Shop sales. The catalogue search's company, business group and station are replaced by
    // the stored ones as integers (null when not stored); a stored id that is not an integer
    // fails the call before anything is sent.
    QCoro::Task<ProductsResponse> doFindProductApiCall(FindProductRequest request);
    // The finished dispenses of a pump (every attendant's, or only the signed-in attendant's).
    // The pump number is percent-encoded as one path segment; an empty one, or "." or "..",
    // fails the call before anything is sent.
    QCoro::Task<TransactionsResponse> doPumpTransactionsApiCall(QString fp);
    QCoro::Task<TransactionsResponse> doPumpTransactionsByUserApiCall(QString fp);

    // The station's cash denominations; the currency goes in the "idCurrency" header ("1").
    QCoro::Task<DenominationsResponse> doDenominationsApiCall();
    // The open and close calls set the request's company and station from the stored records
    // (each only when stored) at every send, so a request sent again carries them again. A
    // stored id that is not an integer fails the call before anything is sent.
    QCoro::Task<BaseResponse> doOpenWorkingDayApiCall(WorkingDayRequest request);
    QCoro::Task<BaseResponse> doCloseWorkingDayApiCall(WorkingDayRequest request);
    // Prints the shift-close receipt of the working day on the stored document printer (the
    // station's default receipt printer when none is stored).
    QCoro::Task<BaseResponse> doPrintCloseApiCall(QString idWorkingDay);
    static inline const QString kDefaultClosePrinter = QStringLiteral("EPSON TM-T88V Receipt");
    // The printer the printing calls name: the stored document printer's name, or the default
    // receipt printer when none (or a nameless one) is stored.
    static QString documentPrinterName();

    // The station's deposits; the station goes in the "idOperationCenter" header when stored.
    QCoro::Task<DepositsResponse> doGetDepositsApiCall();
    // The stored station, when there is one, goes into the body and the header.
    QCoro::Task<BaseResponse> doAddDepositApiCall(DepositRequest request);
    // The id is percent-encoded as one path segment.
    QCoro::Task<BaseResponse> doDeleteDepositApiCall(QString idMovementCash);
    QCoro::Task<CurrenciesResponse> doCurrenciesApiCall();

    // The common headers, in order: API-key, APP-origen, APP-version, Content-Type (with
    // "; charset=utf-8" when the call carries a body) and APP-token when one is stored.
    static QCoro::Task<Headers> getCommonHeaders(QString apiKey, bool hasBody);
    // Adds a header only when the map does not already hold that name.
    static void addHeaderIfAbsent(Headers& headers, const QByteArray& name,
                                  const QByteArray& value);
    // The stored company's and station's ids, each only when that record is stored.
    static void addCompanyHeaders(Headers& headers, bool company, bool operationCenter);

    // The stored address, "/api-gas" and the path, exactly as stored: an address stored with a
    // trailing "/" gives a doubled slash. (The HTTP layer collapses it on the wire.)
    static QString endpointUrl(const QString& path);
    static QString encodePathSegment(const QString& value);
    static QString encodeQueryValue(const QString& value);

    // Sends one request and decodes its reply into a JSON object. Works only on its arguments,
    // so the provider may be dropped while a call is in flight.
    static QCoro::Task<nlohmann::ordered_json> send(HttpClient client, QByteArray method,
                                                    QString url, Headers headers,
                                                    std::optional<QByteArray> body);
    // The reply body as text in the charset of its Content-Type (ISO-8859-1 when none).
    static QString decodeBody(const QByteArray& body, const QByteArray& contentType);

    static inline const QByteArray kAppOrigin = "windows";
    static inline const QByteArray kAppVersion = "v1.0.17";

private:
    // One call without call-specific headers: base URL + path, common headers, optional JSON body,
    // reply decoded into Reply (read from its text by the decoder, when one is given). Static, so
    // it never touches a provider dropped mid-call; a decoder given lives as long as the call.
    template <class Reply, class Decoder = void>
    static QCoro::Task<Reply> call(HttpClient client, QByteArray method, QString path,
                                   std::optional<nlohmann::ordered_json> body, Headers extra = {},
                                   std::shared_ptr<Decoder> decoder = nullptr);
    // send, with the reply left as the text decodeBody makes of it, for a reader of its own.
    static QCoro::Task<QString> sendForText(HttpClient client, QByteArray method, QString url,
                                            Headers headers, std::optional<QByteArray> body);

    static QCoro::Task<CreditLineResponse> findLines(HttpClient client, QString path,
                                                     QString plate);
    static QCoro::Task<BaseResponse> sendWorkingDay(HttpClient client, QString path,
                                                    WorkingDayRequest request);

    HttpClient client_;
    // The product replies' reader, kept from one reply to the next (and shared by the provider's
    // copies) so that its parser's buffers are not made anew for every catalogue answer. Each
    // reply is read at once when it arrives, so calls in flight never use it at the same time.
    std::shared_ptr<ProductsReplyDecoder> productsDecoder_;
};
