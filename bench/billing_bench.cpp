// The shop sale's hot paths: a product added to a cart of 100 lines with the summary's lines
// and total computed again (as the billing page does after every change it shows), and a
// 500-product catalogue answer decoded (as the product tab does for every search). Beside them
// run two anchors, as little as any code doing the same work can do: a plain sum over the cart's
// prices and quantities, and a simdjson document parse of the answer that reads every field into
// a Qt string. After the runs each figure is printed over its anchor.
//
//   billing_bench [Google Benchmark flags, e.g. --benchmark_repetitions=5]
#include "bloc/cart.h"
#include "bloc/sale_amounts.h"
#include "bloc/summary_bloc.h"
#include "model/company.h"
#include "model/response/products_response.h"
#include "resources/api_provider.h"
#include "resources/json_io.h"
#include "resources/products_reply_decoder.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <simdjson.h>
#include <string>
#include <vector>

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

// The anchor of the cart figures: every line's quantity times its price plus its tax, read from
// the texts the cart holds, summed and written once with two decimals.
void BM_CartSumAnchor(benchmark::State& state) {
    const Cart cart = cartOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        for (const Product& product : cart.products()) {
            const double price = product.unitPrice.value_or(QString()).toDouble();
            const double tax = product.porcentTax.value_or(QString()).toDouble();
            sum += product.cartQuantity.value_or(0) * price * (1 + tax / 100);
        }
        QString total = QString::number(sum, 'f', 2);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_CartSumAnchor)->Arg(100)->Unit(benchmark::kMicrosecond);

// The catalogue answer as the server sends it, UTF-8 JSON.
QByteArray catalogueAnswer(int products) {
    Json reply = {{"status", "SUCCESS"}, {"msg", "Productos"}, {"recordsTotal", "5280"}};
    Json list = Json::array();
    for (int i = 0; i < products; ++i)
        list.push_back(productJson(i));
    reply["products"] = list;
    return QByteArray::fromStdString(reply.dump());
}

const QByteArray kUtf8Json = "application/json;charset=UTF-8";

// Marks the run as failed unless the last answer decoded gave every product.
void checkProducts(benchmark::State& state, const ProductsResponse& response) {
    if (!response.products || response.products->size() != state.range(0))
        state.SkipWithError("the answer did not decode into its products");
}

void countBytes(benchmark::State& state, const QByteArray& body) {
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["reply_KB"] = double(body.size()) / 1024;
}

// The anchor of the answer: one document parse, every field of the envelope and of every product
// read into a QString.
void BM_CatalogueAnchor(benchmark::State& state) {
    const QByteArray body = catalogueAnswer(static_cast<int>(state.range(0)));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::object reply;
        if (parser.parse(body.constData(), size_t(body.size())).get_object().get(reply)) {
            state.SkipWithError("the anchor could not parse the answer");
            return;
        }
        qsizetype touched = 0;
        const auto read = [&](simdjson::dom::element value) {
            std::string_view text;
            if (value.get_string().get(text) == simdjson::SUCCESS) {
                const QString string = QString::fromUtf8(text.data(), qsizetype(text.size()));
                touched += string.size();
            }
        };
        for (const auto field : reply) {
            simdjson::dom::array products;
            if (field.value.get_array().get(products) != simdjson::SUCCESS) {
                read(field.value);
                continue;
            }
            for (const simdjson::dom::element product : products) {
                simdjson::dom::object fields;
                if (product.get_object().get(fields)) {
                    state.SkipWithError("the anchor found a product that is not an object");
                    return;
                }
                for (const auto productField : fields)
                    read(productField.value);
            }
        }
        benchmark::DoNotOptimize(touched);
    }
    countBytes(state, body);
}
BENCHMARK(BM_CatalogueAnchor)->Arg(500)->Unit(benchmark::kMillisecond);

// The record reader from the bytes: the general JSON tree, then ProductsResponse::fromJson.
void BM_DecodeCatalogueAnswer(benchmark::State& state) {
    const QByteArray body = catalogueAnswer(static_cast<int>(state.range(0)));
    ProductsResponse response;
    for (auto _ : state) {
        response = ProductsResponse::fromJson(JsonIo::parse(body));
        benchmark::DoNotOptimize(response);
    }
    checkProducts(state, response);
    countBytes(state, body);
}
BENCHMARK(BM_DecodeCatalogueAnswer)->Arg(500)->Unit(benchmark::kMillisecond);

