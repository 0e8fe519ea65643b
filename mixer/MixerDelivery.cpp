/*
 * Watches whether gas A and gas B arrive as their required flows expect, and turns each watch's
 * changes into a per-gas delivery alarm and view messages. EndDeliveryWatch clears the alarms of
 * the watches that report an end.
 */
#include "mixer/Mixer.h"

#include "regulation/PulseRegulation.h"

namespace gasmixer {

void TMixer::WatchDelivery(const TMethodActions& method)
{
    WatchGas(DeliveryWatchA, TotalizerA, RequiredFlowA, method.GasA == TFlowRegulation::Pulse, PulseSetpointA);
    WatchGas(DeliveryWatchB, TotalizerB, RequiredFlowB, method.GasB == TFlowRegulation::Pulse, PulseSetpointB);
}

void TMixer::WatchGas(TDeliveryWatch& watch, const TTotalizer& totalizer, double flow, bool pulsed,
                      float pulseSetpoint)
{
    // A pulsed gas comes in doses, so one dose in grams is allowed as slack; a constant flow gets
    // none.
    const double tolerance = pulsed ? PulseDoseGrams(pulseSetpoint) : 0.0;
    const std::optional<TDeliveryChange> change = watch.Observe(totalizer.Time, totalizer.Value, flow, tolerance);
    if (!change) return;
    const TDateTime now = services_.clock.Now();
    if (change->Short) deliveryAlarms_[watch.Gas()] = {AlarmKind::DeliveryShort, change->Line, now};
    else deliveryAlarms_.erase(watch.Gas());
    view_.Tell(told::DevFeedback{change->Line});
    view_.Tell(told::DeliveryAlarmChanged{{watch.Gas(), change->Short, change->Line, now}});
}

void TMixer::EndDeliveryWatch()
{
    for (TDeliveryWatch* watch : {&DeliveryWatchA, &DeliveryWatchB}) {
        // Only a watch whose End returns true has an alarm to clear and a message to send.
        if (!watch->End()) continue;
        deliveryAlarms_.erase(watch->Gas());
        view_.Tell(told::DeliveryAlarmChanged{{watch->Gas(), false, {}, services_.clock.Now()}});
    }
}

}  // namespace gasmixer
