/*
 * Turns a finished plan and its input into the readable report lines that PlanMixture stores in
 * its result. ReportWriter holds references to both, reads gas B as the plan mixed it, with its
 * water when humidified, and appends sections to one list in the fixed order of Lines. Gas B's
 * controller is shown with the plan's gas B limit as its upper flow, so the flow limits and the
 * limit warning describe the limit the mixture runs with rather than the controller as read.
 */
#include "mixing/PlanReport.h"

#include "common/TextFormat.h"
#include "mixing/FractionBalance.h"
#include "mixing/MixtureSlots.h"

#include <cmath>

namespace gasmixer {
namespace {

std::string Int(long long x) { return std::to_string(x); }
std::string Rounded(long double x) { return Int(RoundHalfEven(static_cast<double>(x))); }
std::string Fmt(std::string_view pattern, long double x)
{
    return FormatFloat(pattern, static_cast<double>(x));
}

class ReportWriter {
public:
    // Only references are held, so the input and plan must outlive the writer; PlanReportLines
    // keeps both alive for the whole call.
    ReportWriter(const PlanInput& in, const PlanResult& plan)
        : in_(in), plan_(plan), a_(in.GasAPpm), b_(in.GasBPpm), w_(in.H2OPpm),
          gasA_(in.CompoundA), gasB_(plan.CompoundB), flowInfoB_(in.FlowInfoB)
    {
        // MaxOrig stays as read, so Lines can compare the limit against the controller's own full
        // scale.
        flowInfoB_.Max = plan.FlowInfoBMax;
    }

    // Each section appends to lines_, which is moved out at the end, so sections appear in exactly
    // this call order.
    std::vector<std::string> Lines()
    {
        Description();
        PartialPressures();
        // Skipped at a_ = 0, where log10 of gas A's zero share would be minus infinity, and for
        // pure gas A.
        if (a_ > 0 && a_ < WholeMixturePpm) LogPartialPressures();
        MassFractions();
        MassRelations();
        lines_.push_back("  ");
        Controller("Gas A", in_.FlowInfoA);
        lines_.push_back("    ");
        Controller("Gas B", flowInfoB_);
        FlowLimits();
        Conclusion();
        // Printed only when the gas B limit is below controller 2's full scale, e.g. a limit of
        // 0.5 against a MaxOrig of 1.0.
        if (flowInfoB_.Max < flowInfoB_.MaxOrig) LimitWarning();
        return std::move(lines_);
    }

private:
    void Add(std::string line) { lines_.push_back(std::move(line)); }

    // The qualified name reaches the namespace function; an unqualified call here would find this
    // member again.
    long double GasBSlotPpm(int i) const { return gasmixer::GasBSlotPpm(gasB_, i, b_, w_); }

    void Description()
    {
        Add("Description of desired mixture");
        Add("  " + Int(a_) + " ppm of " + gasA_.LongName + " in " + gasB_.LongName);
        Add("  ");
    }

    void PartialPressures()
    {
        Add("Components of mixture (as partial pressure)");
        if (gasA_.Mixture) {
            // Each slot of a premixed gas A gets a_ times its volume fraction, e.g. a_ = 1000 and
            // a slot at 0.25 gives 250 ppm.
            for (int i = 1; i <= PlannedSlotCount(gasA_); ++i)
                Add("  " + Rounded(static_cast<long double>(a_) * gasA_.SlotVFraction(i)) + " ppm of "
                    + gasA_.SlotName(i));
        } else {
            Add("  " + Int(a_) + " ppm of " + gasA_.Name);
        }
        if (gasB_.Mixture) {
            for (int i = 1; i <= PlannedSlotCount(gasB_); ++i)
                Add("  " + Rounded(GasBSlotPpm(i)) + " ppm of " + gasB_.SlotName(i));
        } else {
            Add("  " + Int(b_) + " ppm of " + gasB_.Name);
        }
        // H 0.02 prints as 2.000 %.
        if (plan_.H > 0) Add("      " + Fmt("0.000", plan_.H * 100.0L) + " % H2O fraction of B");
    }

