/*
 * Turns parsed command-line options into a planner input. Both gases are looked up by name, and
 * the ppm fractions are balanced against the water that gas B's bubbler can carry. The other
 * options are copied across unchanged. A negative share left for gas B is rejected as a usage
 * error.
 */
#include "tools/PlanRequest.h"

#include "mixing/FractionBalance.h"

namespace gasmixer {
namespace {

// The empty row of the table only fills free component slots; it is no gas.
TCompound LookUpGas(const std::string& name)
{
    if (name.empty()) throw CompoundNotFound(name);
    return FindCompound(name);
}

}  // namespace

PlanInput MakePlanInput(const PlanOptions& options, const TPlanAim& aim)
{
    PlanInput in;
    in.CompoundA = LookUpGas(options.GasA);
    in.CompoundB = LookUpGas(options.GasB);
    // The bubbler is derived from gas B before balancing. Unless Fake is set, the water it can
    // carry may lower H2OPpm below what was asked.
    const TFractions f = BalanceFractions(options.GasAPpm, options.H2OPpm,
                                       BubblerFor(in.CompoundB, options.PH2O, options.BubblerPressureHpa, aim.Saturation),
                                       options.Fake);
    // The message quotes the balanced fractions, which may differ from the options given.
    if (f.GasBPpm < 0)
        throw UsageError("--a-ppm " + std::to_string(f.GasAPpm) + " and --h2o-ppm " + std::to_string(f.H2OPpm)
                         + " leave " + std::to_string(f.GasBPpm) + " ppm for gas B");
    in.GasAPpm = f.GasAPpm;
    in.GasBPpm = f.GasBPpm;
    in.H2OPpm = f.H2OPpm;
    in.PH2O = options.PH2O;
    in.BubblerPressureHpa = options.BubblerPressureHpa;
    in.SetAim(aim);
    in.GasBLimit = options.GasBLimit;
    in.FlowInfoA = options.FlowInfoA;
    in.FlowInfoB = options.FlowInfoB;
    return in;
}

}  // namespace gasmixer
