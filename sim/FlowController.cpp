/*
 * Simulates one mass flow controller behind a Modbus register interface. Reads and writes are
 * checked against a fixed register map, then served from the controller's state: a setpoint, a gas
 * table in use, a table shown, and a flow that follows its target with a 400 ms time constant.
 * Each access that depends on time first advances the flow to the caller's now under the mutex.
 * That way, totals build up with the setpoint and supply as they were before a change. Faults can
 * empty the supply, or make table switches acknowledged but ignored.
 */
#include "sim/FlowController.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gasmixer::sim {
namespace {

using namespace std::chrono_literals;

constexpr auto FlowTimeConstant = 400ms;
constexpr std::uint16_t MaxReadCount = 125;  // what one reply frame can carry

struct RegisterSpan {
    FlowRegister first;
    std::uint16_t width;
    bool readable;
    bool writable;

    // Widened to 32 bits so that first + width cannot wrap past 65535.
    bool Holds(std::uint32_t reg) const { return reg >= first && reg < std::uint32_t{first} + width; }
};

// Registers outside every span are gaps. A read touching a gap or the write-only totalizer reset
// is refused, and a write must cover exactly one span from its first register.
constexpr RegisterSpan RegisterMap[] = {
    {RegTotalizer, 2, true, false},   {RegSetpoint, 2, true, true},    {RegDeviceType, 4, true, false},
    {RegTableInUse, 1, true, true},   {RegTableShown, 1, true, true},  {RegFullScale, 2, true, false},
    {RegLongName, 25, true, false},   {RegShortName, 4, true, false},  {RegFlowUnit, 4, true, false},
    {RegTurnDown, 1, true, false},    {RegTotalizerReset, 2, false, true},
};

const RegisterSpan* SpanHolding(std::uint32_t reg)
{
    const auto it = std::find_if(std::begin(RegisterMap), std::end(RegisterMap),
                                 [reg](const RegisterSpan& s) { return s.Holds(reg); });
    return it == std::end(RegisterMap) ? nullptr : &*it;
}

}  // namespace

FlowController::FlowController(std::uint8_t address, ControllerModel model, TimePoint start)
    : address_(address), model_(std::move(model)), flow_(FlowTimeConstant, start)
{
    if (model_.tables.empty()) throw std::invalid_argument("a flow controller needs a gas table");
    // Both pointers start at the first table. The throw above means they are never null, and later
    // writes only ever point them at tables found in the model.
    inUse_ = shown_ = &model_.tables.front();
}

const GasTable* FlowController::FindTable(std::uint16_t number) const
{
    const auto it = std::find_if(model_.tables.begin(), model_.tables.end(),
                                 [number](const GasTable& t) { return t.number == number; });
    return it == model_.tables.end() ? nullptr : &*it;
}

void FlowController::AdvanceTo(TimePoint now)
{
    // A controller cannot pass more than its full scale, whatever it is told.
    const double target = supplied_ ? std::min(double{setpoint_}, double{inUse_->fullScale}) : 0.0;
    flow_.AdvanceTo(now, target);
}

void FlowController::SetFault(Fault fault, TimePoint now)
{
    {
        const std::lock_guard lock(mutex_);
        // The flow so far ran with the supply as it was.
        AdvanceTo(now);
        // NoFlow takes the supply away until another fault is set; any other kind, None included,
        // restores it.
        supplied_ = fault.kind != FaultKind::NoFlow;
    }
    faults_.Set(fault);
}

Words FlowController::ValueOf(FlowRegister reg) const
{
    switch (reg) {
    case RegTotalizer:
        // The totalizer register carries Delivered() / 1000 as a 32-bit float, the same figure
        // TotalizerKg returns in double precision.
        return EncodeF32(static_cast<float>(flow_.Delivered() / 1000.0));
    case RegSetpoint:
        return EncodeF32(setpoint_);
    case RegDeviceType:
        return EncodeText(model_.deviceType, 4);
    case RegTableInUse:
        return {inUse_->number};
    case RegTableShown:
        return {shown_->number};
    case RegFullScale:
        // Full scale, names, unit and turndown come from the shown table; only the flow target
        // uses the table in use.
        return EncodeF32(shown_->fullScale);
    case RegLongName:
        return EncodeText(shown_->longName, 25);
    case RegShortName:
        return EncodeText(shown_->shortName, 4);
    case RegFlowUnit:
        return EncodeText(shown_->unit, 4);
    case RegTurnDown:
        return {shown_->turnDown};
    case RegTotalizerReset:
        break;
    }
    return {};
}