    static std::string LogLine(const std::string& name, long double ppm)
    {
        // The share of the whole mixture is logged, e.g. 1000 ppm gives log10(0.001) = -3.0.
        return "  log10(p" + name + ")=" + Fmt("0.0", std::log10(ppm / WholeMixturePpm));
    }

    void LogPartialPressures()
    {
        Add("  ");
        if (gasA_.Mixture) {
            for (int i = 1; i <= PlannedSlotCount(gasA_); ++i)
                Add(LogLine(gasA_.SlotName(i), static_cast<long double>(a_) * gasA_.SlotVFraction(i)));
        } else {
            Add(LogLine(gasA_.Name, a_));
        }
        if (gasB_.Mixture) {
            for (int i = 1; i <= PlannedSlotCount(gasB_); ++i) Add(LogLine(gasB_.SlotName(i), GasBSlotPpm(i)));
        } else if (b_ > 0) {
            Add(LogLine(gasB_.Name, b_));
        }
    }

    long double MassPpm(long double molePpm, const std::string& name) const
    {
        // Mole ppm times molar mass over the mean molar mass, e.g. 1000 ppm of a 44 g/mol gas in a
        // 29 g/mol mixture gives about 1517.2.
        return molePpm * MolarMassOf(name) / plan_.MeanMolarMass;
    }

    void MassFractions()
    {
        Add("  ");
        Add("Components of mixture (as mass fraction)");
        if (gasA_.Mixture) {
            Add("  " + Fmt("0.0", plan_.MassPpmA) + " ppm total gas A");
            for (int i = 1; i <= PlannedSlotCount(gasA_); ++i)
                Add("      "
                    + Fmt("0.0", MassPpm(static_cast<long double>(a_) * gasA_.SlotVFraction(i), gasA_.SlotName(i)))
                    + " ppm of " + gasA_.SlotName(i));
        } else {
            Add("  " + Fmt("0.0", plan_.MassPpmA) + " ppm of " + gasA_.Name);
        }
        if (gasB_.Mixture) {
            Add("  " + Fmt("0.0", plan_.MassPpmB) + " ppm total gas B");
            for (int i = 1; i <= PlannedSlotCount(gasB_); ++i)
                Add("      "
                    + Fmt("0.0", MassPpm(static_cast<long double>(b_ + w_) * gasB_.SlotVFraction(i),
                                         gasB_.SlotName(i)))
                    + " ppm of " + gasB_.SlotName(i));
        } else {
            // Only b_ is shown: the plan turns humidified gas B into a mixture, so water never
            // reaches this branch.
            Add("  " + Fmt("0.0", static_cast<long double>(b_) * gasB_.MolarMass / plan_.MeanMolarMass)
                + " ppm of " + gasB_.Name);
        }
    }

    void MassRelations()
    {
        Add("    ");
        Add("Mass relations of input gases");
        Add("  " + Fmt("0.000 000 000", plan_.RelA) + " of " + gasA_.LongName);
        Add("  " + Fmt("0.000 000 000", plan_.RelB) + " of " + gasB_.LongName);
    }

    void Controller(const std::string& gas, const TFlowInfo& info)
    {
        Add("Controller details for " + gas);
        Add("  Fluid name     : " + info.Name);
        Add("  Long name      : " + info.LongName);
        Add("  Flow unit      : " + info.FlowUnit);
        Add("  Max flow       : " + Fmt("0.000 000", info.Max));
        Add("  Min flow       : " + Fmt("0.000 000", info.Min));
        Add("  Turndown ratio : " + Int(info.Dyn));
    }

    static std::string FlowLine(const std::string& label, long double flow, const std::string& unit)
    {
        return label + Fmt("0.000 000 000", flow) + " " + unit;
    }

