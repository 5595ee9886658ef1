/*
 * Keeps sales documents in memory, numbers new ones and answers searches over them. load checks
 * each seeded entry against those already kept and leaves two counters just past the highest id
 * and sequence it saw; issue takes its numbers from those counters, so loading has to come first.
 * Single lookups walk the deque from the front, while both list queries go through page(), which
 * filters, sorts and cuts out one page of items.
 */
#include "document_book.h"

#include "record_keys.h"
#include "seed_reader.h"
#include "text_match.h"
#include "working_day_ledger.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>
#include <vector>

using Json = nlohmann::ordered_json;
using Document = DocumentBook::Document;

namespace {

// Also the number of trailing digits load reads back from a seeded number, so the written and the
// parsed sequence must keep the same width.
constexpr int kSequenceDigits = 10;

// The last width digits of a numeric id, zero-padded.
QString digits(const QString& id, int width) {
    // Padding alone would leave a longer id too long, so right() then cuts it to its low digits:
    // with width 3, "7" gives "007" and "12345" gives "345".
    return id.rightJustified(width, QLatin1Char('0')).right(width);
}

// Branch (the station), terminal (the sale point), document type and sequence: 20 digits.
QString consecutive(const QString& operationCenterId, const QString& salePointId,
                    const QString& typeCode, qint64 sequence) {
    // The type code goes in unpadded and must be two characters for the total to be 3 + 5 + 2 + 10
    // = 20. Station "7", sale point "12", type "01" and sequence 42 give 00700012010000000042.
    return digits(operationCenterId, 3) + digits(salePointId, 5) + typeCode +
           digits(QString::number(sequence), kSequenceDigits);
}

// Eight digits that vary from document to document, as the security code of a key.
QString securityCode(const QString& consecutive) {
    // Derived from the consecutive number alone, so the same number gives the same code again.
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayLiteral("documento:") + consecutive.toUtf8(), QCryptographicHash::Sha256);
    // Reading the first four digest bytes as big-endian makes the code the same on every host. The
    // remainder is below 100,000,000, so it fits eight digits, and padding restores leading zeros.
    return QString::number(qFromBigEndian<quint32>(digest.constData()) % 100'000'000)
        .rightJustified(8, QLatin1Char('0'));
}

// Country 506, the issue date (ddMMyy), the issuer's identification (12 digits), the
// consecutive number, situation 1 (normal) and the security code: 50 digits.
QString taxKey(const QDateTime& issuedAt, const QString& issuerIdentification,
               const QString& consecutive) {
    QString issuer = issuerIdentification;
    // Separators have to go before padding, or they would take up some of the 12 places:
    // "3-101-123456" becomes "3101123456", then "003101123456".
    issuer.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    return QStringLiteral("506") + issuedAt.toString(QStringLiteral("ddMMyy")) +
           digits(issuer, 12) + consecutive + QLatin1Char('1') + securityCode(consecutive);
}

// Orders by time, then by id for documents of the same second. Ids are compared as numbers because
// as text "9" would sort after "10". Ids do not repeat, so the order is the same on every call,
// and consecutive pages neither skip nor repeat a document while the book is unchanged.
bool isNewer(const Document* a, const Document* b) {
    const QString aTime = seed::text(a->item, "created_at");
    const QString bTime = seed::text(b->item, "created_at");
    if (aTime != bTime)
        return aTime > bTime; // "yyyy-MM-dd HH:mm:ss" sorts as text
    return a->id.toLongLong() > b->id.toLongLong();
}

} // namespace

void DocumentBook::load(const Json& seed, const WorkingDayLedger& days) {
    static const QRegularExpression numberForm(QStringLiteral("^[0-9]{20}$"));
    static const QRegularExpression keyForm(QStringLiteral("^506[0-9]{47}$"));
    qint64 highestId = 0;
    qint64 highestSequence = 0;
    const Json* list = seed::optionalArray(seed, "documents");
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        const QString where = QStringLiteral("documents[%1]").arg(i);
        if (!(*list)[i].is_object())
            throw seed::Problem{where + QStringLiteral(" no es un objeto")};
        // A copy, because the seed is const and "workingDay" must be taken out: it is not one of
        // the list item's keys, which shape is given next.
        Json source = (*list)[i];
        const QString dayId = seed::requiredText(source, "workingDay", where);
        source.erase("workingDay");
        Document document;
        document.seeded = true;
        document.item = seed::shape(source, record_keys::document, where);
        document.id = seed::text(document.item, "id_transaction");
        document.number = seed::text(document.item, "cd_transaction");
        document.key = seed::text(document.item, "cd_transaction_hacienda");
        const WorkingDayLedger::Day* day = days.day(dayId);
        if (!day)
            throw seed::Problem{where + QStringLiteral(": el turno %1 no existe").arg(dayId)};
        // toLongLong gives 0 for text that is not a number, so this one test refuses empty,
        // non-numeric, zero and negative ids. find sees the entries appended so far, which is how
        // a repeat within the seed is caught.
        if (document.id.toLongLong() <= 0 || find(document.id))
            throw seed::Problem{where + QStringLiteral(": \"id_transaction\" vacío o repetido")};
        // The number starts at offset 21 of the key, after country (3), date (6) and issuer (12).
        // Every kept key contains its own number, so looking up the number also catches a repeated
        // key.
        if (!numberForm.match(document.number).hasMatch() ||
            !keyForm.match(document.key).hasMatch() ||
            document.key.mid(21, 20) != document.number || withKey(document.number))
            throw seed::Problem{where + QStringLiteral(": el número (20 dígitos) o la clave (50 "
                                                       "dígitos que lo contienen) no son válidos "
                                                       "o se repiten")};
        document.workingDayId = dayId;
        document.operationCenterId = day->operationCenterId;
        document.companyId = day->companyId;
        highestId = std::max(highestId, document.id.toLongLong());
        // The sequence is one series for the whole book, whatever the station, sale point or type,
        // so the maximum is taken over all entries. Ten digits fit easily in a qint64.
        highestSequence =
            std::max(highestSequence, document.number.right(kSequenceDigits).toLongLong());
        documents_.push_back(std::move(document));
    }
    // With no seeded documents both maxima are 0 and numbering starts at 1.
    nextId_ = highestId + 1;
    nextSequence_ = highestSequence + 1;
}

