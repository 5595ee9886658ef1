/*
 * Builds the shop's articles from fixed word tables, with no randomness and no stored state.
 * generate prepares each department's words once, then articleAt splits every index into
 * department, product, brand and size and derives the names, ids, price and stock from those
 * numbers. The same index therefore gives the same article whatever the count, and a larger count
 * only adds articles at the end. Changing the order of a table or one of the size constants
 * changes which article an id stands for.
 */
#include "shop_assortment.h"

#include "text_match.h"

#include <QLatin1Char>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace {

enum class Unit { Each, Kilogram, Litre };

struct Size {
    const char* label;
    double factor; // of the department's base price
    Unit unit = Unit::Each;
};

// The position of a department in kDepartments feeds its category id, its brand ids and the
// indexes it receives, so inserting or moving one renumbers the articles. The lists must be filled
// completely: a short products or brands list still compiles and leaves null entries at its end.
struct Department {
    const char* code;
    const char* name;
    int taxPercent;
    double basePrice; // colones
    std::array<const char*, 10> products;
    std::array<const char*, 8> brands;
    std::array<Size, 6> sizes;
    bool brandIsOrigin = false; // "Piña de San Carlos": no brand, a place
};

// Category ids count up from here in table order, so the eleven departments get 11 to 21.
constexpr int kFirstTypeId = 11;
constexpr int kOutOfStockEvery = 19;

