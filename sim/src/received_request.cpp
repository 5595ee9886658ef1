/*
 * Finds headers ignoring case, first match winning; a present but empty value comes back non-null,
 * so hasHeader sees it.
 */
#include "received_request.h"

QByteArray ReceivedRequest::headerValue(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value.isNull() ? QByteArray("") : value;
    }
    return {};
}

bool ReceivedRequest::hasHeader(const QByteArray& name) const {
    return !headerValue(name).isNull();
}
