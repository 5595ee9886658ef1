#pragma once

#include <QString>
#include <QtGlobal>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// One fuelling point as the server last reported it. Every field may be absent; an all-absent
// pump is a valid placeholder for the monitor grid. Numbers and status letters arrive as texts
// and are parsed only by the operations below, which make every display decision about a pump
// so the monitor, the take-over dialog, the calculator and the finish page agree.
struct Pump {
    std::optional<qint64> id;
    std::optional<QString> fp;
    std::optional<QString> idUser;
    std::optional<QString> idPerson;
    std::optional<QString> idGasAuthorization;
    std::optional<QString> personName;
    std::optional<QString> createdAt;
    std::optional<QString> idProduct;
    std::optional<QString> productName;
    std::optional<QString> omni;
    std::optional<QString> amount;
    std::optional<QString> volume;
    std::optional<QString> nozzle;
    std::optional<QString> authPos;
    std::optional<QString> transId;
    std::optional<QString> endTime;
    // "1" full tank, "2" by amount, "3" by litres.
    std::optional<QString> idGasAuthType;
    // The two one-letter status codes; case matters ("I" is not "i").
    std::optional<QString> tstat;
    std::optional<QString> pstat;
    std::optional<QString> ft;
    std::optional<QString> ppu;
    // "0" means the pump is blocked.
    std::optional<QString> status;
    std::optional<qint64> idOperationCenter;
    std::optional<qint64> idCompany;

    // Reads the camelCase keys. id, idOperationCenter and idCompany must be JSON integers.
    static Pump fromJson(const nlohmann::ordered_json& json);
    // Writes every key (absent values as null), the attendant and product keys in snake_case;
    // so a written pump does not read back those seven fields.
    nlohmann::ordered_json toJson() const;

    // A non-blank attendant name means the pump is taken.
    bool hasPersonName() const;
    bool hasAmount() const;
    bool hasVolume() const;
    bool hasProduct() const;
    // "₡12,500"; the empty text when the amount is blank or not a number.
    QString getFormattedAmount() const;
    // "3.50 L"; the empty text when the volume is blank or not a number.
    QString getFormattedVolume() const;
    // Resource path of the status picture, ":/assets/images/pump_<state>.png".
    QString getPumpImagePath() const;
    // Number-plate colour as 0xAARRGGBB: the fuel's colour when the product is known,
    // otherwise the state's colour.
    quint32 getColor() const;
    bool isAvailableToAuthorize() const;

    // A pump is identified by its number alone: live updates replace the pump with the same fp.
    bool operator==(const Pump& other) const { return fp == other.fp; }
};
