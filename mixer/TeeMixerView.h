#pragma once

#include "mixer/MixerView.h"

namespace gasmixer {

// Tells two views what the mixer tells, the first first: the window or the
// headless run, and a remote server beside it.
class TeeMixerView final : public MixerView {
public:
    TeeMixerView(MixerView& first, MixerView& second) : first_(first), second_(second) {}

    void Tell(const MixerEvent& event) override
    {
        first_.Tell(event);
        second_.Tell(event);
    }

private:
    MixerView& first_;
    MixerView& second_;
};

}  // namespace gasmixer
