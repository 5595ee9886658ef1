#pragma once

#include "model/company.h"
#include "model/operation_center.h"
#include "model/pair.h"
#include "model/pump.h"
#include "model/response/login_tag_response.h"
#include "model/user.h"
#include "resources/http_client.h"
#include "screens/main/page_callbacks.h"
#include "screens/main/page_change.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <variant>

class PumpsPage;

// The attendant's workplace after sign-in: the frame (logo, station, attendant, settings entry,
// side menu, version) around one content area, and the navigation between the feature pages.
//
// Navigation state: the page number (0 pump monitor, 1 dispense calculator, 2 billing) and the
// menu page (0 none, 1 open shift, 2 close shift, 3 deposits, 4 documents). A menu page covers
// the sliding pair of pump monitor and second page while it is open. Every return home (page 0
// or menu page 0) drops the attendant's token, so the next action needs a new tag login.
class MainScreen : public QWidget {
    Q_OBJECT
public:
    using PagePayload = ::PagePayload;
    using PageChange = ::PageChange;

    // What the content area shows.
    enum class PageKind {
        Pumps,
        Calculator,
        Invoice,
        Finish,
        Empty,
        OpenShift,
        CloseShift,
        Deposits,
        Documents
    };
    struct ContentState {
        int page = 0;
        int menuPage = 0;
        bool hasPump = false;
        bool hasUser = false;
        std::optional<Company> tagLoginCompany; // of the last attendant tag login
    };
    // The content chosen on every redraw: a menu page, or else the sliding pair.
    static PageKind getPage(const ContentState& state);
    // The sliding pair's second page (page number other than 0).
    static PageKind getSecondPage(const ContentState& state);
    // Spanish name of a page, as its placeholder shows it.
    static QString pageTitle(PageKind kind);
    // The pictures the screen draws as soon as it opens on the pump monitor, in the order it
    // needs them.
    static QStringList firstPictures();

    // Windows this wide or narrower hide the station name and the settings entry.
    static constexpr int kNarrowWindowWidth = 500;

    MainScreen(HttpClient client, QString socketUrl, OperationCenter operationCenter,
               QWidget* parent = nullptr);
    ~MainScreen() override;

    int page() const;
    int menuPage() const;
    int logoTapCount() const;
    const std::optional<User>& currentUser() const;
    const std::optional<Pump>& selectedPump() const;
    const QList<OrderItem>& orderItems() const;
    QString socketUrl() const;
    PageKind shownPage() const;
    // The widget the content area shows (settled, or sliding in).
    QWidget* shownPageWidget() const;

    // The callbacks the pages get. Each redraws the content area.
    QCoro::Task<void> onChangePage(PageChange change);
    QCoro::Task<void> onChangeMenuPage(int menuPage);
    void onUpdateUser(std::optional<User> user);
    void onUpdateSocketUrl(QString address);

signals:
    // The logo gesture cleared the preferences and handed the window to the sign-in screen.
    void signedOut();

protected:
    // Opens the attendant tag dialog (a tap outside does not close it) and yields its reply, or
    // nothing when it was closed without one. A successful login leaves its reply in the
    // attendant cache (LocalManager).
    virtual QCoro::Task<std::optional<LoginTagResponse>> requestTagLogin(bool shiftCheck);

    void resizeEvent(QResizeEvent* event) override;

private:
    struct Private;

    QCoro::Task<void> openMenuEntry(int menuPage);
    void openSettings();
    QCoro::Task<void> onLogoTapped();
    void signOut();
    void redraw();
    void showMenuPage(PageKind kind);
    PageCallbacks pageCallbacks();
    void showSlidingPair();
    PumpsPage* makePumpsPage();
    void updateFrame();
    void placeFrame();
    ContentState contentState() const;

    std::unique_ptr<Private> d;
};
