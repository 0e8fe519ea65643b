#pragma once

#include "common/DateTime.h"

#include <string>

namespace gasmixer {

// What an alarm is about, so that whoever shows or counts alarms never reads
// their text for it.
enum class AlarmKind {
    CommandUnconfirmed,  // a command its reply did not confirm
    MfcLineLost,         // the MFC line does not answer
    RelayBoardLost,      // the relay board does not answer
    DeliveryShort,       // a gas's delivery fell short of its plan
};

// Alarms of the equipment hold commands back; a short delivery only warns.
constexpr bool EquipmentAlarm(AlarmKind kind) { return kind != AlarmKind::DeliveryShort; }

// An alarm that stands: "Relay board not answering", since when.
struct StandingAlarm {
    AlarmKind Kind = AlarmKind::CommandUnconfirmed;
    std::string Text;
    TDateTime Since = 0.0;  // the wall clock's

    friend bool operator==(const StandingAlarm&, const StandingAlarm&) = default;
};

}  // namespace gasmixer
