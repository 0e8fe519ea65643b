/*
 * Each press first tells the program runner, which releases a held step and ends a running
 * program. It then clicks the mixer's matching button.
 */
#include "mixer/OperatorPress.h"

#include "mixer/ProgramRunner.h"

namespace gasmixer {

void PressStop(TMixer& mixer)
{
    mixer.Runner().OperatorPressed();
    mixer.ButtonStopClick();
}

void PressFlush(TMixer& mixer)
{
    mixer.Runner().OperatorPressed();
    mixer.ButtonFlushClick();
}

void PressBypass(TMixer& mixer)
{
    mixer.Runner().OperatorPressed();
    mixer.ButtonBypassClick();
}

void PressApplyMixture(TMixer& mixer, const MixtureRequest& request)
{
    mixer.Runner().OperatorPressed();
    mixer.ButtonDilutionClick(request);
}

}  // namespace gasmixer
