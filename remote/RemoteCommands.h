#pragma once

#include "mixer/Mixer.h"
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

// A remote client's command, run on the mixer's thread as the operator's own
// operation, with a line in the Debug tab saying who sent it. `client` is
// the client's address.
using RemoteCommand = std::function<CommandOutcome(TMixer&)>;

// Apply Mixture with the body's fields; the adopted plan, or 422 with the
// planner's words when there is none (nothing is applied then).
RemoteCommand ApplyMixtureCommand(const MixtureBody& body, const std::string& client,
                                  const TAccuracySettings& accuracy);
RemoteCommand ModeCommand(ModeRequest mode, const std::string& client);
// Starts the program, or 422 with the plan check's refusals.
RemoteCommand ProgramStartCommand(const MixtureProgram& program, const std::string& client);
RemoteCommand ProgramStopCommand(const std::string& client);

// {"error": message}
QByteArray ErrorJson(const std::string& message, const std::vector<std::string>& lines = {});

}  // namespace gasmixer
