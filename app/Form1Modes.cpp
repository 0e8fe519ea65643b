#include "app/Form1.h"

namespace gasmixer {

// A mode button pressed by the operator ends a running program.
void TForm1::ButtonStopClick()
{
    Post(command::Stop{});
}

void TForm1::ButtonFlushClick()
{
    Post(command::Flush{});
}

void TForm1::ButtonBypassClick()
{
    Post(command::Bypass{});
}

// "Apply Mixture": the mixer plans the fields' mixture itself and adopts it.
void TForm1::ButtonDilutionClick()
{
    Post(command::Apply{FieldsRequest()});
    RememberSetup();
}

void TForm1::ButtonAddToCounterClick()
{
    Post(command::AddHours{});
}

}  // namespace gasmixer
