/*
 * Assembles the sales document's JSON in two levels: the outer request nests the customer,
 * document, location and operation objects, and the inner one writes the document with its payment
 * and product lists.
 */
#include "model/request/document_request.h"

#include "resources/json_io.h"

Json DocumentRequest::Document::toJson() const {
    Json json = Json::object();
    json["daysPaymentTerm"] = daysPaymentTerm;
    json["documentDate"] = documentDate.toStdString();
    json["documentPaymentDate"] = documentPaymentDate.toStdString();
    // Unlike the optional texts below, which are written as null when absent, this key is dropped.
    if (extras)
        json["Extras"] = JsonIo::writeList(*extras);
    json["idConceptInv"] = idConceptInv.toStdString();
    JsonIo::writeText(json, "idCurrency", idCurrency);
    JsonIo::writeText(json, "idEconomicActivity", idEconomicActivity);
    JsonIo::writeText(json, "idPriceList", idPriceList);
    json["idSaleCondition"] = idSaleCondition.toStdString();
    json["idTypeTransaction"] = idTypeTransaction.toStdString();
    json["observations"] = observations.toStdString();
    json["Payments"] = JsonIo::writeList(payments);
    json["Products"] = JsonIo::writeList(products);
    JsonIo::writeText(json, "typeTransaction", typeTransaction);
    return json;
}

Json DocumentRequest::toJson() const {
    // Starting from an explicit object makes a request without any part serialize as {} and not as
    // null.
    Json json = Json::object();
    if (customer)
        json["Customer"] = customer->toJson();
    if (document)
        json["Document"] = document->toJson();
    if (location)
        json["Location"] = location->toJson();
    if (operation)
        json["Operation"] = operation->toJson();
    return json;
}
