#pragma once

#include "shop_article.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <vector>

// The station shop: the articles of ShopAssortment and what each warehouse has left of them.
// Read from the seed's optional "shop": {"articles": how many (at most
// ShopAssortment::capacity()), "activities": company id -> the economic activity under which
// its shop sells}. Without it the shop sells nothing.
//
// The articles are made on first use, not when the seed loads, so a simulator that never
// searches the shop starts as fast as before. Every warehouse starts with the assortment's stock
// and loses what its documents sell; prices are the same under every price list.
class ShopCatalogue {
public:
    using Json = nlohmann::ordered_json;

    // Where a Product record is served: the values it takes from the request and the station.
    struct Outlet {
        QString businessGroupId;
        QString operationCenterId;
        QString warehouseId;
        QString priceListId;
        QString economicActivityId;
        QString currencyId;
        QString currencySymbol;
        QString currencyName;
    };

    struct Found {
        Json products = Json::array(); // Product records in id order
        qsizetype total = 0;           // every article that matched
    };

    // Throws seed::Problem. companyActivities maps each company to its economic activity ids.
    void load(const Json& seed, const QHash<QString, QStringList>& companyActivities);

    // The activity the company's shop sells under; null when the seed names none.
    QString activityOf(const QString& companyId) const;

    // The articles whose name, code or barcode contains text, ignoring letter case and accents
    // (a blank text matches all): at most limit of them from the first skipped on.
    Found find(const QString& text, const Outlet& outlet, qsizetype skip, qsizetype limit) const;
    // The article with this id or this code, or nullptr.
    const ShopArticle* article(qint64 productId) const;
    const ShopArticle* withCode(const QString& code) const;
    // The article as a Product record of the outlet, with the outlet's stock.
    Json record(const ShopArticle& article, const Outlet& outlet) const;

    // What the warehouse has of the article, in hundredths of its unit.
    qint64 stock(const QString& warehouseId, const ShopArticle& article) const;
    // Takes hundredths of the article out of the warehouse (never below zero).
    void take(const QString& warehouseId, const ShopArticle& article, qint64 hundredths);

private:
    const std::vector<ShopArticle>& articles() const;

    int size_ = 0;
    QHash<QString, QString> activities_; // company -> activity
    // Made on first use; the stock sold is kept apart so the articles never change.
    mutable std::vector<ShopArticle> articles_;
    mutable bool made_ = false;
    QHash<QString, QHash<qint64, qint64>> sold_; // warehouse -> article id -> hundredths
};
