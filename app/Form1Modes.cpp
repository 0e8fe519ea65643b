#include "app/Form1.h"

#include "mixer/OperatorPress.h"

namespace gasmixer {

// A mode button pressed by the operator ends a running program first.
void TForm1::ButtonStopClick()
{
    mixer_->PostUrgent(PressStop);
}

void TForm1::ButtonFlushClick()
{
    Post(PressFlush);
}

void TForm1::ButtonBypassClick()
{
    Post(PressBypass);
}

// "Apply Mixture": the mixer plans the fields' mixture itself and adopts it.
void TForm1::ButtonDilutionClick()
{
    Post([request = FieldsRequest()](TMixer& mixer) { PressApplyMixture(mixer, request); });
    RememberSetup();
}

void TForm1::ButtonAddToCounterClick()
{
    Post([](TMixer& mixer) { mixer.ButtonAddToCounterClick(); });
}

}  // namespace gasmixer
