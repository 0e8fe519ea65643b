#pragma once

namespace gasmixer {

// What a plan aims with besides the request: estimates known before the run
// and constant over it, so the mixture made is the one asked for rather
// than short by them. The records count the water with the same saturation.
struct TPlanAim {
    double Saturation = 1.0;  // of gas B leaving the bubbler
    double PurityA = 1.0;     // share of a pure gas A's cylinder that is gas A

    friend bool operator==(const TPlanAim&, const TPlanAim&) = default;
};

}  // namespace gasmixer
