#pragma once

#include <string_view>

namespace gasmixer {

// Operating mode of the mixer. The value names are what the record table's
// "Mode" column shows.
enum class TMixerState : int { Unknown = 0, Standby = 1, Flushing = 2, Dilution = 3, Bypass = 4 };

std::string_view MixerStateName(TMixerState state);

// Who or what set a mode.
enum class TransitionCause {
    Operator,       // a mode button, here or from afar
    Program,        // a program step
    AutomaticStop,  // the counter ran out
    LineLost,       // a line silent for the set-up's time
    FlushEnded,     // the flush sequence's last phase
    Close,          // the mixer shut down
};

// A mode entered, told for every mode command even when the mode stays.
struct ModeTransition {
    TMixerState Mode = TMixerState::Unknown;
    TransitionCause Cause = TransitionCause::Operator;

    friend bool operator==(const ModeTransition&, const ModeTransition&) = default;
};

}  // namespace gasmixer
