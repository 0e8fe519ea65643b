/*
 * Chooses and checks the mixer's serial lines and gases, and reads the bubbler's water
 * temperature. ValidatePorts and Validate lead through ValidateLines to the relay board's link
 * test and the MFC identification, then keep the lines open and write the equipment record of what
 * is in use. ChooseGas switches a controller's gas table and reads its flow range through
 * MinMaxFlow, or fills fixed values for the imaginary mixer, then tells the view. Two fake ports
 * short-cut validation and the water reading, and ports cannot change while the mixer runs.
 */
#include "mixer/Mixer.h"

#include "common/TextFormat.h"
#include "humidity/ThermistorCount.h"
#include "instruments/PortAccess.h"
#include "instruments/RelayBoard.h"
#include "instruments/VogtlinPort.h"
#include "instruments/VogtlinRegisters.h"
#include "mixer/GasLists.h"
#include "mixer/GasTableSwitch.h"
#include "mixer/SafeState.h"

#include <unistd.h>

#include <cmath>

namespace gasmixer {

namespace {

// Used for the water when both ports are fake and nothing is measured.
constexpr float EstimatedWaterTemperature = 20.0f;  // ºC

// A device type starting with GSC counts as a controller, so an empty or failed read never does.
bool IdentifiesAsController(const std::string& deviceType) { return deviceType.starts_with("GSC"); }

std::string TemperatureText(double celsius) { return "@ " + FormatFloat("0.0", celsius) + "\u00BAC"; }

// A line validated without a port would ask nobody: it fails, and says why.
bool PortChosen(MixerView& view, const std::string& port, const char* equipment)
{
    if (!port.empty()) return true;
    view.Tell(told::SetupFeedback{std::string("No port is chosen for ") + equipment});
    return false;
}

}  // namespace

bool TMixer::Running() const
{
    // A wetting thread counts as running even in Standby.
    return (Mode != TMixerState::Standby && Mode != TMixerState::Unknown) || WettingThread != nullptr;
}

bool TMixer::ChoosePorts(std::string relayPort, std::string mfcPort)
{
    // A refusal leaves the ports, line watches and alarms untouched.
    if (Running()) {
        view_.Tell(told::SetupFeedback{"Stop the mixer before changing ports"});
        return false;
    }
    // A list left without a selection keeps its line as it was validated:
    // the ports told and remembered are always those the answers came from.
    if (!relayPort.empty()) RelayBoard.SetPort(std::move(relayPort));
    if (!mfcPort.empty()) MfcPort = std::move(mfcPort);
    // Runs even when neither port changed, so every validation restarts the watches and ends
    // standing alarms.
    RestartLineWatch();
    return true;
}

void TMixer::ValidatePorts(std::string relayPort, std::string mfcPort)
{
    // Noted before the strings are moved into ChoosePorts; only a line given a port is validated,
    // so an empty list leaves its earlier result as it was.
    const bool relayChosen = !relayPort.empty();
    const bool mfcChosen = !mfcPort.empty();
    if (ChoosePorts(std::move(relayPort), std::move(mfcPort))) ValidateLines(relayChosen, mfcChosen);
}

void TMixer::RecordEquipment()
{
    if (services_.journalFolder.empty()) return;
    // Only watched lines are recorded, so a line that failed validation is left out of the record.
    const std::string relay = RelayWatched() ? RelayBoard.Port() : std::string();
    const std::string mfc = MfcWatched() ? MfcPort : std::string();
    // With neither line watched, the record file is removed and the record dropped.
    if (relay.empty() && mfc.empty()) {
        if (equipmentRecord_) equipmentRecord_->Remove();
        equipmentRecord_.reset();
        return;
    }
    // The record is created once, named by time and process id, and rewritten on each validation.
    if (!equipmentRecord_) {
        const TDateTime now = services_.clock.Now();
        equipmentRecord_ = std::make_unique<TEquipmentRecord>(
            services_.journalFolder, EquipmentRecordName(FormatDateTime("yyyy-mm-dd hh_nn_ss", now), ::getpid()),
            FormatDateTime("yyyy-mm-dd hh:nn", now));
    }
    if (!equipmentRecord_->Write(relay, mfc))
        view_.Tell(told::DevFeedback{"The record of the equipment in use could not be written to " + services_.journalFolder});
}

void TMixer::Validate() { ValidateLines(true, true); }

void TMixer::ValidateLines(bool relay, bool mfc)
{
    // Both ports fake: both lines pass without being asked.
    if (BothPortsFake()) {
        view_.Tell(told::SetupFeedback{"Fake ports selected. Imaginary mixer used for testing purposes."});
        RelayBoardOK = true;
        MFCOK = true;
        view_.Tell(told::RelayBoardChecked{true});
        view_.Tell(told::MfcChecked{true});
        KeepValidatedLinesOpen();
        RecordEquipment();
        return;
    }
    if (relay) {
        // No port or no permission fails the line without any exchange.
        if (PortChosen(view_, RelayBoard.Port(), "the relay board") && MayOpen(RelayBoard.Port())) {
            TestRelayBoard();
        } else {
            RelayBoardOK = false;
            view_.Tell(told::RelayBoardChecked{false});
        }
    }
    if (mfc) {
        if (PortChosen(view_, MfcPort, "the MFCs") && MayOpen(MfcPort)) {
            ValidateMFC();
        } else {
            MFCOK = false;
            view_.Tell(told::MfcChecked{false});
        }
    }
    // Runs for whichever lines were validated, whether they passed or not.
    KeepValidatedLinesOpen();
    RecordEquipment();
}

// A port this user may not open is said to be so, rather than passing for
// equipment that does not answer.
bool TMixer::MayOpen(const std::string& port)
{
    const std::optional<std::string> problem = PermissionProblem(port);
    if (problem) view_.Tell(told::SetupFeedback{*problem});
    return !problem;
}

void TMixer::TestRelayBoard()
{
    const TDateTime started = services_.clock.Now();
    std::string trace;
    const TSerialResponse response = RelayBoard.LinkTest(trace);
    // The lines appear together once the test is over.
    for (const std::string& line : RelayLinkTestReport(started, trace, RelayLinkTestFrame, response))
        view_.Tell(told::SetupFeedback{line});
    RelayBoardOK = RelayLinkAccepted(response);
    view_.Tell(told::RelayBoardChecked{RelayBoardOK});
}

TSerialResponse TMixer::SetupRead(const std::function<TSerialResponse()>& read)
{
    TSerialResponse response;
    // Two tries at most, pausing 20 ms after each; the last response is returned even if both
    // failed, so callers check its Status.
    for (int attempt = 0; attempt < 2; ++attempt) {
        response = read();
        LinePause(20);
        if (response.Status.empty()) break;
    }
    return response;
}

void TMixer::ValidateMFC()
{
    TVogtlinPort port = MfcLink();
    const auto identify = [&](std::uint32_t address) {
        const TSerialResponse type =
            SetupRead([&] { return port.ReadS8(address, RegisterNumber(TVogtlinRegister::DeviceType)); });
        return type.Status.empty() && IdentifiesAsController(type.AsString);
    };
    const bool identified1 = identify(1);
    // identify(2) is the left operand, so it runs whatever identify(1) returned, and both
    // controllers are asked.
    const bool identified = identify(2) && identified1;
    // A failed identification of equipment validated before leaves it validated.
    if (identified) MFCOK = true;
    // An empty line separates this result from the earlier setup lines.
    view_.Tell(told::SetupFeedback{""});
    view_.Tell(told::SetupFeedback{identified ? "MFCs are OK" : "One of more MFC failed to be identified"});
    if (!identified) MFCOK = false;
    view_.Tell(told::MfcChecked{MFCOK});
}

void TMixer::ChooseGas(int address, const std::string& gas)
{
    // The imaginary mixer is used when the relay port is fake, for gas A, or for gas B only when
    // both ports are fake.
    ChooseGas(address, gas, RelayBoard.Port() == FakePortName && (address == 1 || BothPortsFake()));
}

void TMixer::ChooseGas(int address, const std::string& gas, bool imaginary)
{
    const bool gasA = address == 1;
    std::optional<TGasBLimitRange> range;
    if (imaginary) {
        // The imaginary mixer has O2 and N2 whatever the list says.
        if (gasA) {
            FlowInfoA = FakeFlowInfoA();
            CompoundA = FindCompound("O2");
            // The pulse extra starts at 1.0 on each gas choice, real or imaginary.
            PulseExtraA = 1.0;
        } else {
            FlowInfoB = FakeFlowInfoB();
            CompoundB = FindCompound("N2");
            PulseExtraB = 1.0;
            // Only gas B carries a limit range, which is applied at once.
            range = FakeGasBLimitRange(FlowInfoB);
            ApplyGasBLimitRange(*range);
        }
    } else {
        const std::optional<int> table = GasTableOf(gasA ? GasListA() : GasListB(), gas);
        // Thrown to the command's sender; a Post with a reply turns it into the result's Failure.
        if (!table) throw std::invalid_argument("no gas " + gas + " in the list of MFC " + std::to_string(address));
        // Also fills range from the controller's full scale and turn-down when these give a usable
        // one.
        const std::optional<TFlowInfo> info = MinMaxFlow(static_cast<std::uint32_t>(address), gas, *table, range);
        if (!info) {
            // The controller may meter with any table now: nothing plans with it.
            (gasA ? GasA : GasB).clear();
            TellState();
            view_.Tell(told::GasNotChosen{address, gas});
            return;
        }
        (gasA ? FlowInfoA : FlowInfoB) = *info;
        (gasA ? CompoundA : CompoundB) = FindCompound(gas);
        (gasA ? PulseExtraA : PulseExtraB) = 1.0;
    }
    (gasA ? GasA : GasB) = gas;
    // Whichever address was chosen, gas B's maximum flow is set to the current limit, which a gas
    // B choice may just have changed.
    FlowInfoB.Max = static_cast<float>(GasBLimit);
    // The view plans with what was just read.
    TellState();
    view_.Tell(told::GasChosen{address, range});
}

void TMixer::ForgetGases()
{
    GasA.clear();
    GasB.clear();
}

void TMixer::ApplyGasBLimitRange(const TGasBLimitRange& range)
{
    GasBLimitMax = range.Maximum;
    GasBLimitMin = range.Minimum;
    GasBLimit = range.Value;
}

RetryTiming TMixer::SetupRetry()
{
    RetryTiming timing{services_.monotonic, services_.sleep};
    // A waiting urgent command cancels setup retries, so a gas switch cannot hold off a Stop or
    // Close.
    timing.cancelled = [this] { return UrgentWaits(); };
    return timing;
}

std::optional<TFlowInfo> TMixer::MinMaxFlow(std::uint32_t Address, const std::string& gas, int table,
                                            std::optional<TGasBLimitRange>& range)
{
    TVogtlinPort port = MfcLink();
    const GasTableChoice choice{Address, table, gas, GasShortName(gas).value_or(gas)};
    const auto pause = [this](std::uint32_t ms) { LinePause(ms); };
    TSerialResponse taken;
    // A single command, sent until confirmed under SetupRetry's timing; taken keeps its last
    // response, whose text becomes the flow info's name.
    const std::vector<std::string> notTaken = SendUntilConfirmed(
        {{GasTableNotTaken(choice), [&] { return taken = SwitchGasTable(port, choice, pause); },
          [](const TSerialResponse& response) { return ": " + response.Status; }}},
        SetupRetry(), {});
    if (!notTaken.empty()) {
        view_.Tell(told::SetupFeedback{notTaken.front() + "; gas " + (Address == 1 ? "A" : "B") + " is not chosen"});
        return std::nullopt;
    }

    std::string name = taken.AsString;
    const auto read = [&](TSerialResponse (TVogtlinPort::*reader)(std::uint32_t, std::uint32_t),
                          TVogtlinRegister reg) {
        return SetupRead([&] { return (port.*reader)(Address, RegisterNumber(reg)); });
    };
    std::string longName = read(&TVogtlinPort::ReadS50, TVogtlinRegister::GasLongName).AsString;
    const float fullScale = read(&TVogtlinPort::ReadF32, TVogtlinRegister::FullScale).AsFloat;
    std::string flowUnit = read(&TVogtlinPort::ReadS8, TVogtlinRegister::FlowUnit).AsString;
    // Each read gets SetupRead's two tries, and a read that still fails leaves its raw value to
    // the checks below.
    const auto turnDown =
        static_cast<std::uint32_t>(read(&TVogtlinPort::ReadU16, TVogtlinRegister::TurnDown).AsInteger);

    // A nullopt range leaves the gas B limits as they were.
    range = GasBLimitRangeFor(fullScale, turnDown);
    if (range) {
        ApplyGasBLimitRange(*range);
    } else {
        view_.Tell(told::SetupFeedback{"MFC " + std::to_string(Address) + " did not report a usable flow range"});
    }
    // Only gas B's controller sets MaxFlowB; a NaN or infinite full scale, as from an unanswered
    // read, becomes 0.
    if (Address != 1) MaxFlowB = std::isfinite(fullScale) ? fullScale : 0.0;
    return FlowInfoFromReadings(std::move(name), std::move(longName), std::move(flowUnit), fullScale, turnDown);
}

void TMixer::ReadWaterTemperature(bool forEdit)
{
    if (BothPortsFake()) {
        PH2O = WaterVapourPressure(EstimatedWaterTemperature);
        WaterTemperature = EstimatedWaterTemperature;
        view_.Tell(told::WaterTemperatureRead{PH2O, TemperatureText(EstimatedWaterTemperature) + " (Estimated)", forEdit});
        return;
    }
    // Without a chosen board nothing is asked and the reading is a count of 0.
    std::uint32_t count = 0;
    if (!RelayBoard.Port().empty()) {
        const TSerialResponse response = RelayBoard.ReadAnalog();
        // An exchange that failed measured nothing: once the board has
        // answered, its last reading stands rather than a water at 0 ºC that
        // would skew every plan and record after it.
        // The read judges its own reply: a count is exactly two bytes.
        const bool answered = response.Status.empty();
        // Before any read has answered, a failure falls through and is converted like any other
        // count.
        if (!answered && waterReadOnce_) {
            view_.Tell(told::DevFeedback{"Water temperature not read (" + response.Status + "); the last reading stands"});
            view_.Tell(told::WaterTemperatureRead{PH2O, {}, forEdit});
            return;
        }
        // Latched: once any read has answered, later failures keep the last reading.
        waterReadOnce_ = waterReadOnce_ || answered;
        count = AnalogCount(response);
    }
    // A count of 0, as with no board port, still yields a temperature from the conversion.
    const TWaterReading reading = WaterReadingOfCount(count);
    for (const std::string& line : reading.Lines) view_.Tell(told::DevFeedback{line});
    PH2O = WaterVapourPressure(static_cast<float>(reading.Temperature));
    WaterTemperature = reading.Temperature;
    view_.Tell(told::WaterTemperatureRead{PH2O, TemperatureText(reading.Temperature), forEdit});
}

void TMixer::SetValvePositions(int iV1O, int iV2O, int iV3O, int iV4O, int iV5O, int iV6O)
{
    // One mask for all six valves, sent as a confirmed command, so an unconfirmed send raises its
    // alarm and is retried.
    SendConfirmed(ValvesCommand(RelayBoard, ValveMask(iV1O, iV2O, iV3O, iV4O, iV5O, iV6O)));
    // The picture shows what was commanded, whether or not the board answered.
    const std::array<int, 6> states{iV1O, iV2O, iV3O, iV4O, iV5O, iV6O};
    std::array<bool, 6> drawn{};
    for (std::size_t i = 0; i < states.size(); ++i) {
        // Only the low byte is kept, so 256 is stored as 0 and drawn as false, while 1 or 255 are
        // drawn as true.
        ValveState[i] = static_cast<std::uint8_t>(states[i] & 0xFF);
        drawn[i] = ValveState[i] != 0;
    }
    view_.Tell(told::ValvesDrawn{drawn});
}

}  // namespace gasmixer
