#pragma once

#include <QString>
#include <QtGlobal>

// One article of the station's shop as the assortment makes it: what it is, how it is sold and
// what it costs. Money is kept in céntimos and quantities in hundredths of a unit, so sums and
// stock movements stay exact.
struct ShopArticle {
    qint64 id = 0;           // id_product
    QString code;            // product_code, e.g. "LUB-0001"
    QString barcode;         // physical_code, an EAN-13
    QString name;            // product_name, e.g. "Aceite Lubricante 20W-50 Motriz 946 mL"
    QString folded;          // name, code and barcode as searches compare them
    int categoryId = 0;      // id_type_product
    QString categoryCode;    // cd_type_product
    QString categoryName;    // ds_type_product
    int brandId = 0;         // id_brand
    QString brand;           // brand_name (the origin, for produce)
    QString unitCode;        // unit_measurement_code: "Unid", "kg" or "L"
    int unitId = 0;          // id_unit_measurement
    bool decimal = false;    // sold in fractions of its unit
    qint64 priceCents = 0;   // unit_price, tax included or not as the company says
    qint64 costCents = 0;    // unit_cost
    int taxPercent = 0;      // porcent_tax: 13, 4, 1 or 0
    qint64 stockAtStart = 0; // quantity_current_period before any sale, in hundredths
};
