#include "remote/RemoteCommands.h"

#include "json/PlanJson.h"
#include "mixer/ProgramRunner.h"
#include "mixing/MixturePlanner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace gasmixer {

namespace {

void Tell(TMixer& mixer, const std::string& client, const std::string& what)
{
    mixer.View().Tell(told::DevFeedback{"Remote " + client + ": " + what});
}

QByteArray ModeJson(TMixer& mixer)
{
    const MixerSnapshot s = mixer.Snapshot();
    return QJsonDocument(QJsonObject{{"mode", QString::fromUtf8(MixerStateName(s.Mode).data())},
                                     {"method", QString::fromStdString(s.MixingMethod)}})
        .toJson(QJsonDocument::Compact);
}

}  // namespace

QByteArray ErrorJson(const std::string& message, const std::vector<std::string>& lines)
{
    QJsonObject error{{"error", QString::fromStdString(message)}};
    if (!lines.empty()) {
        QJsonArray array;
        for (const std::string& line : lines) array.append(QString::fromStdString(line));
        error.insert("lines", array);
    }
    return QJsonDocument(error).toJson(QJsonDocument::Compact);
}

RemoteCommand ApplyMixtureCommand(const MixtureBody& body, const std::string& client,
                                  const TAccuracySettings& accuracy)
{
    return [body, client, accuracy](TMixer& mixer) -> CommandOutcome {
        const MixtureRequest request{body.GasAPpm, body.H2OPpm, body.GasBLimit};
        const PlanInput input = mixer.PlanInputFor(request);
        const PlanResult plan = PlanMixture(input);
        if (!plan.Defined) return {422, ErrorJson("No plan for this mixture", plan.Report)};
        Tell(mixer, client,
             "Apply Mixture " + std::to_string(body.GasAPpm) + " ppm A" +
                 (body.H2OPpm > 0 ? ", " + std::to_string(body.H2OPpm) + " ppm H2O" : std::string{}));
        // The window's fields show what was applied, as for a program's step.
        mixer.View().Tell(told::MixtureWritten{input.GasAPpm, input.H2OPpm, body.GasBLimit});
        mixer.ButtonDilutionClick(request);
        return {200, QByteArray::fromStdString(PlanJson(input, plan, accuracy))};
    };
}

RemoteCommand ModeCommand(ModeRequest mode, const std::string& client)
{
    return [mode, client](TMixer& mixer) -> CommandOutcome {
        switch (mode) {
        case ModeRequest::Stop:
            Tell(mixer, client, "Stop");
            mixer.ButtonStopClick();
            break;
        case ModeRequest::Flush:
            Tell(mixer, client, "Flush");
            mixer.ButtonFlushClick();
            break;
        case ModeRequest::Bypass:
            Tell(mixer, client, "Bypass");
            mixer.ButtonBypassClick();
            break;
        }
        return {200, ModeJson(mixer)};
    };
}

RemoteCommand ProgramStartCommand(const MixtureProgram& program, const std::string& client)
{
    return [program, client](TMixer& mixer) -> CommandOutcome {
        const std::vector<StepProblem> problems = mixer.Runner().Start(program);
        if (!problems.empty()) {
            std::vector<std::string> lines;
            for (const StepProblem& problem : problems) lines.push_back(StepProblemLine(problem));
            return {422, ErrorJson("The program cannot start", lines)};
        }
        Tell(mixer, client, "Program start");
        return {200, QJsonDocument(QJsonObject{{"running", true}, {"text", QString::fromStdString(
                                                                                mixer.Runner().StatusText())}})
                         .toJson(QJsonDocument::Compact)};
    };
}

RemoteCommand ProgramStopCommand(const std::string& client)
{
    return [client](TMixer& mixer) -> CommandOutcome {
        Tell(mixer, client, "Program stop");
        mixer.Runner().Stop();
        return {200, QJsonDocument(QJsonObject{{"running", false}}).toJson(QJsonDocument::Compact)};
    };
}

}  // namespace gasmixer
