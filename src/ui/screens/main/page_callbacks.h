#pragma once

#include "model/user.h"
#include "screens/main/page_change.h"

#include <functional>
#include <optional>

// What the main screen hands every page it hosts: the ways to change the attendant shown in the
// frame, the page, and the menu page. Going home (page 0 or menu page 0) drops the attendant's
// token; the main screen does that.
struct PageCallbacks {
    std::function<void(std::optional<User>)> onUpdateUser;
    std::function<void(PageChange)> onChangePage;
    std::function<void(int)> onChangeMenuPage;

    // Back to the pump monitor from a menu page: no attendant, menu page 0.
    void goHome() const {
        if (onUpdateUser)
            onUpdateUser(std::nullopt);
        if (onChangeMenuPage)
            onChangeMenuPage(0);
    }
};
