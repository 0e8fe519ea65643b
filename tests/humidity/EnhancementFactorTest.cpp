// Water's enhancement factor in the carriers the mixer humidifies: Buck's
// values for air (1.004 2 at 20 ºC and 1 013.25 hPa, 1.003 9 at 920 hPa,
// 1.004 5 at 30 ºC), and none counted where no formula applies.
#include "humidity/EnhancementFactor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gasmixer {
namespace {

TEST(EnhancementFactor, AirAndItsComponentsTakeBucksFormula)
{
    struct Case {
        const char* Gas;
        double TemperatureC;
        double PressureHpa;
        double Factor;
    };
    for (const Case& c : {Case{"N2", 20, 1013.25, 1.0042015}, Case{"Air", 20, 1013.25, 1.0042015},
                          Case{"Air3", 20, 920, 1.0038811}, Case{"Ar", 30, 1013.25, 1.0045004},
                          Case{"O2", 0, 1013.25, 1.0039624}}) {
        const TEnhancement f = EnhancementFactor(FindCompound(c.Gas), c.TemperatureC, c.PressureHpa);
        EXPECT_TRUE(f.Published) << c.Gas;
        EXPECT_NEAR(f.Factor, c.Factor, 1e-7) << c.Gas;
        EXPECT_NEAR(f.Standard, 0.001 / std::sqrt(3.0), 1e-12) << c.Gas;
    }
}

// Hydrogen and the rest count 1, with air's excess as a one-sided deviation.
TEST(EnhancementFactor, OtherCarriersCountNoneWithAirsExcessAsTheirUncertainty)
{
    for (const char* gas : {"H2", "He", "CO2", "5%H2,95%Ar"}) {
        const TEnhancement f = EnhancementFactor(FindCompound(gas), 20, 1013.25);
        EXPECT_FALSE(f.Published) << gas;
        EXPECT_EQ(f.Factor, 1.0) << gas;
        EXPECT_NEAR(f.Standard, 0.0042015 / std::sqrt(3.0), 1e-7) << gas;
    }
}

// A humidified gas B names its water as a component; the carrier decides.
TEST(EnhancementFactor, TheBubblerOfAHumidifiedCarrierCountsItsCarrier)
{
    TCompound wetN2 = FindCompound("N2");
    wetN2.Mixture = true;
    wetN2.C1Name = "N2";
    wetN2.C1VFraction = 0.99f;
    wetN2.C2Name = "H2O";
    wetN2.C2VFraction = 0.01f;
    EXPECT_TRUE(EnhancementFactor(wetN2, 20, 1013.25).Published);
    const TBubbler bubbler = BubblerFor(FindCompound("N2"), WaterVapourPressure(20.0f), 1013.25, 0.99);
    EXPECT_NEAR(bubbler.Enhancement, 1.0042015, 1e-6);
    EXPECT_EQ(bubbler.Saturation, 0.99);
    EXPECT_EQ(BubblerFor(FindCompound("N2"), 0.0, 1013.25, 0.99).Enhancement, 1.0);
}

}  // namespace
}  // namespace gasmixer
