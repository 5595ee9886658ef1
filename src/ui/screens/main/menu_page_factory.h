#pragma once

#include "resources/http_client.h"
#include "screens/main/main_screen.h"
#include "screens/main/page_callbacks.h"

class QWidget;

// The one place that builds the main screen's menu pages (open shift, close shift, deposits,
// documents), each with its own chain to the server and the screen's callbacks.
namespace MenuPageFactory {

// The page for a menu kind, named and tagged with its kind; nullptr for any other kind.
QWidget* make(MainScreen::PageKind kind, const HttpClient& client, PageCallbacks callbacks);

// Turns a shown page of one kind into the other where the page supports it (opening and
// closing the shift share one page in two modes). False when it must be built anew.
bool switchMode(QWidget* page, MainScreen::PageKind from, MainScreen::PageKind to);

} // namespace MenuPageFactory
