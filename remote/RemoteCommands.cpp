/*
 * Builds the mixer commands a remote client may send, each paired with a function that turns the
 * mixer's CommandResult into an HTTP status and a compact JSON body. The sender text tags each
 * command with the client's address. Failures and refusals share the {"error", "lines"} shape that
 * ErrorJson makes.
 */
#include "remote/RemoteCommands.h"

#include "json/PlanJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace gasmixer {

namespace {

std::string Sender(const std::string& client) { return "Remote " + client; }

QByteArray ModeJson(const MixerSnapshot& s)
{
    return QJsonDocument(QJsonObject{{"mode", QString::fromUtf8(MixerStateName(s.Mode).data())},
                                     {"method", QString::fromStdString(s.MixingMethod)}})
        .toJson(QJsonDocument::Compact);
}

QByteArray ProgramJson(QJsonObject object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

}  // namespace

QByteArray ErrorJson(const std::string& message, const std::vector<std::string>& lines)
{
    QJsonObject error{{"error", QString::fromStdString(message)}};
    // "lines" appears only when there are some, so a plain error is just {"error": message}.
    if (!lines.empty()) {
        QJsonArray array;
        for (const std::string& line : lines) array.append(QString::fromStdString(line));
        error.insert("lines", array);
    }
    return QJsonDocument(error).toJson(QJsonDocument::Compact);
}

CommandOutcome FailureOutcome(const std::string& message) { return {500, ErrorJson(message)}; }

RemoteCommand ApplyMixtureCommand(const MixtureBody& body, const std::string& client,
                                  const TAccuracySettings& accuracy)
{
    // The accuracy settings are captured by value, so the answer uses the ones passed in when the
    // command was made, even if the answer runs later.
    return {command::Apply{{body.GasAPpm, body.H2OPpm, body.GasBLimit}, Sender(client)},
            [accuracy](const CommandResult& result) -> CommandOutcome {
                // The plan JSON needs both the plan and its input; when either is missing the
                // answer is 422, with the planner's report as the lines.
                if (!result.Plan.Defined || !result.Input)
                    return {422, ErrorJson("No plan for this mixture", result.Plan.Report)};
                return {200, QByteArray::fromStdString(PlanJson(*result.Input, result.Plan, accuracy))};
            }};
}

RemoteCommand ModeCommand(ModeRequest mode, const std::string& client)
{
    // Every mode command answers with the mode and method found after the command ran, whichever
    // mode was asked for.
    const auto answer = [](const CommandResult& result) -> CommandOutcome { return {200, ModeJson(result.After)}; };
    switch (mode) {
    case ModeRequest::Stop: return {command::Stop{Sender(client)}, answer};
    case ModeRequest::Flush: return {command::Flush{Sender(client)}, answer};
    case ModeRequest::Bypass: return {command::Bypass{Sender(client)}, answer};
    }
    // Reached only for a value outside the three listed, such as one cast from an integer.
    throw std::logic_error("no such mode");
}

RemoteCommand ProgramStartCommand(const MixtureProgram& program, const std::string& client)
{
    return {command::StartProgram{program, Sender(client)}, [](const CommandResult& result) -> CommandOutcome {
                if (!result.Refusal.empty()) {
                    std::vector<std::string> lines;
                    for (const StepProblem& problem : result.Refusal) lines.push_back(StepProblemLine(problem));
                    return {422, ErrorJson("The program cannot start", lines)};
                }
                return {200, ProgramJson({{"running", true}, {"text", QString::fromStdString(result.ProgramStatus)}})};
            }};
}

RemoteCommand ProgramStopCommand(const std::string& client)
{
    return {command::StopProgram{Sender(client)},
            [](const CommandResult&) -> CommandOutcome { return {200, ProgramJson({{"running", false}})}; }};
}

}  // namespace gasmixer
