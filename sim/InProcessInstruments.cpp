/*
 * Connects the simulated flow controllers and relay board to the in-process line registry. Each
 * device gets a Line that hands a request straight to its responder at the clock's now and returns
 * the reply or nothing. A line closed by a Vanish fault stays silent until ReconnectVanishedLines.
 */
#include "sim/InProcessInstruments.h"

#include <mutex>
#include <stdexcept>

namespace gasmixer::sim {

// One device's line: its answers, one request at a time, at the clock's now.
class InProcessInstruments::Line final : public InProcessLine {
public:
    Line(LineResponder& responder, std::function<TimePoint()> clock)
        : responder_(responder), clock_(std::move(clock))
    {
    }

    std::optional<std::vector<std::uint8_t>> Exchange(std::span<const std::uint8_t> request) override
    {
        // Serialises exchanges on this line and guards gone_ against Reconnect from another
        // thread.
        const std::lock_guard lock(mutex_);
        if (gone_) return std::nullopt;
        const TimePoint now = clock_();
        std::optional<Outgoing> out = responder_.Answer(request, now);
        if (out && out->closeLine) gone_ = true;
        // A reply due after ReplyWait counts as lost: with 50 ms, a 60 ms delay yields nothing and
        // a 40 ms delay returns at once. A closing reply's bytes still go back this once.
        if (!out || out->bytes.empty() || out->due > now + ReplyWait) return std::nullopt;
        return std::move(out->bytes);
    }

    void Reconnect()
    {
        const std::lock_guard lock(mutex_);
        gone_ = false;
    }

private:
    std::mutex mutex_;
    LineResponder& responder_;
    std::function<TimePoint()> clock_;
    bool gone_ = false;
};

InProcessInstruments::InProcessInstruments(std::function<TimePoint()> clock, double waterTemperature)
    : mfcs_(clock()),
      relay_(waterTemperature),
      mfcLine_(std::make_shared<Line>(mfcs_, clock)),
      relayLine_(std::make_shared<Line>(relay_, clock)),
      mfcRegistration_(MfcPort, mfcLine_),
      relayRegistration_(RelayPort, relayLine_)
{
}

FlowController& InProcessInstruments::Mfc(int address)
{
    FlowController* controller = mfcs_.Controller(static_cast<std::uint8_t>(address));
    if (!controller) throw std::out_of_range("no controller at address " + std::to_string(address));
    return *controller;
}

sim::RelayBoard& InProcessInstruments::RelayBoard() { return relay_; }

void InProcessInstruments::ReconnectVanishedLines()
{
    mfcLine_->Reconnect();
    relayLine_->Reconnect();
}

}  // namespace gasmixer::sim