ModbusException FlowController::Read(std::uint16_t start, std::uint16_t count, Words& out, TimePoint now)
{
    // A count of 0 or above 125 is refused before the flow is advanced.
    if (count == 0 || count > MaxReadCount) return ModbusException::IllegalDataValue;
    const std::lock_guard lock(mutex_);
    AdvanceTo(now);
    Words result;
    const RegisterSpan* current = nullptr;
    Words value;
    // Values are encoded once on entering a span and indexed by offset. Starting at RegFullScale +
    // 1 with count 1 gives the float's second word. On a refusal, `out` is left untouched.
    for (std::uint32_t reg = start; reg < std::uint32_t{start} + count; ++reg) {
        if (!current || !current->Holds(reg)) {
            current = SpanHolding(reg);
            if (!current || !current->readable) return ModbusException::IllegalDataAddress;
            value = ValueOf(current->first);
        }
        result.push_back(value[reg - current->first]);
    }
    out = std::move(result);
    return ModbusException::None;
}

ModbusException FlowController::Write(std::uint16_t start, std::span<const std::uint16_t> words, TimePoint now)
{
    const RegisterSpan* span = SpanHolding(start);
    // A one-word write to the two-word setpoint, or a write starting mid-span, is refused as an
    // illegal address.
    if (!span || !span->writable || span->first != start || span->width != words.size())
        return ModbusException::IllegalDataAddress;

    const std::lock_guard lock(mutex_);
    switch (span->first) {
    case RegSetpoint: {
        const float value = DecodeF32(words);
        // Setpoints above full scale are accepted and stored, but AdvanceTo caps the flow target.
        if (!std::isfinite(value) || value < 0.0f) return ModbusException::IllegalDataValue;
        // Advancing before the change means the flow up to now ran at the old setpoint.
        AdvanceTo(now);
        setpoint_ = value;
        setpointLog_.Append({value, now});
        break;
    }
    case RegTotalizerReset:
        // Only a written 0.0 resets the totalizer; any other value is refused and the total is
        // kept.
        if (DecodeF32(words) != 0.0f) return ModbusException::IllegalDataValue;
        AdvanceTo(now);
        flow_.ResetDelivered();
        break;
    case RegTableInUse:
    case RegTableShown: {
        const GasTable* table = FindTable(words[0]);
        // An unknown table number is refused even under Refuse.
        if (!table) return ModbusException::IllegalDataValue;
        // Acknowledged all the same: only the table read back tells.
        if (faults_.Current().kind == FaultKind::Refuse) break;
        AdvanceTo(now);
        (span->first == RegTableInUse ? inUse_ : shown_) = table;
        break;
    }
    default:
        return ModbusException::IllegalDataAddress;
    }
    return ModbusException::None;
}

float FlowController::Setpoint() const
{
    const std::lock_guard lock(mutex_);
    return setpoint_;
}

std::vector<SetpointWrite> FlowController::SetpointLog() const
{
    const std::lock_guard lock(mutex_);
    return setpointLog_.Entries();
}

double FlowController::ActualFlow(TimePoint now)
{
    const std::lock_guard lock(mutex_);
    AdvanceTo(now);
    return flow_.Flow();
}

double FlowController::TotalizerKg(TimePoint now)
{
    const std::lock_guard lock(mutex_);
    AdvanceTo(now);
    return flow_.Delivered() / 1000.0;
}

std::uint16_t FlowController::TableInUse() const
{
    const std::lock_guard lock(mutex_);
    return inUse_->number;
}

std::uint16_t FlowController::TableShown() const
{
    const std::lock_guard lock(mutex_);
    return shown_->number;
}

}  // namespace gasmixer::sim
