#pragma once

#include "bloc/dispense_limit.h"
#include "model/credit_line.h"
#include "model/product.h"
#include "model/request/authorize_pump_request.h"
#include "model/work.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// The calculator's choices for one authorization: pump, product, limit, payment and client
// line. It decides whether the authorization may be sent and builds its request.
struct AuthorizationDraft {
    // The pump's number ("fp").
    QString pump;
    std::optional<Product> product;
    DispenseLimit limit;
    // "C", "CC", "PP" or the empty text (no payment allowed at all).
    QString paymentType;
    // The line chosen in the line dialog, with its extras.
    std::optional<CreditLine> line;
    // The take-over's answers (the attendant cache's isNeedInvoice and isNeedCoupons).
    bool needInvoice = false;
    bool needCoupons = false;

    // The error toast that stops the authorization before anything is sent, or nothing: no
    // amount ("Por favor ingrese un monto"; in litre mode the derived amount counts, so 0 litres
    // are refused too), or no line for a line payment ("Por favor ingrese una Línea de Crédito"
    // for "CC", "Por favor ingrese una Línea de Prepago" otherwise, the empty type included).
    std::optional<QString> refusal() const;

    // The request for the working day and price list of the tag login, marked with the hash.
    // Nothing when no product is selected, the product's id or any of the working day's
    // "id_working_day", "id_schedule", "id_schedule_enc" is not an integer, there is no working
    // day or price list, or the product has no positive unit price: such a request would
    // authorize something other than what the attendant sees.
    std::optional<AuthorizePumpRequest> toRequest(const std::optional<Work>& working,
                                                  std::optional<qint64> idPriceList,
                                                  const QString& authorizationHash) const;
};
