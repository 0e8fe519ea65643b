// gasmixer-plan: plans a mixture away from the mixer, with the window's planner.

#include "common/Version.h"
#include "json/PlanJson.h"
#include "mixing/MixturePlanner.h"
#include "tools/PlanOptions.h"
#include "tools/PlanRequest.h"
#include "uncertainty/AccuracyStore.h"
#include "uncertainty/MixtureUncertainty.h"

#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace gasmixer;

// Exit statuses: a plan was made; no plan, an unwritable output or an unexpected error; a bad
// command line or an unknown gas.
constexpr int ExitPlan = 0;
constexpr int ExitNoPlan = 1;
constexpr int ExitUsage = 2;

void Error(const std::string& message) { std::cerr << "gasmixer-plan: " << message << '\n'; }

// A plan that never reached its reader must not pass for success.
int Flushed(int status)
{
    // Flushing first makes a failed write show in the stream state before the status is chosen.
    std::cout.flush();
    if (std::cout) return status;
    Error("cannot write the output");
    return ExitNoPlan;
}

int Run(const std::vector<std::string_view>& args)
{
    // ParseOptions and MakePlanInput report bad input by throwing, and main maps the exception to
    // a status.
    const PlanOptions options = ParseOptions(args);
    if (options.Help) {
        std::cout << UsageText();
        return Flushed(ExitPlan);
    }
    if (options.Version) {
        std::cout << VersionText("gasmixer-plan");
        return Flushed(ExitPlan);
    }
    const TAccuracySettings accuracy = LoadRememberedAccuracy();
    const PlanInput input = MakePlanInput(options, PlanAimOf(accuracy));
    // A reduced water fraction is only a warning on stderr. The plan goes ahead with the reduced
    // value.
    if (input.H2OPpm != options.H2OPpm)
        Error("water reduced to " + std::to_string(input.H2OPpm)
              + " ppm, what gas B saturated at --ph2o and --pressure-hpa can "
              "carry (--fake keeps it)");

    const PlanResult plan = PlanMixture(input);
    if (options.Json) {
        std::cout << PlanJson(input, plan, accuracy) << '\n';
    } else {
        for (const std::string& line : plan.Report) std::cout << line << '\n';
    }
    // An undefined plan still prints its report or JSON, but exits with ExitNoPlan.
    return Flushed(plan.Defined ? ExitPlan : ExitNoPlan);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        // argv[0] is dropped. The string_views point into argv, which outlives Run.
        return Run({argv + 1, argv + argc});
    } catch (const UsageError& e) {
        Error(e.what());
        return ExitUsage;
    } catch (const CompoundNotFound& e) {
        Error(e.what());
        return ExitUsage;
    } catch (const std::exception& e) {
        Error(e.what());
        return ExitNoPlan;
    }
}