// The product decoder from the reply's text. The API client keeps one decoder for every answer
// (its parser's buffers then serve again); a new one for every answer is shown beside it.
void BM_DecodeCatalogueAnswer_Fast(benchmark::State& state) {
    const QByteArray body = catalogueAnswer(static_cast<int>(state.range(0)));
    const QString text = ApiProvider::decodeBody(body, kUtf8Json);
    ProductsReplyDecoder decoder;
    ProductsResponse response;
    for (auto _ : state) {
        response = decoder.decode(text);
        benchmark::DoNotOptimize(response);
    }
    checkProducts(state, response);
    countBytes(state, body);
}
BENCHMARK(BM_DecodeCatalogueAnswer_Fast)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_DecodeCatalogueAnswer_FastNewDecoder(benchmark::State& state) {
    const QByteArray body = catalogueAnswer(static_cast<int>(state.range(0)));
    const QString text = ApiProvider::decodeBody(body, kUtf8Json);
    ProductsResponse response;
    for (auto _ : state) {
        response = ProductsReplyDecoder().decode(text);
        benchmark::DoNotOptimize(response);
    }
    checkProducts(state, response);
    countBytes(state, body);
}
BENCHMARK(BM_DecodeCatalogueAnswer_FastNewDecoder)->Arg(500)->Unit(benchmark::kMillisecond);

// What the API client does with the body once it has arrived, before and now: the body decoded
// in its charset, then the record reader, or its product decoder.
void BM_ReceiveCatalogueAnswer_Records(benchmark::State& state) {
    const QByteArray body = catalogueAnswer(static_cast<int>(state.range(0)));
    ProductsResponse response;
    for (auto _ : state) {
        response =
            ProductsResponse::fromJson(JsonIo::parse(ApiProvider::decodeBody(body, kUtf8Json)));
        benchmark::DoNotOptimize(response);
    }
    checkProducts(state, response);
    countBytes(state, body);
}
BENCHMARK(BM_ReceiveCatalogueAnswer_Records)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_ReceiveCatalogueAnswer_Fast(benchmark::State& state) {
    const QByteArray body = catalogueAnswer(static_cast<int>(state.range(0)));
    ProductsReplyDecoder decoder;
    ProductsResponse response;
    for (auto _ : state) {
        response = decoder.decode(ApiProvider::decodeBody(body, kUtf8Json));
        benchmark::DoNotOptimize(response);
    }
    checkProducts(state, response);
    countBytes(state, body);
}
BENCHMARK(BM_ReceiveCatalogueAnswer_Fast)->Arg(500)->Unit(benchmark::kMillisecond);

// Prints what the console reporter prints, then each figure over its anchor, from the medians of
// this run's repetitions (real and CPU time).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            Times& times = times_[run.run_name.function_name];
            // In microseconds, whatever unit the benchmark reports in.
            const double toMicroseconds = 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            times.real.push_back(run.GetAdjustedRealTime() * toMicroseconds);
            times.cpu.push_back(run.GetAdjustedCPUTime() * toMicroseconds);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nOver the anchors (a plain sum over the cart; simdjson into Qt strings for "
                    "the answer), medians, real / CPU time:\n");
        for (const auto& [name, times] : times_) {
            const std::string anchorName = anchorOf(name);
            const auto anchor = times_.find(anchorName);
            if (name == anchorName || anchor == times_.end())
                continue;
            std::printf("  %-42s %.2fx / %.2fx  (%.1f / %.1f us; anchor %.1f / %.1f us)\n",
                        name.c_str(), median(times.real) / median(anchor->second.real),
                        median(times.cpu) / median(anchor->second.cpu), median(times.real),
                        median(times.cpu), median(anchor->second.real), median(anchor->second.cpu));
        }
    }

private:
    struct Times {
        std::vector<double> real;
        std::vector<double> cpu;
    };

    static std::string anchorOf(const std::string& name) {
        return name.find("Catalogue") != std::string::npos ? "BM_CatalogueAnchor"
                                                           : "BM_CartSumAnchor";
    }

    static double median(std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    // By benchmark (each runs with one argument).
    std::map<std::string, Times> times_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
