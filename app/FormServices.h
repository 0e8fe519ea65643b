#pragma once

#include "app/OperatorDialogs.h"
#include "common/DateTime.h"
#include "instruments/PortListing.h"
#include "remote/ListenAddress.h"

#include <optional>
#include <string>

namespace gasmixer {

// What the main window takes from outside, so that tests can stand in for
// the clocks, the port listing and the modal boxes.
struct FormServices {
    const Clock& clock;  // the time of day
    PortLister listPorts;
    OperatorDialogs& dialogs;
    // Where the set-up is remembered between runs; empty: nowhere.
    std::string settingsPath = {};
    // --api: the remote access is on, at this address, whatever the settings say.
    std::optional<ListenAddress> api = {};
};

}  // namespace gasmixer
