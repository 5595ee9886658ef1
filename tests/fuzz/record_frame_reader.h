#pragma once

#include "model/pump.h"
#include "resources/json_io.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <optional>
#include <tuple>

// A live pump message read the ordinary way, with the general JSON reader and Pump::fromJson:
// the outer object, its "content" text, the array inside it, one pump per element. Nothing when
// "content" is absent or null, or when anything is malformed. This is the reading the feed's fast
// decoder promises to reproduce exactly.
inline std::optional<QList<Pump>> readFrameWithRecords(const QByteArray& body) {
    try {
        const Json outer = JsonIo::parse(body);
        if (!outer.is_object())
            return std::nullopt;
        const Json* content = JsonIo::find(outer, "content");
        if (!content || !content->is_string())
            return std::nullopt;
        const Json list = JsonIo::parse(QByteArray::fromStdString(content->get<std::string>()));
        if (!list.is_array())
            return std::nullopt;
        QList<Pump> pumps;
        for (const Json& pump : list)
            pumps.append(Pump::fromJson(pump));
        return pumps;
    } catch (const JsonTypeError&) {
        return std::nullopt;
    }
}

// Every field of a pump: the comparisons run for each input, so they allocate nothing (Pump's
// own == compares the number only).
inline auto pumpFields(const Pump& p) {
    return std::tie(p.id, p.fp, p.idUser, p.idPerson, p.idGasAuthorization, p.personName,
                    p.createdAt, p.idProduct, p.productName, p.omni, p.amount, p.volume, p.nozzle,
                    p.authPos, p.transId, p.endTime, p.idGasAuthType, p.tstat, p.pstat, p.ft, p.ppu,
                    p.status, p.idOperationCenter, p.idCompany);
}

inline bool samePumps(const QList<Pump>& a, const QList<Pump>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Pump& x, const Pump& y) { return pumpFields(x) == pumpFields(y); });
}

inline bool samePumps(const std::optional<QList<Pump>>& a, const std::optional<QList<Pump>>& b) {
    return a.has_value() == b.has_value() && (!a || samePumps(*a, *b));
}