// clang-format off
const std::array<Department, 11> kDepartments{{
    {"CAF", "Café y Té", 1, 1800,
     {"Café Molido", "Café en Grano", "Café Instantáneo", "Café Descafeinado", "Café Orgánico",
      "Té Verde", "Té de Manzanilla", "Té Negro", "Chocolate en Polvo", "Agua Dulce en Polvo"},
     {"Tierra Tica", "Sol de Oro", "Montaña Azul", "Don Tomás", "Cafetal del Valle",
      "Tarrazú Alto", "Naranjo", "Brumas"},
     {{{"100 g", 0.5}, {"250 g", 1.0}, {"340 g", 1.3}, {"500 g", 1.8}, {"1 kg", 3.4},
       {"Caja 20 sobres", 0.8}}}},
    {"BEB", "Bebidas", 13, 900,
     {"Refresco de Cola", "Refresco de Uva", "Refresco de Naranja", "Agua Pura", "Agua con Gas",
      "Jugo de Piña", "Jugo de Guanábana", "Bebida Energética", "Té Frío de Limón",
      "Bebida Isotónica"},
     {"Brisa", "Río Claro", "Volcán", "Tropical", "La Cañada", "Cascada", "Fresco Tico",
      "Pacífica"},
     {{{"355 mL", 0.8}, {"500 mL", 1.0}, {"600 mL", 1.1}, {"1 L", 1.6}, {"2 L", 2.6},
       {"Paquete 6 × 355 mL", 4.2}}}},
    {"SNK", "Snacks y Dulces", 13, 700,
     {"Papas Tostadas", "Maní Salado", "Galletas de Chocolate", "Tortillas Tostadas",
      "Plátano Tostado", "Chicharrón", "Barra de Granola", "Chocolate con Leche", "Gomitas",
      "Cajeta de Leche"},
     {"Crujitos", "Don Ñato", "La Abuela", "Sabor Tico", "Dulcería Herediana", "Golosa",
      "Tostaditos", "Manicero"},
     {{{"30 g", 0.6}, {"45 g", 0.8}, {"70 g", 1.0}, {"150 g", 1.8}, {"300 g", 3.0},
       {"Paquete familiar 500 g", 4.5}}}},
    {"ABA", "Abarrotes", 1, 1100,
     {"Arroz Blanco", "Frijoles Negros", "Frijoles Rojos", "Azúcar", "Atún en Aceite",
      "Aceite de Cocina", "Pasta Espagueti", "Sal Refinada", "Harina de Maíz", "Salsa de Tomate"},
     {"El Granero", "Doña Chepa", "Buena Cosecha", "Campo Verde", "La Despensa", "Mercadito",
      "Del Cerro", "Cosecha Tica"},
     {{{"250 g", 0.4}, {"400 g", 0.6}, {"500 g", 0.75}, {"900 g", 1.2}, {"1 kg", 1.3},
       {"2 kg", 2.4}}}},
    {"DEL", "Deli y Embutidos", 13, 6000,
     {"Jamón de Pavo", "Jamón de Cerdo", "Jamón Serrano", "Queso Turrialba", "Queso Mozzarella",
      "Salchichón", "Mortadela", "Chorizo Parrillero", "Tocineta Ahumada",
      "Pechuga de Pollo Ahumada"},
     {"Finca La Estrella", "Embutidos Zarcero", "El Ahumadero", "Lechería Central", "Don Beto",
      "Cortes Selectos", "La Chacra", "Granja Monteverde"},
     {{{"por kg", 1.0, Unit::Kilogram}, {"Rebanado 150 g", 0.18}, {"Rebanado 250 g", 0.28},
       {"Paquete 454 g", 0.5}, {"Barra 1 kg", 1.0}, {"Bandeja 200 g", 0.24}}}},
    {"FRU", "Frutas y Verduras", 0, 1000,
     {"Piña", "Banano", "Mango", "Papaya", "Sandía", "Aguacate", "Limón Mandarina", "Tomate",
      "Chile Dulce", "Cebolla Morada"},
     {"de San Carlos", "de Guanacaste", "de Pérez Zeledón", "de Zarcero", "de Cartago",
      "de Upala", "de Orotina", "de Turrialba"},
     {{{"por kg", 1.0, Unit::Kilogram}, {"unidad", 0.9}, {"bolsa 1 kg", 1.05},
       {"bolsa 2 kg", 2.0}, {"malla 3 unidades", 2.4}, {"bandeja 500 g", 0.55}}},
     true},
    {"LUB", "Lubricantes y Aditivos", 13, 4500,
     {"Aceite Lubricante 20W-50", "Aceite Lubricante 15W-40", "Aceite Lubricante 10W-30",
      "Aceite Sintético 5W-30", "Aceite para Motor 2T", "Aceite de Transmisión ATF",
      "Líquido de Frenos DOT 4", "Refrigerante Verde", "Aditivo Limpia Inyectores",
      "Grasa Multiuso"},
     {"Motriz", "Pistón", "Ruta 32", "Turbo Max", "Lubritec", "Sierra", "Bravo",
      "Kilómetro Cero"},
     {{{"946 mL", 1.0}, {"a granel", 0.9, Unit::Litre}, {"473 mL", 0.55}, {"1 L", 1.05},
       {"3,785 L", 3.6}, {"Caja 12 × 946 mL", 11.0}}}},
    {"AUT", "Accesorios para Vehículos", 13, 2500,
     {"Ambientador", "Limpiavidrios", "Escobilla 18 pulgadas", "Escobilla 22 pulgadas",
      "Paño de Microfibra", "Cera para Carrocería", "Champú para Auto", "Cable para Batería",
      "Fusible 10 A", "Bombillo H4"},
     {"AutoBrillo", "Carretera", "Vía Libre", "Garage 506", "Pista", "Rally", "Tico Car",
      "Llanta Feliz"},
     {{{"unidad", 1.0}, {"paquete 2 unidades", 1.8}, {"paquete 3 unidades", 2.5},
       {"tamaño viaje", 0.6}, {"tamaño grande", 1.6}, {"edición premium", 2.2}}}},
    {"HIG", "Cuidado Personal", 13, 1500,
     {"Jabón de Baño", "Pasta Dental", "Cepillo Dental", "Desodorante", "Champú",
      "Toallas Húmedas", "Papel Higiénico", "Rasuradora Desechable", "Protector Solar",
      "Alcohol en Gel"},
     {"Aroma Natural", "Limpieza Total", "Brisa Marina", "Pura Vida", "Dermacare", "Frescura",
      "Sonrisa", "Nube"},
     {{{"unidad", 1.0}, {"paquete 2 unidades", 1.9}, {"paquete 4 unidades", 3.6},
       {"60 mL", 0.7}, {"250 mL", 1.9}, {"tamaño familiar", 2.8}}}},
    {"BOT", "Botiquín", 4, 1200,
     {"Acetaminofén 500 mg", "Ibuprofeno 400 mg", "Antiácido Masticable", "Suero Oral",
      "Curitas Surtidas", "Gasa Estéril", "Alcohol de 70°", "Antigripal Día y Noche",
      "Pastillas para la Garganta", "Repelente de Insectos"},
     {"Farmavida", "Salud Plus", "Botica Central", "Medisur", "Alivio", "Bienestar",
      "Remedios del Valle", "Sanarte"},
     {{{"sobre 2 unidades", 0.3}, {"caja 10 unidades", 1.0}, {"caja 20 unidades", 1.8},
       {"frasco 60 mL", 0.9}, {"frasco 120 mL", 1.5}, {"frasco 240 mL", 2.6}}}},
    {"PAN", "Panadería y Comidas", 1, 800,
     {"Pan Baguette", "Pan Cuadrado", "Empanada de Carne", "Empanada de Queso",
      "Enchilada de Papa", "Gallo Pinto Preparado", "Arreglado de Pollo", "Tamal de Cerdo",
      "Queque Seco", "Orejas de Hojaldre"},
     {"Panadería La Espiga", "Horno de Leña", "Doña Lela", "La Migaja", "Pan Caliente",
      "Sabores de Casa", "El Trigal", "Masa Madre"},
     {{{"unidad", 1.0}, {"paquete 2 unidades", 1.9}, {"paquete 4 unidades", 3.6},
       {"paquete 6 unidades", 5.2}, {"porción grande", 1.6}, {"media docena", 5.4}}}},
}};
// clang-format on

