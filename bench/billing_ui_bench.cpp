// The shop catalogue on the billing page, as the attendant feels it: how long the UI thread is
// held by each keystroke in the search field, by an answer of 500 products (decoded, listed and
// painted), and by each step of scrolling through it. The station simulator runs in this process
// and answers every search with the same 500 products.
//
//   billing_ui_bench [--products N] [--runs N]
//
// Runs on the platform given by QT_QPA_PLATFORM (offscreen when unset). The budgets are those
// of a 60 Hz screen: a keystroke or a scroll step within one frame (16 ms), an answer within
// 50 ms.
#include "model/business_group.h"
#include "model/company.h"
#include "model/operation_center.h"
#include "model/response/products_response.h"
#include "model/sale_point.h"
#include "resources/dialog_inset_defeat.h"
#include "resources/local_manager.h"
#include "resources/memory_secret_store.h"
#include "resources/preferences_manager.h"
#include "resources/search_text_field.h"
#include "screens/main/billing_dialog.h"
#include "screens/main/billing_page.h"
#include "screens/main/product_tab.h"
#include "screens/main/product_table_model.h"
#include "station_simulator.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The budgets are held against the slowest sample of a series (see report), not its median, so a
// single late frame is enough to miss them.
constexpr double kFrameBudgetMs = 16.0;
constexpr double kAnswerBudgetMs = 50.0;
// The limit for one waitFor call. It has to stay well above the search's pause of about a second,
// because the wait for a search to go out includes that pause.
constexpr int kWaitMs = 10'000;

// One product as the catalogue search sends it: every key the record has, all filled.
Json productJson(int index) {
    // Index 0 gives "1000", index 499 gives "1499". The id also goes into the codes and the name,
    // so no two rows show the same text.
    const std::string id = std::to_string(1000 + index);
    // The mixed values follow the index: every 7th product has decimal quantities, every 5th is
    // sold in "L", every 11th has no stock. The price runs left to right, index * 37 and then %
    // 9000: index 3 gives 611.50, index 250 gives 9250 % 9000 = 250 and so 750.50.
    return Json{{"id_business_group", "1"},
                {"id_operation_center", "11"},
                {"id_warehouse", "5"},
                {"id_product", id},
                {"id_existence", id},
                {"product_code", "TDA-" + id},
                {"physical_code", "750100" + id},
                {"product_name", "Aceite de motor sintético 5W-30 botella " + id},
                {"alternate_product_name", "Aceite 5W-30"},
                {"is_quantity_decimal", index % 7 == 0 ? "1" : "0"},
                {"is_open_price", "0"},
                {"inventory_type", "1"},
                {"purchase_date", "2024-03-01"},
                {"id_economic_activity", "523101"},
                {"id_brand", "3"},
                {"brand_name", "Marca"},
                {"id_model", "4"},
                {"model_name", "Modelo"},
                {"id_unit_measurement", "1"},
                {"code_symbol", "u"},
                {"id_currency", "1"},
                {"name_currency", "Colón"},
                {"description", "Botella de un litro"},
                {"unit_measurement_code", index % 5 == 0 ? "L" : "UND"},
                {"cd_type_product", "T"},
                {"ds_type_product", "Tienda"},
                {"product_third_code", "X" + id},
                {"is_sales_pos", "1"},
                {"id_type_product", "2"},
                {"is_affecting_inventory", "1"},
                {"id_price_list", "3"},
                {"id_list_price_detail", id},
                {"start_date", "2024-01-01"},
                {"unit_price", std::to_string(500 + index * 37 % 9000) + ".50"},
                {"unit_cost", "300.00"},
                {"amount_reserved", "0"},
                {"quantity_current_period", index % 11 == 0 ? "0" : "48"},
                {"is_composite_product", "0"},
                {"it_is_taxes", "1"},
                {"id_tax", "1"},
                {"cd_tax", "01"},
                {"ds_tax", "IVA"},
                {"id_tax_detail", "8"},
                {"cd_tax_detail", "08"},
                {"porcent_tax", "13"},
                {"tax_detail", "Tarifa general"},
                {"background_color", "#FFFFFF"},
                {"has_taxes", "1"}};
}

// The whole reply is built as text before anything is timed, so the cost of making the products is
// in no figure.
QByteArray answerOf(int count) {
    Json products = Json::array();
    for (int index = 0; index < count; ++index)
        products.push_back(productJson(index));
    return QByteArray::fromStdString(
        Json{{"status", "SUCCESS"}, {"msg", "Productos"}, {"products", products}}.dump());
}

// Samples stay in the order they were measured; the median and the percentile each sort a copy.
// With no samples all three figures are 0.
struct Figures {
    std::vector<double> ms;

