/*
 * Builds the page for a menu kind and stamps it with an object name, an accessible name and a
 * pageKind property. When only the shift mode changes, the existing page is flipped in place and
 * stamped again, so its identity follows the mode. A refusal tells the caller to build a new page.
 */
#include "screens/main/menu_page_factory.h"

#include "resources/local_manager.h"
#include "screens/main/deposits_page.h"
#include "screens/main/documents_page.h"
#include "screens/main/working_day_page.h"

namespace {

using Kind = MainScreen::PageKind;

bool isWorkingDay(Kind kind) {
    return kind == Kind::OpenShift || kind == Kind::CloseShift;
}

QString objectNameOf(Kind kind) {
    switch (kind) {
    case Kind::OpenShift:
        return QStringLiteral("openShiftPage");
    case Kind::CloseShift:
        return QStringLiteral("closeShiftPage");
    case Kind::Deposits:
        return QStringLiteral("depositsPage");
    case Kind::Documents:
        return QStringLiteral("documentsPage");
    default:
        return QString();
    }
}

void tag(QWidget* page, Kind kind) {
    page->setObjectName(objectNameOf(kind));
    page->setAccessibleName(MainScreen::pageTitle(kind));
    page->setProperty("pageKind", static_cast<int>(kind));
}

} // namespace

namespace MenuPageFactory {

// No parent is passed to the page, so the caller must take ownership. An unsupported kind returns
// before tagging, because tag dereferences its page.
QWidget* make(Kind kind, const HttpClient& client, PageCallbacks callbacks) {
    QWidget* page = nullptr;
    switch (kind) {
    case Kind::OpenShift:
    case Kind::CloseShift:
        // One class serves both shift kinds: the flag is true for OpenShift and false for
        // CloseShift.
        page = new WorkingDayPage(client, kind == Kind::OpenShift, std::move(callbacks));
        break;
    case Kind::Deposits:
        page = new DepositsPage(client, std::move(callbacks));
        break;
    case Kind::Documents:
        // The working day of the attendant's last tag login.
        page = new DocumentsPage(client, LocalManager::instance().loginTagResponse.working,
                                 std::move(callbacks));
        break;
    default:
        return nullptr;
    }
    tag(page, kind);
    return page;
}

bool switchMode(QWidget* page, Kind from, Kind to) {
    auto* workingDay = qobject_cast<WorkingDayPage*>(page);
    // The cast also yields null for a null page, so that input is refused too.
    if (!workingDay || !isWorkingDay(from) || !isWorkingDay(to))
        return false;
    workingDay->setOpening(to == Kind::OpenShift);
    tag(page, to);
    return true;
}

} // namespace MenuPageFactory
