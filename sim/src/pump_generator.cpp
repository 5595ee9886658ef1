#include "pump_generator.h"

#include "seed_reader.h"

#include <QString>
#include <iterator>

using Json = nlohmann::ordered_json;

namespace {

struct Preset {
    const char* tstat; // nullptr: the controller reports no state
    const char* pstat;
    const char* status;
    const char* authType; // nullptr: nobody holds the pump
    double litres;
};

// One state for each rule that chooses a pump's picture, the everyday ones first.
constexpr Preset kPresets[] = {
    {"I", "i", "1", nullptr, 0},     // idle
    {"A", "p", "1", "2", 18.4},      // pumping
    {"A", "i", "1", "2", 0},         // authorized by amount
    {"I", "u", "1", nullptr, 0},     // nozzle lifted, ready to authorize
    {"C", "i", "1", "2", 32.75},     // finished, waiting for its document
    {"D", "i", "1", nullptr, 0},     // idle again after a dispense
    {"I", "i", "0", nullptr, 0},     // blocked
    {nullptr, "i", "1", nullptr, 0}, // offline: no controller state
    {"A", "s", "1", "1", 9.6},       // pumping, second form
    {"A", "i", "1", "1", 0},         // authorized for a full tank
    {"Z", "i", "1", "3", 0},         // authorized by litres
    {"A", "a", "1", "2", 0},         // authorized, ready
    {"R", "i", "1", nullptr, 0},     // idle, not available
    {"X", "i", "1", nullptr, 0},     // offline
    {"I", "x", "1", nullptr, 0},     // offline, second form
    {"S", "i", "1", nullptr, 0},     // saving
    {"I", "s", "1", nullptr, 0},     // saving, second form
    {"e", "i", "1", nullptr, 0},     // saving, third form
    {"B", "i", "1", nullptr, 0},     // saving, fourth form
    {"F", "i", "1", nullptr, 0},     // a state without a picture of its own: idle
};

// A text member, or the fallback when it is absent or not text.
std::string textOr(const Json& object, const char* key, const std::string& fallback) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

void holdBy(Json& pump, const Json& person, const Preset& preset, int number) {
    const std::string lastName = textOr(person, "last_name", "");
    const std::string name = textOr(person, "name", "Operador");
    pump["personName"] = lastName.empty() ? name : name + ' ' + lastName;
    pump["idPerson"] = person.value("id_person", Json());
    pump["idUser"] = person.value("id_user", Json());
    pump["idGasAuthorization"] = std::to_string(80000 + number);
    pump["idGasAuthType"] = preset.authType;
    pump["createdAt"] = seed::now();
    if (preset.litres > 0) {
        const double ppu = QString::fromStdString(textOr(pump, "ppu", "")).toDouble();
        pump["volume"] = seed::decimal(preset.litres);
        pump["amount"] = seed::decimal(preset.litres * (ppu > 0 ? ppu : 800));
    }
}

} // namespace

Json PumpGenerator::generate(int count, const Json& products, const Json& people) {
    Json pumps = Json::array();
    for (int i = 0; i < count; ++i) {
        const Preset& preset = kPresets[i % stateCount()];
        Json pump = Json::object();
        pump["fp"] = std::to_string(i + 1);
        pump["nozzle"] = "1";
        if (products.is_array() && !products.empty()) {
            const Json& product = products[std::size_t(i) % products.size()];
            pump["idProduct"] = product.value("id_product", Json());
            pump["productName"] = product.value("product_name", Json());
            pump["ppu"] = product.value("unit_price", Json());
        }
        if (preset.tstat)
            pump["tstat"] = preset.tstat;
        pump["pstat"] = preset.pstat;
        pump["status"] = preset.status;
        if (preset.authType) {
            const Json none = Json::object();
            const Json& person = people.is_array() && !people.empty()
                                     ? people[std::size_t(i) % people.size()]
                                     : none;
            holdBy(pump, person, preset, i + 1);
        }
        pumps.push_back(std::move(pump));
    }
    return pumps;
}

int PumpGenerator::stateCount() {
    return int(std::size(kPresets));
}