const Document& DocumentBook::issue(Draft draft) {
    // Read once, so the date inside the key and "created_at" cannot fall on different days around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    Document document;
    document.id = QString::number(nextId_++);
    document.number =
        consecutive(draft.operationCenterId, draft.salePointId, draft.typeCode, nextSequence_++);
    document.key = taxKey(now, draft.issuerIdentification, document.number);
    document.workingDayId = draft.workingDayId;
    document.operationCenterId = draft.operationCenterId;
    document.companyId = draft.companyId;
    document.request = std::move(draft.request);
    document.authorizationIds = draft.authorizationIds;
    document.item = Json::object();
    // Builds the item with exactly the record's keys in their fixed order: a key the draft lacks
    // becomes null, and one outside the list is dropped. draft.item must be an object, since
    // value() throws on other JSON types.
    for (const std::string_view key : record_keys::document) {
        const std::string name(key);
        document.item[name] = draft.item.value(name, Json());
    }
    // Written after the copy so that these values replace whatever the draft held under the same
    // keys.
    document.item["id_transaction"] = document.id.toStdString();
    document.item["cd_transaction"] = document.number.toStdString();
    document.item["cd_transaction_hacienda"] = document.key.toStdString();
    document.item["created_at"] = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    documents_.push_back(std::move(document));
    // The local document has been moved from, so the reference must be to the stored one.
    // Appending to a deque does not move its elements, so it stays good after later calls.
    return documents_.back();
}

template <class Accept>
DocumentBook::Page DocumentBook::page(Accept accept, qint64 page, qint64 perPage) const {
    // Pointers are sorted instead of documents, so no JSON is copied until the page is cut.
    std::vector<const Document*> found;
    for (const Document& document : documents_) {
        if (accept(document))
            found.push_back(&document);
    }
    std::sort(found.begin(), found.end(), isNewer);
    Page result;
    // Counted before the cut, so a page past the end still reports how many documents matched.
    result.total = qsizetype(found.size());
    // Callers cap page and perPage, so the product cannot overflow.
    const qint64 first = page * perPage;
    // With perPage 10, page 2 covers positions 20 to 29; if only 23 matched, it returns three
    // items.
    for (qint64 i = first; i < qint64(found.size()) && i < first + perPage; ++i)
        result.documents.push_back(found[std::size_t(i)]->item);
    return result;
}

DocumentBook::Page DocumentBook::ofWorkingDay(const QString& workingDayId, qint64 page,
                                              qint64 perPage) const {
    // this-> is needed because the parameter page hides the member function of that name.
    return this->page([&](const Document& d) { return d.workingDayId == workingDayId; }, page,
                      perPage);
}

DocumentBook::Page DocumentBook::matching(const QString& operationCenterId, const QString& text,
                                          qint64 page, qint64 perPage) const {
    const auto matches = [&](const Document& d) {
        if (d.operationCenterId != operationCenterId)
            return false;
        for (const char* key :
             {"cd_transaction", "person_name_customer", "person_identification_customer"}) {
            if (text_match::contains(seed::text(d.item, key), text))
                return true;
        }
        return false;
    };
    return this->page(matches, page, perPage);
}

const Document* DocumentBook::withKey(const QString& keyOrNumber) const {
    if (keyOrNumber.isEmpty())
        return nullptr;
    const auto found = std::find_if(documents_.begin(), documents_.end(), [&](const Document& d) {
        // A number has 20 digits and a key 50, so one argument can be tried against both without
        // confusion.
        return d.key == keyOrNumber || d.number == keyOrNumber;
    });
    return found != documents_.end() ? &*found : nullptr;
}

const Document* DocumentBook::find(const QString& id) const {
    // The cast lets both lookups share one search. findMutable changes nothing itself, and the
    // result becomes a pointer to const again on return.
    return const_cast<DocumentBook*>(this)->findMutable(id);
}

Document* DocumentBook::findMutable(const QString& id) {
    if (id.isEmpty())
        return nullptr;
    const auto found = std::find_if(documents_.begin(), documents_.end(),
                                    [&](const Document& d) { return d.id == id; });
    return found != documents_.end() ? &*found : nullptr;
}

bool DocumentBook::amend(const QString& id, const QString& plate, const QString& km,
                         const QString& observations) {
    Document* document = findMutable(id);
    if (!document)
        return false;
    // Only the served item changes; the request keeps what was originally received. All three
    // values are overwritten, so a caller must pass the current text of any it wants to keep.
    document->item["plate"] = plate.toStdString();
    document->item["km"] = km.toStdString();
    document->item["observations"] = observations.toStdString();
    return true;
}