    void add(double value) { ms.push_back(value); }
    double median() const {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        // With an even count this is the upper of the two middle values: of 20 samples,
        // sorted[10], the eleventh.
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double percentile95() const {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        // The index is rounded down: 400 samples give 380, but 10 samples give 9, the last one. In
        // a series that short the p95 equals the maximum.
        return sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Prints one line of the table and returns the verdict, which main collects for the exit code. The
// maximum decides, and a value equal to the budget still passes.
bool report(const char* what, const Figures& figures, double budgetMs) {
    const bool within = figures.max() <= budgetMs;
    std::printf("%-44s n=%-4zu median %6.2f  p95 %6.2f  max %6.2f ms  budget %4.0f ms  %s\n", what,
                figures.ms.size(), figures.median(), figures.percentile95(), figures.max(),
                budgetMs, within ? "ok" : "OVER");
    return within;
}

// Measures only what work does before it returns. Anything it leaves to the event loop is not
// counted, which is why the callers paint with repaint() and not with update(), which would only
// queue the painting.
double timed(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Runs the event loop until done() holds or kWaitMs is over. The simulator lives on this loop, so
// a wait that merely slept would never see an answer. The condition is asked once more at the end,
// so one met in the last pass still counts.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < kWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Unlike waitFor this has no condition: it processes events for the full time.
void settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// One keystroke as the keyboard delivers it, handled and painted.
void typeKey(QWidget* window, QLineEdit* field, QChar character) {
    // The key code is 0 because the line edit inserts the event's text, not its code; this way a
    // space, a digit and a letter are all sent alike.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
    // sendEvent delivers directly and returns once the field has handled the key, so the handling
    // falls within the caller's timing. postEvent would leave it for a later pass of the loop.
    QCoreApplication::sendEvent(field, &press);
    QCoreApplication::sendEvent(field, &release);
    window->repaint();
}

// Fills in what a finished sign-in would leave behind, without going through the sign-in screens.
// It needs a started simulator, whose address it stores, and preferences already configured, and
// it runs before the dialog is built.
void signIn(const StationSimulator& sim) {
    PreferencesManager::setBaseUrl(sim.address());
    PreferencesManager::setBusinessGroup(BusinessGroup::fromJson(Json{{"id_business_group", "1"}}));
    PreferencesManager::setCompany(Company::fromJson(
        Json{{"id_company", "1"}, {"mask_number_digits", "2"}, {"id_tax_manage", "0"}}));
    PreferencesManager::setOperationCenter(
        OperationCenter::fromJson(Json{{"id_operation_center", "11"}}));
    LoginTagResponse login;
    // Two operation centers are set up: the stored one carries the id 11, this one in the login
    // reply only the price list.
    login.operationCenter =
        QList<OperationCenter>{OperationCenter::fromJson(Json{{"id_price_list", "3"}})};
    login.salePoint = SalePoint::fromJson(Json{{"id_ware_house", "5"}});
    LocalManager::instance().loginTagResponse = login;
}

} // namespace

int main(int argc, char** argv) {
    // This has to happen before QApplication is constructed, since its constructor loads the
    // platform plugin. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("products"), QStringLiteral("Products per answer."),
                      QStringLiteral("n"), QStringLiteral("500")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Answers and searches measured."),
                      QStringLiteral("n"), QStringLiteral("20")});
    parser.process(app);
    // toInt() gives 0 for text that is not a number, so "--products abc" runs with 1 product.
    const int count = std::max(1, parser.value(QStringLiteral("products")).toInt());
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    // The settings go to a temporary folder, removed when main returns, and the secrets to memory,
    // so a run leaves the user's own settings alone. configure comes before signIn, which writes
    // the first preferences.
    QTemporaryDir settings;
    PreferencesManager::configure(std::make_shared<MemorySecretStore>(),
                                  settings.filePath(QStringLiteral("varko.conf")));
    StationSimulator sim;
    if (!sim.start(0)) {
        std::fprintf(stderr, "the station simulator did not start: %s\n",
                     qPrintable(sim.lastError()));
        return 1;
    }
    signIn(sim);
    const QByteArray answer = answerOf(count);
    const QByteArray shortAnswer = answerOf(5);

    QWidget window;
    window.resize(1366, 768);
    window.show();
    auto* dialog = new BillingDialog(HttpClient(sim.apiKey()));
    showDialogWithInsets(&window, false, dialog);
    // Until the card has a size there is nothing laid out to paint or scroll, so no measuring
    // starts before that.
    if (!waitFor([dialog] { return !dialog->measuredCardSize().isEmpty(); })) {
        std::fprintf(stderr, "the billing dialog did not open\n");
        return 1;
    }
    dialog->billingPage()->showTab(BillingPage::Tab::products);
    ProductTab* tab = dialog->billingPage()->productTab();
    QLineEdit* field = tab->searchField()->lineEdit();
    field->setFocus();
    // Gives the events queued by opening the dialog and the tab time to run before the first
    // sample.
    settle(400);

    // An answer arrives: it is decoded, listed and painted on the UI thread.
    Figures shown;
    // Full and short answers alternate, so each full one replaces a list of 5 rows instead of an
    // identical one. Only the full ones are kept: 20 runs give 10 samples.
    for (int run = 0; run < runs; ++run) {
        const QByteArray& body = run % 2 == 0 ? answer : shortAnswer;
        const double ms = timed([&] {
            const ProductsResponse reply = ProductsResponse::fromJson(Json::parse(body));
            tab->showProducts(reply.products.value_or(QList<Product>{}));
            dialog->repaint();
        });
        // The bytes are compared, not the run's number: with --products 5 both answers are equal
        // and every run is kept.
        if (body == answer)
            shown.add(ms);
    }
    Figures listed;
    for (int run = 0; run < runs; ++run) {
        // Decoded outside the timing, so the difference between this series and the one before is
        // roughly the cost of decoding.
        const QList<Product> products =
            ProductsResponse::fromJson(Json::parse(answer)).products.value_or(QList<Product>{});
        listed.add(timed([&] {
            tab->showProducts(products);
            dialog->repaint();
        }));
        // Empties the list, untimed, so that the next sample fills it from nothing again.
        tab->showProducts({});
    }

    // Scrolling through the answer, one wheel step at a time: the list's area is painted again.
    tab->showProducts(
        ProductsResponse::fromJson(Json::parse(answer)).products.value_or(QList<Product>{}));
    dialog->repaint();
    Figures scrolled;
    QScrollBar* bar = tab->table()->verticalScrollBar();
    const int step = tab->table()->verticalHeader()->defaultSectionSize();
    // Stops at the end of the list or after 400 steps, whichever comes first, so a large
    // --products does not stretch the run. The first sample is at value 0.
    for (int value = 0; value <= bar->maximum() && scrolled.ms.size() < 400; value += step) {
        scrolled.add(timed([&] {
            bar->setValue(value);
            tab->table()->viewport()->repaint();
        }));
    }
    bar->setValue(0);

    // Typing over the listed answer: every keystroke, then the search the pause sends and the
    // answer it brings.
    Figures keys;
    Figures searches;
    const QString words[] = {QStringLiteral("aceite"), QStringLiteral(" motor"),
                             QStringLiteral(" 5w30")};
    for (int run = 0; run < runs; ++run) {
        field->clear();
        for (const QString& word : words) {
            // Put in place before the keys, so that it is waiting when the search for this word
            // goes out.
            sim.scriptNextReply("POST", QStringLiteral("/public/product/find"),
                                ScriptedReply::json(answer));
            for (const QChar character : word)
                keys.add(timed([&] { typeKey(dialog, field, character); }));
            // The search goes out a second after the last key; its answer is listed.
            QElapsedTimer pause;
            pause.start();
            // The answer may come within the same pass as the spinner, so the request the
            // simulator received tells that the search went out.
            const qsizetype asked = sim.requests().size();
            // Both waits are needed. The previous answer's rows may still be listed with the same
            // count, so the second condition alone could hold before this search was even sent.
            // Typing does not run the event loop, so the count in asked cannot yet include this
            // word's request.
            const bool answered =
                waitFor([&sim, asked] { return sim.requests().size() > asked; }) &&
                waitFor([tab, count] {
                    return tab->state() == BillingListArea::State::content &&
                           tab->model()->rowCount() == count;
                });
            if (!answered) {
                std::fprintf(stderr, "the search for \"%s\" was not answered (state %d, %d rows)\n",
                             qPrintable(field->text()), int(tab->state()),
                             tab->model()->rowCount());
                return 1;
            }
            searches.add(double(pause.elapsed()));
        }
        // Each round types 6 + 6 + 5 = 17 characters and waits for 3 searches, so three rounds
        // give 51 keystrokes and 9 searches.
        if (run >= 2)
            break; // three rounds of typing are plenty; each waits for a real debounce
    }

    std::printf("billing page, %d products per answer, window 1366x768, platform %s\n", count,
                qPrintable(QGuiApplication::platformName()));
    bool within = true;
    // With &= each report is called and printed even after an earlier one went over; && would skip
    // the rest of the table.
    within &= report("keystroke in the search (handled + painted)", keys, kFrameBudgetMs);
    within &= report("answer shown (decoded + listed + painted)", shown, kAnswerBudgetMs);
    within &= report("answer listed and painted (decoded before)", listed, kAnswerBudgetMs);
    within &= report("scroll step (one row, list repainted)", scrolled, kFrameBudgetMs);
    // Printed for information only: the debounce makes up much of this time, so it has no budget
    // and does not affect the exit code.
    std::printf("%-44s n=%-4zu median %7.0f ms (debounce %d ms, loopback, in-process simulator)\n",
                "last key to answer listed", searches.ms.size(), searches.median(),
                Theme::searchDebounceMs);
    dialog->dismiss();
    // 0 means every budget was kept, 2 that one was exceeded; 1 is returned earlier when the
    // measuring could not be carried out.
    return within ? 0 : 2;
}
