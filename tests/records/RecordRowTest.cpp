/*
 * Tests ComputeRecordRow. It turns gas masses, time on the bubbler and water vapour pressure into
 * one record row: per-species masses, mass fractions, moles, ppm and log10 mole fractions, plus
 * the mode and method text. DryDilution is the base case, and each test changes only a few inputs.
 * Values are optional: a cell is empty when its total is zero or not finite, or when a logarithm
 * would be of zero.
 */
#include "records/RecordRow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gasmixer::test {
namespace {

// Round molar masses keep the cases workable by hand: A 32, B 28, water 18.
RecordInputs DryDilution()
{
    // A is 0.032 g / 32 = 0.001 mol and B is 28 g / 28 = 1 mol, so the total is 1.001 mol and A is
    // 0.001/1.001 × 10^6 ≈ 999 ppm.
    RecordInputs in;
    in.Now = 45000.5;
    in.MinutesSinceReset = 90.0;
    in.ModeName = "Dilution";
    in.MixingMethod = "A (constant) in B";
    in.GasAGrams = 0.032;
    in.GasBGrams = 28.0;
    in.RequiredFlowB = 0.5;
    in.Bubbler.PH2O = 0.03;
    in.InverseMolarMassGasBEntry = 1.0 / 28.0;
    in.InverseMolarMassA = 1.0 / 32.0;
    in.InverseMolarMassB = 1.0 / 28.0;
    in.InverseMolarMassH2O = 1.0 / 18.0;
    in.H2OMolarMass = 18.0;
    return in;
}

// The tolerance is relative for large values and 1e-9 absolute near zero.
void ExpectValue(const RecordRow& row, RecordField field, double expected)
{
    ASSERT_TRUE(row.Values[field].has_value()) << "field " << field;
    EXPECT_NEAR(*row.Values[field], expected, 1e-9 * std::max(1.0, std::fabs(expected))) << "field " << field;
}

void ExpectEmpty(const RecordRow& row, std::initializer_list<RecordField> fields)
{
    for (const RecordField field : fields) EXPECT_FALSE(row.Values[field].has_value()) << "field " << field;
}

// No wet time is set, so water is 0 g and 0 ppm, and its logarithm cell stays empty because
// log10(0) is undefined.
TEST(RecordRowTest, DryPlanHasZeroWaterAndNoWaterLogarithm)
{
    const RecordRow row = ComputeRecordRow(DryDilution());
    EXPECT_EQ(row.Mode, "Dilution");
    EXPECT_EQ(row.Method, "A (constant) in B");
    EXPECT_DOUBLE_EQ(row.Time(), 45000.5);
    EXPECT_NEAR(row.MinutesSinceReset, 90.0, 1e-6);
    EXPECT_EQ(row.ProtectiveBGrams, 0.0);

    ExpectValue(row, FieldGasA, 0.032);
    ExpectValue(row, FieldGasB, 28.0);
    ExpectValue(row, FieldH2O, 0.0);
    ExpectValue(row, FieldTotalMass, 28.032);
    ExpectValue(row, FieldAMassFrac, 0.032 / 28.032);
    ExpectValue(row, FieldBMassFrac, 28.0 / 28.032);
    ExpectValue(row, FieldH2OMassFrac, 0.0);
    ExpectValue(row, FieldMolesA, 0.001);
    ExpectValue(row, FieldMolesB, 1.0);
    ExpectValue(row, FieldMolesH2O, 0.0);
    ExpectValue(row, FieldTotalMoles, 1.001);
    ExpectValue(row, FieldAPpm, 0.001 / 1.001 * 1e6);
    ExpectValue(row, FieldBPpm, 1.0 / 1.001 * 1e6);
    ExpectValue(row, FieldH2OPpm, 0.0);
    ExpectValue(row, FieldLogPA, std::log10(0.001 / 1.001));
    ExpectValue(row, FieldLogPB, std::log10(1.0 / 1.001));
    ExpectEmpty(row, {FieldLogPH2O});
}

TEST(RecordRowTest, HumidifiedPlanCountsTheWaterCarriedThroughTheBubbler)
{
    RecordInputs in = DryDilution();
    in.MixingMethod = "A (constant) in B/H2O";
    // 2 min at 0.5 g/min: 1 g of B, 1/28 mol. Saturated at 0.03 atm of 1 atm,
    // each dry mole carries 0.03 / 0.97 mol of water: 0.001 104 565 mol.
    in.WetTimeOccurred = 120.0;
    // The water mass is those moles times 18, about 0.0198822 g, which raises the total mass to
    // about 28.0518822 g and pushes A and B slightly below their dry ppm.
    const RecordRow row = ComputeRecordRow(in);

    ExpectValue(row, FieldH2O, 0.019882179675994108);
    ExpectValue(row, FieldTotalMass, 28.051882179675996);
    ExpectValue(row, FieldAMassFrac, 0.0011407434194624015);
    ExpectValue(row, FieldBMassFrac, 0.9981504920296013);
    ExpectValue(row, FieldH2OMassFrac, 0.0007087645509362306);
    ExpectValue(row, FieldMolesH2O, 0.03 / 0.97 / 28.0);
    ExpectValue(row, FieldTotalMoles, 1.0021045655375551);
    ExpectValue(row, FieldAPpm, 997.8998543565898);
    ExpectValue(row, FieldBPpm, 997899.8543565898);
    ExpectValue(row, FieldH2OPpm, 1102.2457890536707);
    ExpectValue(row, FieldLogPA, -3.0009130407593547);
    ExpectValue(row, FieldLogPB, -0.0009130407593545537);
    ExpectValue(row, FieldLogPH2O, -2.9577215516481563);
}

// Zero grams of both gases give zero amounts, but every fraction, ppm and logarithm divides by a
// zero total and stays empty. Standby also has no method text.
TEST(RecordRowTest, AllTotalsZeroShowZeroAmountsAndNoRatios)
{
    RecordInputs in = DryDilution();
    in.ModeName = "Standby";
    in.GasAGrams = 0.0;
    in.GasBGrams = 0.0;
    const RecordRow row = ComputeRecordRow(in);

    EXPECT_EQ(row.Method, "");
    for (const RecordField field : {FieldGasA, FieldGasB, FieldH2O, FieldTotalMass, FieldTotalMoles, FieldMolesA,
                                    FieldMolesB, FieldMolesH2O}) {
        ExpectValue(row, field, 0.0);
    }
    ExpectEmpty(row, {FieldAMassFrac, FieldBMassFrac, FieldH2OMassFrac, FieldAPpm, FieldBPpm, FieldH2OPpm,
                      FieldLogPA, FieldLogPB, FieldLogPH2O});
}

// Dilution copies the method it was given, and Bypass always shows "Dry B"; every other mode,
// unknown ones included, leaves the method empty.
TEST(RecordRowTest, MethodCellFollowsTheMode)
{
    struct Case {
        const char* mode;
        const char* method;
    };
    for (const Case c : {Case{"Dilution", "A (constant) in B"}, Case{"Bypass", "Dry B"}, Case{"Standby", ""},
                         Case{"Flushing", ""}, Case{"Unknown", ""}}) {
        RecordInputs in = DryDilution();
        in.ModeName = c.mode;
        const RecordRow row = ComputeRecordRow(in);
        EXPECT_EQ(row.Mode, c.mode);
        EXPECT_EQ(row.Method, c.method) << c.mode;
    }
}

// A at 0 ppm is a real value, but its logarithm is empty; B, being the whole gas, has a mole
// fraction of 1 and a logarithm of exactly 0.
TEST(RecordRowTest, NoGasAGivesZeroAPpmButNoALogarithm)
{
    RecordInputs in = DryDilution();
    in.GasAGrams = 0.0;
    const RecordRow row = ComputeRecordRow(in);
    ExpectValue(row, FieldAPpm, 0.0);
    ExpectValue(row, FieldBPpm, 1e6);
    ExpectValue(row, FieldLogPB, 0.0);
    ExpectEmpty(row, {FieldLogPA, FieldLogPH2O});
}

// For each bad A mass, with B as NaN, the cells built from them are empty and every filled cell is
// finite. Time, mode, method and the zero water remain.
TEST(RecordRowTest, NonFiniteTotalsLeaveTheirCellsEmptyAndKeepTimeModeAndMethod)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {nan, inf, -inf}) {
        RecordInputs in = DryDilution();
        in.GasAGrams = bad;
        in.GasBGrams = nan;
        const RecordRow row = ComputeRecordRow(in);
        EXPECT_EQ(row.Mode, "Dilution");
        EXPECT_EQ(row.Method, "A (constant) in B");
        EXPECT_DOUBLE_EQ(row.Time(), in.Now);
        ExpectValue(row, FieldH2O, 0.0);
        ExpectValue(row, FieldMolesH2O, 0.0);
        for (int field = FieldGasA; field < RecordFieldCount; ++field) {
            const auto& value = row.Values[static_cast<std::size_t>(field)];
            if (value) {
                EXPECT_TRUE(std::isfinite(*value)) << "field " << field;
            }
        }
        ExpectEmpty(row, {FieldGasA, FieldGasB, FieldTotalMass, FieldTotalMoles, FieldAPpm, FieldLogPA, FieldLogPB});
    }
}

TEST(RecordRowTest, AnUnknownGasBEntryOnlyLosesTheWaterTerms)
{
    // Before a gas is chosen the list entry has no molar mass: 1/0.
    RecordInputs in = DryDilution();
    // An infinite inverse molar mass for the B entry empties the water and everything summed with
    // it, while A's mass and B's moles are still computed.
    in.InverseMolarMassGasBEntry = std::numeric_limits<double>::infinity();
    in.WetTimeOccurred = 0.0;
    const RecordRow row = ComputeRecordRow(in);
    ExpectEmpty(row, {FieldH2O, FieldTotalMass, FieldTotalMoles, FieldAPpm});
    ExpectValue(row, FieldGasA, 0.032);
    ExpectValue(row, FieldMolesB, 1.0);
}

}  // namespace
}  // namespace gasmixer::test
