#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// What a pump record (as the monitor serves it) says about the pump, read the way the terminal
// reads it: blocked by its "status", offline by its letters, free or held by an
// attendant, and whether a held dispense is still running.
namespace pump_state {

using Json = nlohmann::ordered_json;

// "status" absent or "0": the terminal shows the pump blocked.
bool isBlocked(const Json& pump);
// A letter missing, "tstat" "X" or "pstat" "x": the controller does not answer.
bool isOffline(const Json& pump);
// The terminal's isAvailableToAuthorize: "D"/"i", "I"/"i", or any "pstat" "u".
bool lettersAllowAuthorizing(const Json& pump);
// An attendant holds the pump: its "personName" is not blank.
bool isHeld(const Json& pump);
// A held dispense that has not finished: authorized ("tstat" "A" or "Z") or pumping ("pstat" "p").
bool isInProgress(const Json& pump);
// The pump's "fp", "personName", ... as text (null QString when absent).
QString text(const Json& pump, const char* key);

} // namespace pump_state
