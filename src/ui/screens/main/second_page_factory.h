#pragma once

#include "model/pump.h"
#include "model/user.h"
#include "resources/http_client.h"
#include "screens/main/main_screen.h"
#include "screens/main/page_callbacks.h"
#include "screens/main/page_change.h"

#include <QList>
#include <optional>

class QWidget;

// The one place that builds the second page of the main screen's sliding pair (the dispense
// calculator, the finish page, the invoice page, or an empty area), each with its own chain to the
// server and the screen's callbacks.
namespace SecondPageFactory {

// What the second pages work on: the main screen's navigation state.
struct Inputs {
    std::optional<Pump> pump;
    std::optional<User> user;
    QList<OrderItem> orderItems;
};

// The page for a second-page kind, named and tagged with its kind; an empty area for a kind
// that lacks what it needs.
QWidget* make(MainScreen::PageKind kind, const HttpClient& client, const Inputs& inputs,
              PageCallbacks callbacks);

// What a built page depends on beyond its kind: a page built for another key is built anew.
QString keyOf(MainScreen::PageKind kind, const Inputs& inputs);

} // namespace SecondPageFactory
