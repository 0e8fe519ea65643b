/*
 * Builds one stored row from a snapshot of the mixer's inputs. The masses of gases A and B come
 * from the totalizers, and the water mass from how much gas B passed the bubbler wet. From these
 * it derives mass fractions, moles, ppm and log10 mole fractions. Every number goes through
 * Finite, so a NaN or infinite value leaves its cell empty.
 */
#include "records/RecordRow.h"

#include <cmath>

namespace gasmixer {

namespace {

std::optional<double> Finite(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// Only Dilution shows the plan's mixing method; any mode other than Dilution or Bypass gets an
// empty cell.
std::string MethodCell(const RecordInputs& in)
{
    if (in.ModeName == "Dilution") return in.MixingMethod;
    if (in.ModeName == "Bypass") return "Dry B";
    return {};
}

}  // namespace

RecordRow ComputeRecordRow(const RecordInputs& in)
{
    RecordRow row;
    auto& v = row.Values;
    const double P = 0.0;  // protective gas B is never metered here
    row.ProtectiveBGrams = P;
    row.MinutesSinceReset = in.MinutesSinceReset;

    v[FieldTime] = in.Now;
    row.Mode = in.ModeName;
    row.Method = MethodCell(in);

    const double mA = in.GasAGrams;
    const double mB = in.GasBGrams;
    v[FieldGasA] = Finite(mA);
    v[FieldGasB] = Finite(mB);

    // Wet seconds are turned into minutes, then multiplied by the flow in g/min to give the grams
    // of gas B that passed wet. For example, 90 s at 2 g/min gives 3 g. Those grams become moles
    // of gas B, then moles of water, then grams of water.
    const double wetB = in.WetTimeOccurred / 60.0 * in.RequiredFlowB;
    const double nBwet = in.InverseMolarMassGasBEntry * wetB;
    const double nWater = nBwet * WaterPerDryMole(in.Bubbler);
    const double mW = in.H2OMolarMass * nWater;
    v[FieldH2O] = Finite(mW);

    const double M = mA + mB + mW + P;
    v[FieldTotalMass] = Finite(mA + mB + mW);
    // A zero or negative total leaves the three fraction cells empty, where dividing would not
    // give a fraction.
    if (M > 0) {
        v[FieldAMassFrac] = Finite(mA / M);
        v[FieldBMassFrac] = Finite((mB + P) / M);
        v[FieldH2OMassFrac] = Finite(mW / M);
    }

    const double nA = in.InverseMolarMassA * mA;
    const double nB = in.InverseMolarMassB * (mB + P);
    const double nW = in.InverseMolarMassH2O * mW;
    v[FieldMolesA] = Finite(nA);
    v[FieldMolesB] = Finite(nB);
    v[FieldMolesH2O] = Finite(nW);

    const double N = nA + nB + nW;
    v[FieldTotalMoles] = Finite(N);
    // ppm is each mole fraction times one million; for example, 0.0025 gives 2500.
    if (N > 0) {
        v[FieldAPpm] = Finite(nA / N * 1000000.0);
        v[FieldBPpm] = Finite(nB / N * 1000000.0);
        v[FieldH2OPpm] = Finite(nW / N * 1000000.0);
    }
    // A log is only taken of a positive amount; for example, a mole fraction of 0.001 gives -3.
    if (in.InverseMolarMassA * mA > 0) v[FieldLogPA] = Finite(std::log10(nA / N));
    if (in.InverseMolarMassB * mB > 0) v[FieldLogPB] = Finite(std::log10(nB / N));
    if (mW > 0) v[FieldLogPH2O] = Finite(std::log10(nW / N));
    return row;
}

}  // namespace gasmixer
