#pragma once

#include "model/operation_center.h"
#include "resources/http_client.h"

#include <QWidget>
#include <memory>
#include <qcoro/qcorotask.h>

// The sign-in wizard: server address, user and password, then business group, company and
// service station. Finishing stores the choice and opens the main screen on top of it.
class AuthScreen : public QWidget {
    Q_OBJECT
public:
    explicit AuthScreen(HttpClient client, QWidget* parent = nullptr);
    ~AuthScreen() override;

    // 0 server page, 1 login page, 2 business page.
    int pageIndex() const;

signals:
    // The choice is stored and the user marked as signed in; the main screen opens with these.
    void finished(QString socketUrl, OperationCenter operationCenter);

private:
    struct Private;

    void buildCard();
    void buildBackButton();
    void showPage(int index);
    void mainButtonPressed();
    void leaveFields();
    QCoro::Task<> checkServer();
    QCoro::Task<> login();
    void finish();
    void openMainScreen(const QString& socketUrl, const OperationCenter& station);

    std::unique_ptr<Private> d;
};
