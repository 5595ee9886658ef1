#pragma once

#include <QString>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// One sellable article of a price list: a fuel a pump dispenses or a shop article. Every
// serialised field is optional text; numbers and flags are parsed by whoever uses them.
struct Product {
    std::optional<QString> idBusinessGroup;
    std::optional<QString> idOperationCenter;
    std::optional<QString> idWarehouse;
    // Decimal digits: the product's identity and colour key.
    std::optional<QString> idProduct;
    std::optional<QString> idExistence;
    std::optional<QString> productCode;
    std::optional<QString> physicalCode;
    std::optional<QString> productName;
    std::optional<QString> alternateProductName;
    // "1" when the quantity may have decimals.
    std::optional<QString> isQuantityDecimal;
    std::optional<QString> isOpenPrice;
    std::optional<QString> inventoryType;
    std::optional<QString> purchaseDate;
    std::optional<QString> idEconomicActivity;
    std::optional<QString> idBrand;
    std::optional<QString> brandName;
    std::optional<QString> idModel;
    std::optional<QString> modelName;
    std::optional<QString> idUnitMeasurement;
    std::optional<QString> codeSymbol;
    std::optional<QString> idCurrency;
    std::optional<QString> nameCurrency;
    std::optional<QString> description;
    std::optional<QString> unitMeasurementCode;
    std::optional<QString> cdTypeProduct;
    std::optional<QString> dsTypeProduct;
    std::optional<QString> productThirdCode;
    std::optional<QString> isSalesPos;
    std::optional<QString> idTypeProduct;
    std::optional<QString> isAffectingInventory;
    std::optional<QString> idPriceList;
    std::optional<QString> idListPriceDetail;
    std::optional<QString> startDate;
    // A decimal number in text.
    std::optional<QString> unitPrice;
    std::optional<QString> unitCost;
    std::optional<QString> amountReserved;
    std::optional<QString> quantityCurrentPeriod;
    std::optional<QString> isCompositeProduct;
    std::optional<QString> itIsTaxes;
    std::optional<QString> idTax;
    std::optional<QString> cdTax;
    std::optional<QString> dsTax;
    std::optional<QString> idTaxDetail;
    std::optional<QString> cdTaxDetail;
    // A decimal number in text.
    std::optional<QString> porcentTax;
    std::optional<QString> taxDetail;
    // Kept as sent; the display colours come from the id instead.
    std::optional<QString> backgroundColor;
    std::optional<QString> hasTaxes;

    // Quantity of this product in the shop cart; never read nor written.
    std::optional<double> cartQuantity;

    static Product fromJson(const nlohmann::ordered_json& json);
    // Writes all 48 keys, absent values as null.
    nlohmann::ordered_json toJson() const;

    bool hasDecimalQuantity() const { return isQuantityDecimal == QStringLiteral("1"); }
    // The stock available now (quantity_current_period); 0 when absent, blank or not a
    // number, so a product the server does not count is never offered for sale.
    double stock() const;
    bool isOutOfStock() const { return stock() <= 0; }
    // Button colour as 0xAARRGGBB, the same as the number plate of a pump selling this fuel;
    // amber for any product that is not one of the four fuels.
    quint32 getColor() const;
    // The darker shade shown while the product is the selected one.
    quint32 getSelectedColor() const;
    // The colour of one of the four fuels (ids 1 to 4), shared with the pumps' number plates;
    // nothing for any other id.
    static std::optional<quint32> fuelColor(const std::optional<QString>& idProduct);

    // Lists and selections of products compare by id only, whatever the price or cart quantity.
    bool operator==(const Product& other) const { return idProduct == other.idProduct; }
};

// Hashes the id only, consistent with equality.
size_t qHash(const Product& product, size_t seed = 0);
