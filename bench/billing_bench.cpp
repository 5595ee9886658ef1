// The shop sale's hot paths: a product added to a cart of 100 lines with the summary's lines
// and total computed again (as the billing page does after every change it shows), and a
// 500-product catalogue answer decoded (as the product tab does for every search).
#include "bloc/cart.h"
#include "bloc/sale_amounts.h"
#include "bloc/summary_bloc.h"
#include "model/company.h"
#include "model/response/products_response.h"
#include "resources/json_io.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

Company company() {
    Company c;
    c.idCompany = QStringLiteral("3");
    c.idTaxManage = QStringLiteral("0");
    c.maskNumberDigits = QStringLiteral("2");
    return c;
}

// A shop article as the catalogue lists it: every key present, a third of them sold by the
// litre, half with decimal quantities, all taxed.
Json productJson(int i) {
    Json json = Product{}.toJson();
    for (auto it = json.begin(); it != json.end(); ++it)
        *it = it.key() + "-" + std::to_string(i);
    json["id_product"] = std::to_string(100 + i);
    json["product_name"] = "Artículo de tienda " + std::to_string(i);
    json["is_quantity_decimal"] = i % 2 == 0 ? "1" : "0";
    json["unit_measurement_code"] = i % 3 == 0 ? "L" : "UND";
    json["unit_price"] = std::to_string(250 + i) + ".75";
    json["porcent_tax"] = "13";
    json["quantity_current_period"] = "500";
    json["id_economic_activity"] = "4730";
    return json;
}

Cart cartOf(int lines) {
    Cart cart;
    for (int i = 0; i < lines; ++i) {
        Product product = Product::fromJson(productJson(i));
        product.cartQuantity = 1 + (i % 7) * 0.25;
        cart.update(product);
    }
    return cart;
}

// One more product goes into a cart of 100 lines; the summary's lines and total are computed
// again; the product leaves again, so every iteration starts from the same cart.
void BM_AddToCartOf100AndTotal(benchmark::State& state) {
    const Company shop = company();
    const int digits = SaleAmounts::digitsOf(shop);
    Cart cart = cartOf(static_cast<int>(state.range(0)));
    const Product extra = Product::fromJson(productJson(9999));
    for (auto _ : state) {
        cart.increment(extra, digits);
        SummaryBloc summary;
        summary.addList({}, cart.products());
        std::optional<QString> total = SaleAmounts::totalText(summary.currentItems(), shop);
        benchmark::DoNotOptimize(total);
        cart.decrement(extra, digits);
    }
}
BENCHMARK(BM_AddToCartOf100AndTotal)->Arg(100)->Unit(benchmark::kMicrosecond);

// The total alone, over lines already built.
void BM_TotalOf100Lines(benchmark::State& state) {
    const Company shop = company();
    SummaryBloc summary;
    summary.addList({}, cartOf(static_cast<int>(state.range(0))).products());
    for (auto _ : state) {
        std::optional<QString> total = SaleAmounts::totalText(summary.currentItems(), shop);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_TotalOf100Lines)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_DecodeCatalogueAnswer(benchmark::State& state) {
    Json reply = {{"status", "SUCCESS"}, {"msg", "Productos"}};
    Json products = Json::array();
    for (int i = 0; i < state.range(0); ++i)
        products.push_back(productJson(i));
    reply["products"] = products;
    const QByteArray body = QByteArray::fromStdString(reply.dump());
    for (auto _ : state) {
        ProductsResponse response = ProductsResponse::fromJson(JsonIo::parse(body));
        benchmark::DoNotOptimize(response);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["reply_KB"] = double(body.size()) / 1024;
}
BENCHMARK(BM_DecodeCatalogueAnswer)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
