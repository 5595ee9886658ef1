#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <deque>
#include <nlohmann/json.hpp>

class WorkingDayLedger;

// The sales documents the station has issued, each kept for the working day it was issued in:
// the ones seeded for the demo and those issued through the document endpoint. Documents are
// numbered like electronic documents: a 20-digit consecutive number (branch, terminal, type
// "01" invoice or "04" ticket, sequence) and a 50-digit key (country, date, issuer, consecutive,
// situation, security code). Documents are listed newest first.
//
// Read from the seed's optional "documents": each entry is a Document list item (the keys of
// record_keys::document, all text) plus "workingDay", the id of a known working day, whose
// station and company the document takes.
class DocumentBook {
public:
    using Json = nlohmann::ordered_json;

    struct Document {
        QString id;     // id_transaction
        QString number; // cd_transaction, the consecutive number
        QString key;    // cd_transaction_hacienda, the 50-digit key
        QString workingDayId;
        QString operationCenterId;
        QString companyId;
        Json item;    // the list item as served; amendments change plate, km and observations
        Json request; // the request body as received; null for seeded documents
        QStringList authorizationIds; // the dispenses it billed
        bool seeded = false;
    };

    // What a new document is: its type code ("01" invoice, "04" ticket), where it is issued,
    // the issuer's identification (digits) and the list item without its numbers.
    struct Draft {
        QString typeCode;
        QString workingDayId;
        QString operationCenterId;
        QString companyId;
        QString salePointId;
        QString issuerIdentification;
        Json item;
        Json request;
        QStringList authorizationIds;
    };

    struct Page {
        Json documents = Json::array(); // list items, newest first
        qsizetype total = 0;            // every document that matched
    };

    // Throws seed::Problem.
    void load(const Json& seed, const WorkingDayLedger& days);

    // Numbers the draft, dated now, and keeps it.
    const Document& issue(Draft draft);
    // The documents of a working day; page counts from 0, perPage > 0.
    Page ofWorkingDay(const QString& workingDayId, qint64 page, qint64 perPage) const;
    // The station's documents (of any working day) whose number, customer name or customer
    // identification contains text, ignoring letter case and accents.
    Page matching(const QString& operationCenterId, const QString& text, qint64 page,
                  qint64 perPage) const;
    // The document with this key or this consecutive number, or nullptr.
    const Document* withKey(const QString& keyOrNumber) const;
    // The document with this id_transaction, or nullptr.
    const Document* find(const QString& id) const;
    // Sets the document's plate, km and observations; false for an unknown id.
    bool amend(const QString& id, const QString& plate, const QString& km,
               const QString& observations);

    // Every document, seeded first, then issued ones in the order issued.
    const std::deque<Document>& documents() const { return documents_; }

private:
    template <class Accept>
    Page page(Accept accept, qint64 page, qint64 perPage) const;
    Document* findMutable(const QString& id);

    std::deque<Document> documents_; // appended only: references stay where they point
    qint64 nextId_ = 1;
    qint64 nextSequence_ = 1;
};
