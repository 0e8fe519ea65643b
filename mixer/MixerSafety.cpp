#include "mixer/Mixer.h"

#include "common/DateTime.h"
#include "instruments/VogtlinDecode.h"
#include "instruments/VogtlinPort.h"
#include "instruments/VogtlinRegisters.h"
#include "mixer/ProgramRunner.h"

namespace gasmixer {

namespace {

constexpr double RetryLimitS = 10.0;
constexpr const char* MfcLineKey = "MFC line";
constexpr const char* RelayLineKey = "relay line";
// Often enough that one lost reply is not yet the line's alarm.
constexpr double ProbeAfterS = 0.5;
constexpr std::uint32_t ProbeRegister = RegisterNumber(TVogtlinRegister::Totalizer);

}  // namespace

bool TMixer::RelayWatched() const { return RelayBoardOK && DevicePort(RelayBoard.Port()); }

bool TMixer::MfcWatched() const { return MFCOK && DevicePort(MfcPort); }

TSerialResponse TMixer::NoteMfc(TSerialResponse response)
{
    ++(MfcLineAnswered(response) ? mfcExchanges_.Answered : mfcExchanges_.Unanswered);
    return response;
}

void TMixer::SendConfirmed(ConfirmedCommand command)
{
    const TSerialResponse response = command.Send();
    if (!command.OnRelayBoard) NoteMfc(response);
    if (!(command.OnRelayBoard ? RelayWatched() : MfcWatched())) return;
    const std::string output = command.Output;
    if (response.Status.empty()) {
        if (unconfirmed_.erase(output)) EndAlarm(output, "Confirmed: " + command.What);
        return;
    }
    const std::string line = NotConfirmedLine(command.What + (command.Reason ? command.Reason(response) : ""));
    const auto pending = unconfirmed_.find(output);
    // The same command sent again keeps its first time: its 10 s run on.
    const bool same = pending != unconfirmed_.end() && pending->second.Command.What == command.What;
    const double firstSent = same ? pending->second.FirstSent : services_.monotonic.Elapsed();
    unconfirmed_[output] = {std::move(command), firstSent};
    RaiseAlarm(output, AlarmKind::CommandUnconfirmed, line);
}

// Sent again each tick until confirmed or 10 s old; one that never is keeps
// its alarm until a later command to its output is confirmed.
void TMixer::RetryUnconfirmed()
{
    std::vector<ConfirmedCommand> due;
    const double now = services_.monotonic.Elapsed();
    for (const auto& [output, pending] : unconfirmed_)
        if ((now - pending.FirstSent) * SecondsPerDay < RetryLimitS) due.push_back(pending.Command);
    for (ConfirmedCommand& command : due) SendConfirmed(std::move(command));
}

void TMixer::TellPending(const std::vector<std::string>& pending)
{
    for (const std::string& what : pending) view_.Tell(told::DevFeedback{NotConfirmedLine(what)});
}

// An alarm whose line changes stands on since it rose.
void TMixer::RaiseAlarm(const std::string& key, AlarmKind kind, const std::string& line)
{
    const TDateTime now = services_.clock.Now();
    const auto [standing, rose] = alarms_.try_emplace(key, StandingAlarm{kind, line, now});
    if (!rose && standing->second.Text == line) return;
    standing->second.Text = line;
    view_.Tell(told::DevFeedback{line});
    view_.Tell(told::MixerAlarmChanged{{kind, line, true, now}});
}

void TMixer::EndAlarm(const std::string& key, const std::string& line)
{
    const auto standing = alarms_.find(key);
    if (standing == alarms_.end()) return;
    const AlarmKind kind = standing->second.Kind;
    alarms_.erase(standing);
    view_.Tell(told::DevFeedback{line});
    view_.Tell(told::MixerAlarmChanged{{kind, line, false, services_.clock.Now()}});
}

// A line that has not answered for 3 s raises its alarm; one lost for the
// set-up's time stops the run, and the line still answering gets its safe
// command.
void TMixer::WatchLines()
{
    const double now = services_.monotonic.Elapsed();
    const auto watch = [&](TLineWatch& lineWatch, const LineExchanges& counts, const char* key, AlarmKind kind) {
        switch (lineWatch.Sample(counts, now)) {
        case LineVerdict::Alarm: RaiseAlarm(key, kind, lineWatch.AlarmLine()); break;
        case LineVerdict::AlarmEnds: EndAlarm(key, lineWatch.EndLine()); break;
        case LineVerdict::Unchanged: break;
        }
    };
    // A line the run leaves quiet is asked a harmless read, so that a lost
    // one is found whatever the mode sends.
    if (MfcWatched()) {
        if (mfcWatch_.QuietSeconds(now) >= ProbeAfterS) NoteMfc(MfcLink().ReadF32(1, ProbeRegister));
        watch(mfcWatch_, mfcExchanges_, MfcLineKey, AlarmKind::MfcLineLost);
    }
    if (RelayWatched()) {
        if (relayWatch_.QuietSeconds(now) >= ProbeAfterS) RelayBoard.ReadAnalog();
        watch(relayWatch_, RelayBoard.Exchanges(), RelayLineKey, AlarmKind::RelayBoardLost);
    }
    if (lineLostStopS_ <= 0 || !Running()) return;
    for (const TLineWatch* lost : {&mfcWatch_, &relayWatch_}) {
        if (lost->SilentSeconds(now) < lineLostStopS_) continue;
        const std::string line = lost->StopLine(lineLostStopS_);
        ButtonStopClick(TransitionCause::LineLost);
        view_.Tell(told::StatusText{line});
        view_.Tell(told::DevFeedback{line});
        runner_->Stop(line);
        view_.Tell(told::StoppedForLostLine{line});
        return;
    }
}

// The watches start afresh on newly validated ports; the commands and alarms
// of the old ones go.
void TMixer::RestartLineWatch()
{
    mfcWatch_.Restart(mfcExchanges_);
    relayWatch_.Restart(RelayBoard.Exchanges());
    unconfirmed_.clear();
    const std::map<std::string, StandingAlarm> standing = alarms_;
    for (const auto& [key, alarm] : standing) EndAlarm(key, "Ports chosen anew, alarm ended: " + alarm.Text);
}

}  // namespace gasmixer
