#pragma once

#include "document_form.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class ShopCatalogue;
struct ShopArticle;

// The shop side of a sales document: its lines that name a shop article (no dispense behind
// them) must sell a positive quantity with at most two decimals (whole units unless the article
// is sold by weight or by the litre), at the catalogue's price, with a line total (when there is
// one) of quantity × price, and no more than the warehouse has left, counting every line of the
// same article. Once the document is issued the warehouse gives up what it sold.
class ShopSale {
public:
    ShopSale(ShopCatalogue& catalogue, const QString& warehouseId);

    // Why the document's shop lines cannot be sold, in Spanish, or a null string.
    QString refusal(const DocumentForm& form) const;
    // Takes what the shop lines sell out of the warehouse; only after refusal() found nothing.
    void deliver(const DocumentForm& form);

private:
    // The article a line sells, or nullptr for a dispense or a fuel sold at the counter.
    const ShopArticle* articleOf(const DocumentForm::Line& line) const;
    QString lineRefusal(const ShopArticle& article, double quantity, double unitPrice,
                        const std::optional<double>& totalLine) const;

    ShopCatalogue& catalogue_;
    QString warehouseId_;
};
