/*
 * Balances gas A, gas B and water so they add up to 1 000 000 ppm, capping water at what saturated
 * gas B can carry.
 */
#include "mixing/FractionBalance.h"

#include "common/TextFormat.h"

#include <algorithm>

namespace gasmixer {

TFractions BalanceFractions(int gasAPpm, int h2oPpm, const TBubbler& bubbler, bool fakeMode)
{
    TFractions f{gasAPpm, WholeMixturePpm - gasAPpm - h2oPpm, h2oPpm};
    const double wMax = static_cast<double>(WholeMixturePpm - gasAPpm) * SaturatedWaterFraction(bubbler);
    if (h2oPpm > 0 && h2oPpm > wMax && !fakeMode) {
        // Water cannot go below none.
        f.H2OPpm = static_cast<int>(std::max(0LL, RoundHalfEven(wMax)));
        f.GasBPpm = WholeMixturePpm - gasAPpm - f.H2OPpm;
    }
    return f;
}

TFractions BalanceRequest(int gasAPpm, int h2oPpm, const TBubbler& bubbler, bool fakeMode)
{
    TFractions f = BalanceFractions(gasAPpm, h2oPpm, bubbler, fakeMode);
    // With fakeMode, gas A 600 000 and water 500 000 leave gas B at -100 000; water then takes 400
    // 000 and gas B 0.
    if (f.GasBPpm < 0) {
        f.H2OPpm = WholeMixturePpm - gasAPpm;
        f.GasBPpm = 0;
    }
    return f;
}

}  // namespace gasmixer
