#include "app/Form1.h"

#include "session/MixerSession.h"

namespace gasmixer {

// A mode button pressed by the operator ends a running program.
void TForm1::ButtonStopClick()
{
    session_.PostUrgent([](TMixer& mixer) { mixer.ButtonStopClick(); });
}

void TForm1::ButtonFlushClick()
{
    Post([](TMixer& mixer) { mixer.ButtonFlushClick(); });
}

void TForm1::ButtonBypassClick()
{
    Post([](TMixer& mixer) { mixer.ButtonBypassClick(); });
}

// "Apply Mixture": the mixer plans the fields' mixture itself and adopts it.
void TForm1::ButtonDilutionClick()
{
    Post([request = FieldsRequest()](TMixer& mixer) { mixer.ButtonDilutionClick(request); });
    RememberSetup();
}

void TForm1::ButtonAddToCounterClick()
{
    Post([](TMixer& mixer) { mixer.ButtonAddToCounterClick(); });
}

}  // namespace gasmixer
