#pragma once

#include "model/operation_center.h"
#include "resources/http_client.h"

#include <QWidget>
#include <memory>

// The attendant's workplace after sign-in: the frame (logo, station, attendant, settings entry,
// side menu, version) around one content area, and the navigation between the feature pages.
class MainScreen : public QWidget {
    Q_OBJECT
public:
    MainScreen(HttpClient client, QString socketUrl, OperationCenter operationCenter,
               QWidget* parent = nullptr);
    ~MainScreen() override;

    int page() const;
    int menuPage() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