constexpr int kProducts = 10;
// These three must equal the array lengths in Department, since articleAt uses them as the bounds
// of its indexes.
constexpr int kBrands = 8;
constexpr int kSizes = 6;
// 10 × 8 × 6 = 480 different articles in each department.
constexpr int kPerDepartment = kProducts * kBrands * kSizes;
const int kDepartmentCount = int(kDepartments.size());

// Rounded to the nearest five colones, in céntimos.
qint64 roundedPrice(double colones) {
    // Rounding happens in units of five colones, and each unit is 500 céntimos: 1130.88 / 5 =
    // 226.18 becomes 226, giving 113000 céntimos or ₡1130. The minimum of one unit keeps a tiny
    // price from becoming zero.
    return std::max<qint64>(1, std::llround(colones / 5)) * 500;
}

// "744" (Costa Rica), the id in nine digits and the check digit.
QString ean13(qint64 id) {
    // Three digits of prefix and nine of id make the twelve that the checksum loop reads. Ids must
    // stay within nine digits, as rightJustified does not shorten a longer number.
    QString digits =
        QStringLiteral("744") + QString::number(id).rightJustified(9, QLatin1Char('0'));
    // Digits at even positions weigh 1 and at odd positions 3. Id 10001 gives 744000010001, whose
    // sum is 7 + 12 + 4 + 3 + 3 = 29, so the check digit is 1.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    // The outer % 10 matters when the sum is a multiple of ten: 10 - 0 would otherwise give 10,
    // which is not a single digit.
    digits.append(QChar(u'0' + (10 - sum % 10) % 10));
    return digits;
}

// Stock in hundredths: none for one article in kOutOfStockEvery, else whole units, or a
// fraction of a kilogram or litre for goods sold that way.
qint64 stockAtStart(int index, bool decimal) {
    // Indexes 3, 22, 41 and so on start empty, so even a small shop has an article without stock.
    if (index % kOutOfStockEvery == 3)
        return 0;
    // Gives 2.00 to 31.99 units. Index 4, a deli article sold by the kilogram, gets 100 × (2 + 22)
    // + 28 = 2428, that is 24.28 kg.
    if (decimal)
        return 100 * (2 + (index * 13) % 30) + (index * 7) % 100;
    // Gives 1 to 60 whole units; index 0 gets 100 × (1 + 11) = 1200, that is 12 units.
    return 100 * (1 + (index * 37 + 11) % 60);
}

// A department's words, made once and shared by its articles: as shown and as searches compare
// them (folded).
struct Words {
    QString code;
    QString name;
    std::array<QString, 10> products;
    std::array<QString, 8> brands;
    std::array<QString, 6> sizes;
    std::array<QString, 10> foldedProducts;
    std::array<QString, 8> foldedBrands;
    std::array<QString, 6> foldedSizes;
};

// Folding is done here, once per word, so that articleAt only has to join ready pieces for each of
// up to thousands of articles.
Words wordsOf(const Department& department) {
    Words words;
    words.code = QLatin1String(department.code);
    words.name = QString::fromUtf8(department.name);
    for (std::size_t i = 0; i < words.products.size(); ++i) {
        words.products[i] = QString::fromUtf8(department.products[i]);
        words.foldedProducts[i] = text_match::fold(words.products[i]);
    }
    for (std::size_t i = 0; i < words.brands.size(); ++i) {
        words.brands[i] = QString::fromUtf8(department.brands[i]);
        words.foldedBrands[i] = text_match::fold(words.brands[i]);
    }
    for (std::size_t i = 0; i < words.sizes.size(); ++i) {
        words.sizes[i] = QString::fromUtf8(department.sizes[i].label);
        words.foldedSizes[i] = text_match::fold(words.sizes[i]);
    }
    return words;
}

// Joins the parts with single spaces. They are passed by pointer to avoid copying strings, so they
// must outlive the call. The length counts one separator per part, one more than needed, so the
// text is allocated once.
QString joined(std::initializer_list<const QString*> parts) {
    qsizetype length = 0;
    for (const QString* part : parts)
        length += part->size() + 1;
    QString text;
    text.reserve(length);
    for (const QString* part : parts) {
        if (!text.isEmpty())
            text.append(QLatin1Char(' '));
        text.append(*part);
    }
    return text;
}

