#pragma once

#include "model/business_group.h"
#include "model/company.h"
#include "model/operation_center.h"
#include "resources/dropdown_item.h"
#include "resources/form.h"

#include <QList>
#include <QWidget>
#include <optional>

class DropdownMenu;

// Last step of the sign-in: business group, company and one of that company's service stations,
// offered from the last login reply.
class BusinessPage : public QWidget {
    Q_OBJECT
public:
    // The choice so far; each part may still be missing.
    struct SelectedBusiness {
        std::optional<BusinessGroup> businessGroup;
        std::optional<Company> company;
        std::optional<OperationCenter> operationCenter;
    };

    explicit BusinessPage(QWidget* parent = nullptr);

    // Takes the lists of a new login reply and forgets the previous choice.
    void setLists(QList<DropdownItem<BusinessGroup>> groups, QList<DropdownItem<Company>> companies,
                  QList<OperationCenter> stations);
    // Called whenever the page comes into view.
    void pageShown();
    // Shows the message of every drop-down that has nothing chosen.
    bool validate();
    const SelectedBusiness& selected() const { return selected_; }

    DropdownMenu* groupDropdown() const { return groupDropdown_; }
    DropdownMenu* companyDropdown() const { return companyDropdown_; }
    DropdownMenu* stationDropdown() const { return stationDropdown_; }

private:
    void chooseGroup(const BusinessGroup& group);
    void chooseCompany(const Company& company);
    void chooseStation(const OperationCenter& station);
    // Brings the drop-downs in line with the choice, picking the chosen company's first station
    // while none is chosen.
    void draw();
    QList<OperationCenter> companyStations() const;

    DropdownMenu* groupDropdown_;
    DropdownMenu* companyDropdown_;
    DropdownMenu* stationDropdown_;
    Form form_;
    QList<DropdownItem<BusinessGroup>> groups_;
    QList<DropdownItem<Company>> companies_;
    QList<OperationCenter> stations_;
    SelectedBusiness selected_;
    bool firstShowPending_ = true;
};