    void FlowLimits()
    {
        const TFlowInfo& infoA = in_.FlowInfoA;
        Add("    ");
        Add("Flow limits");
        Add(FlowLine("  Min flow of gas A : ", infoA.Min, infoA.FlowUnit));
        Add(FlowLine("  Max flow of gas A : ", infoA.Max, infoA.FlowUnit));
        Add(FlowLine("  Min flow of gas B : ", flowInfoB_.Min, flowInfoB_.FlowUnit));
        Add(FlowLine("  Max flow of gas B : ", flowInfoB_.Max, flowInfoB_.FlowUnit));
    }

    void Conclusion()
    {
        Add("    ");
        Add("Conclusion");
        Add("  Mixing method     : " + plan_.MixingMethod());
        Add(FlowLine("  Required flow A   : ", plan_.RequiredFlowA, in_.FlowInfoA.FlowUnit));
        // FlowB stands for RequiredFlowB too; PlanMixture sets them equal before building the
        // report.
        Add(FlowLine("  Required flow B   : ", plan_.FlowB, flowInfoB_.FlowUnit));
        // A zero wetting fraction means the bubbler is not used, so its pressure is left out as
        // well.
        if (plan_.WettingFraction > 0) {
            Add("  Wetting time for B: " + Fmt("0.000", plan_.WettingFraction * 100.0L) + "%");
            Add("  Bubbler pressure  : " + Fmt("0.00", in_.BubblerPressureHpa) + " hPa");
        }
        const bool pulsed = IsPulseAMethod(plan_.Method) || IsPulseBMethod(plan_.Method);
        // Timescales divides by both timescales, so it runs only for pulse methods with both
        // positive; e.g. 0.25 prints 4 as its inverse.
        if (pulsed && plan_.TimescaleA > 0 && plan_.TimescaleB > 0) Timescales();
        const long double volumeFlow = static_cast<long double>(plan_.QA) + plan_.QB;
        Add("  Resulting flow    : " + Fmt("0.0", volumeFlow) + " ml/min  (25ºC)");
        // The 0 ºC line rescales by 22.4 / 24 litres per mole, e.g. 240 ml/min gives 224 mln/min.
        Add("  Resulting flow    : " + Fmt("0.0", volumeFlow / 24 * 22.4L) + " mln/min (0ºC)");
    }

    void Timescales()
    {
        const long double ta = plan_.TimescaleA;
        const long double tb = plan_.TimescaleB;
        Add("  Timescale A       : " + Fmt("0.000 000", ta));
        Add("  Timescale B       : " + Fmt("0.000 000", tb));
        Add("  1/Timescale A     : " + Fmt("0.000 000", 1 / ta));
        Add("  1/Timescale B     : " + Fmt("0.000 000", 1 / tb));
        Add("  Timescale A * 60  : " + Fmt("0.000", ta * 60));
        Add("  Timescale B * 60  : " + Fmt("0.000", tb * 60));
        // Timescale times flow, e.g. 0.25 × 2 gives 0.5.
        Add("  Massflow A (1 min): " + Fmt("0.000 000 000", ta * plan_.RequiredFlowA) + " g");
        Add("  Massflow B (1 min): " + Fmt("0.000 000 000", tb * plan_.FlowB) + " g");
    }

    void LimitWarning()
    {
        Add("");
        Add("Limiting flow for gas B leads to increased");
        Add("delay for settling to new setpoint. Additionally, ");
        Add("mixture may be less accurate and less stable.");
    }

    const PlanInput& in_;
    const PlanResult& plan_;
    const int a_;
    const int b_;
    const int w_;
    const TCompound& gasA_;
    const TCompound& gasB_;
    // A copy, because its Max is replaced with the plan's gas B limit.
    TFlowInfo flowInfoB_;
    std::vector<std::string> lines_;
};

}  // namespace

std::vector<std::string> PlanReportLines(const PlanInput& input, const PlanResult& plan)
{
    // A fresh writer for each call, so every report starts from an empty list.
    return ReportWriter(input, plan).Lines();
}

}  // namespace gasmixer
