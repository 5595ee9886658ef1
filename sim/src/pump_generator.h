#pragma once

#include <nlohmann/json.hpp>

// Builds a forecourt of any size for measurements and screenshots: pumps numbered "1".."count"
// that rotate through a fixed list of states covering every status picture the terminal has
// (blocked, offline, idle, ready, pumping, saving and the three kinds of authorization), the
// common states first, so a small forecourt still looks like a working station. Taken pumps
// are held by the given people (User records) and carry an amount and a volume.
class PumpGenerator {
public:
    using Json = nlohmann::ordered_json;

    // Pumps without record id, station or company: PumpTable fills those in.
    static Json generate(int count, const Json& products, const Json& people);
    // How many states the rotation has; a forecourt this large shows them all.
    static int stateCount();
};
