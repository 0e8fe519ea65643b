#pragma once

#include "mixer/MixerView.h"
#include "records/RecordRow.h"
#include "uncertainty/AccuracySettings.h"
#include "uncertainty/MixtureUncertainty.h"

#include <optional>

namespace gasmixer {

// The uncertainty of what a stored row says was produced, with the running
// plan of `mixer`; nothing for a row outside a Dilution or without both gases.
std::optional<TMixtureUncertainty> ProducedUncertaintyOf(const MixerSnapshot& mixer, const RecordRow& record,
                                                         const TAccuracySettings& accuracy);

}  // namespace gasmixer
