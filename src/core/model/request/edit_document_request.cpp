/*
 * Normalizes what was typed into the edit dialog and writes it as JSON.
 */
#include "model/request/edit_document_request.h"

#include "resources/json_io.h"

EditDocumentRequest EditDocumentRequest::fromForm(const QString& plate, const QString& km,
                                                  const QString& observations) {
    // The values follow the order of the struct's fields, not of the parameters; all are texts, so
    // a swap would still compile. A plate typed as " abc123 " becomes "ABC123".
    return EditDocumentRequest{km.trimmed(), observations.trimmed().toUpper(),
                               plate.trimmed().toUpper()};
}

Json EditDocumentRequest::toJson() const {
    Json json = Json::object();
    json["km"] = km.toStdString();
    json["observation"] = observation.toStdString();
    json["plate"] = plate.toStdString();
    return json;
}
