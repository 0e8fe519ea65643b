#pragma once

#include "mixer/MixerCommands.h"
#include "program/MixtureProgram.h"
#include "remote/RequestBodies.h"
#include "uncertainty/AccuracySettings.h"

#include <QByteArray>

#include <functional>
#include <string>

namespace gasmixer {

// What a command did, as its HTTP reply says it.
struct CommandOutcome {
    int Status = 200;
    QByteArray Json;
};

// A remote client's command: what the mixer runs, as the operator's own
// operation with a line in the Debug tab saying who sent it, and the reply
// made from what it left. `client` is the client's address.
struct RemoteCommand {
    MixerCommand Command;
    std::function<CommandOutcome(const CommandResult&)> Answer;
};

// Apply Mixture with the body's fields; the adopted plan, or 422 with the
// planner's words when there is none (nothing is applied then).
RemoteCommand ApplyMixtureCommand(const MixtureBody& body, const std::string& client,
                                  const TAccuracySettings& accuracy);
RemoteCommand ModeCommand(ModeRequest mode, const std::string& client);
// Starts the program, or 422 with the plan check's refusals.
RemoteCommand ProgramStartCommand(const MixtureProgram& program, const std::string& client);
RemoteCommand ProgramStopCommand(const std::string& client);

// The reply to a command that failed.
CommandOutcome FailureOutcome(const std::string& message);

// {"error": message}
QByteArray ErrorJson(const std::string& message, const std::vector<std::string>& lines = {});

}  // namespace gasmixer
