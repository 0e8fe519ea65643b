#pragma once

#include "mixer/Mixer.h"

namespace gasmixer {

// A mode button as the operator presses it, from the window or from afar: a
// running program ends first. Run on the mixer's thread; a Stop is posted urgent.
void PressStop(TMixer& mixer);
void PressFlush(TMixer& mixer);
void PressBypass(TMixer& mixer);
void PressApplyMixture(TMixer& mixer, const MixtureRequest& request);

}  // namespace gasmixer
