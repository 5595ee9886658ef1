#pragma once

#include "resources/http_client.h"

#include <QWidget>

// The sign-in wizard: server address, user and password, then business group, company and
// service station. Finishing stores the choice and opens the main screen on top of it.
class AuthScreen : public QWidget {
    Q_OBJECT
public:
    explicit AuthScreen(HttpClient client, QWidget* parent = nullptr);
    ~AuthScreen() override;

    // 0 server page, 1 login page, 2 business page.
    int pageIndex() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