// Reads index as a mixed-radix number: department changes fastest, then product, brand and size.
// Index 1000 gives department 1000 % 11 = 10 and serial 90, hence product 0, brand 1 and size 1:
// "PAN-0091", "Pan Baguette Horno de Leña paquete 2 unidades". Since size changes slowest, the
// first 880 articles all have their department's first size.
ShopArticle articleAt(int index, const Words& words) {
    const int d = index % kDepartmentCount;
    const int serial = index / kDepartmentCount;
    const Department& department = kDepartments[std::size_t(d)];
    const std::size_t product = std::size_t(serial % kProducts);
    const std::size_t brand = std::size_t(serial / kProducts % kBrands);
    const std::size_t sizeIndex = std::size_t(serial / (kProducts * kBrands) % kSizes);
    const Size& size = department.sizes[sizeIndex];

    ShopArticle article;
    // ShopCatalogue::article turns an id back into an index by subtracting kFirstId, so ids must
    // stay consecutive and in index order.
    article.id = ShopAssortment::kFirstId + index;
    article.code = words.code + QLatin1Char('-') +
                   QString::number(serial + 1).rightJustified(4, QLatin1Char('0'));
    article.barcode = ean13(article.id);
    // Each department owns a block of eight ids, so brand ids run from 1 to 88 without clashing
    // between departments.
    article.brandId = d * kBrands + int(brand) + 1;
    // An origin still appears in the article's name, but the empty brand makes the Product record
    // carry null for both brand fields.
    article.brand = department.brandIsOrigin ? QString() : words.brands[brand];
    article.name =
        joined({&words.products[product], &words.brands[brand], &words.sizes[sizeIndex]});
    // Codes hold only unaccented letters, digits and a hyphen, so lower case is all they need.
    const QString foldedCode = article.code.toLower();
    // The first three parts are joined in the same order as the name, so a search that spans two
    // of them, such as "motriz 946", still matches.
    article.folded = joined({&words.foldedProducts[product], &words.foldedBrands[brand],
                             &words.foldedSizes[sizeIndex], &foldedCode, &article.barcode});
    article.categoryId = kFirstTypeId + d;
    article.categoryCode = words.code;
    article.categoryName = words.name;
    article.decimal = size.unit != Unit::Each;
    article.unitCode = size.unit == Unit::Kilogram ? QStringLiteral("kg")
                       : size.unit == Unit::Litre  ? QStringLiteral("L")
                                                   : QStringLiteral("Unid");
    article.unitId = size.unit == Unit::Kilogram ? 2 : size.unit == Unit::Litre ? 3 : 1;
    // The product factor runs from 0.80 to 1.20 in steps of 0.05. Multiplying by 7 modulo 9
    // scatters the steps, so neighbouring products differ in price; products 0 and 9 share 0.80.
    // The brand factor below rises evenly from 0.90 to 1.11.
    const double productFactor = 0.8 + 0.05 * ((int(product) * 7) % 9);
    const double brandFactor = 0.9 + 0.03 * int(brand);
    // For index 6, "LUB-0001", this is 4500 × 0.8 × 0.9 × 1.0 = 3240 colones, or 324000 céntimos.
    article.priceCents =
        roundedPrice(department.basePrice * productFactor * brandFactor * size.factor);
    // Cost is 62% of the price. Prices are multiples of 500 céntimos, so the integer division
    // loses nothing.
    article.costCents = article.priceCents * 62 / 100;
    article.taxPercent = department.taxPercent;
    article.stockAtStart = stockAtStart(index, article.decimal);
    return article;
}

} // namespace

// 480 × 11 = 5280 articles.
int ShopAssortment::capacity() {
    return kPerDepartment * kDepartmentCount;
}

std::vector<ShopArticle> ShopAssortment::generate(int count) {
    // A negative count gives an empty shop. The upper bound matters because past capacity the size
    // index wraps around to 0 and names repeat under new ids and codes.
    count = std::clamp(count, 0, capacity());
    std::vector<ShopArticle> articles;
    articles.reserve(std::size_t(count));
    // Filled in kDepartments order, so the entry at i % kDepartmentCount belongs to the department
    // articleAt picks for i.
    std::vector<Words> words;
    for (const Department& department : kDepartments)
        words.push_back(wordsOf(department));
    for (int i = 0; i < count; ++i)
        articles.push_back(articleAt(i, words[std::size_t(i % kDepartmentCount)]));
    return articles;
}
