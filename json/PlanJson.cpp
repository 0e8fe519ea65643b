/*
 * Writes a plan as one JSON object with a fixed set of keys. When the plan is not Defined, every
 * planned quantity, the method, the expected line and the uncertainty are null. The inputs, the
 * bubbler values and the report are written in every case.
 */
#include "json/PlanJson.h"

#include "json/JsonWriter.h"
#include "json/UncertaintyJson.h"
#include "uncertainty/MixtureUncertainty.h"

namespace gasmixer {

std::string PlanJson(const PlanInput& in, const PlanResult& plan, const TAccuracySettings& accuracy)
{
    JsonObjectWriter json;
    if (plan.Defined) json.AddText("method", plan.MixingMethod());
    else json.AddNull("method");
    json.AddBool("defined", plan.Defined);
    json.AddInteger("a_ppm", in.GasAPpm);
    json.AddInteger("b_ppm", in.GasBPpm);
    json.AddInteger("h2o_ppm", in.H2OPpm);
    // These lambdas write null in place of the value when there is no plan, so the key list does
    // not change.
    const auto addDouble = [&](const char* key, double value) {
        if (plan.Defined) json.AddDouble(key, value);
        else json.AddNull(key);
    };
    const auto addFloat = [&](const char* key, float value) {
        if (plan.Defined) json.AddFloat(key, value);
        else json.AddNull(key);
    };
    addDouble("h", plan.H);
    addDouble("mean_molar_mass", plan.MeanMolarMass);
    addFloat("rel_a", plan.RelA);
    addDouble("rel_b", static_cast<double>(plan.RelB));
    // The integer field cannot go through the lambdas, which only write doubles and floats.
    if (plan.Defined) json.AddInteger("max_mass_ppm", plan.MaxMassPpm);
    else json.AddNull("max_mass_ppm");
    addDouble("flow_a", plan.RequiredFlowA);
    addFloat("flow_b", plan.FlowB);
    addDouble("required_flow_b", plan.RequiredFlowB);
    addFloat("timescale_a", plan.TimescaleA);
    addFloat("timescale_b", plan.TimescaleB);
    addDouble("wetting_fraction", plan.WettingFraction);
    // Measured inputs are written even without a plan, so a failed plan still shows the pressure
    // and humidity it was given.
    json.AddDouble("pressure_hpa", in.BubblerPressureHpa);
    json.AddDouble("ph2o", in.PH2O);
    json.AddDouble("saturation", in.Saturation);
    json.AddDouble("enhancement", in.Bubbler().Enhancement);
    json.AddBool("pressure_measured", PressureMeasured(in.BubblerPressureHpa));
    addFloat("q_a", plan.QA);
    addFloat("q_b", plan.QB);
    json.AddTexts("report", plan.Report);
    if (plan.Defined) {
        // The uncertainty is computed only for a defined plan.
        const TMixtureUncertainty u = PlanUncertainty(in, plan, accuracy);
        json.AddText("expected", ExpectedLine(u));
        json.AddObject("uncertainty", UncertaintyJson(u, accuracy));
    } else {
        json.AddNull("expected");
        json.AddNull("uncertainty");
    }
    return json.Text();
}

}  // namespace gasmixer
