/*
 * Turns the JSON bodies of the mixture and mode requests into MixtureBody and ModeRequest, or into
 * a BodyError. ObjectOf first refuses malformed JSON, anything but an object, and unknown fields,
 * each with 400. PpmOf then checks each ppm field for type (400) and range (422). Mode names are
 * matched through ModeRequestName, so parsing and naming share one spelling.
 */
#include "remote/RequestBodies.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <set>

namespace gasmixer {

namespace {

// The body as a JSON object whose fields are all among `known`.
std::variant<QJsonObject, BodyError> ObjectOf(std::string_view body, const std::set<QString>& known)
{
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(body.data(), static_cast<qsizetype>(body.size())), &error);
    if (error.error != QJsonParseError::NoError)
        return BodyError{400, "Malformed JSON: " + error.errorString().toStdString() + " at offset " +
                                  std::to_string(error.offset)};
    if (!document.isObject()) return BodyError{400, "The body must be a JSON object"};
    const QJsonObject object = document.object();
    // A misspelt field such as "appm" is refused instead of silently ignored.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.contains(it.key())) return BodyError{400, "Unknown field: " + it.key().toStdString()};
    return object;
}

// A whole number of ppm from 0 to 1 000 000.
std::variant<int, BodyError> PpmOf(const QJsonObject& object, const char* field)
{
    const QJsonValue value = object.value(QLatin1String(field));
    const double number = value.toDouble();
    if (!value.isDouble() || !std::isfinite(number) || number != std::floor(number))
        return BodyError{400, std::string(field) + ": must be a whole number of ppm"};
    if (number < 0 || number > MaxPpm)
        return BodyError{422, std::string(field) + ": must be from 0 to 1000000 ppm"};
    // The range check keeps the value well within int.
    return static_cast<int>(number);
}

}  // namespace

std::variant<MixtureBody, BodyError> ParseMixtureBody(std::string_view body)
{
    auto parsed = ObjectOf(body, {"a_ppm", "h2o_ppm", "b_limit"});
    if (auto* error = std::get_if<BodyError>(&parsed)) return *error;
    const QJsonObject& object = std::get<QJsonObject>(parsed);
    if (!object.contains("a_ppm")) return BodyError{400, "a_ppm: missing"};

    MixtureBody mixture;
    auto a = PpmOf(object, "a_ppm");
    if (auto* error = std::get_if<BodyError>(&a)) return *error;
    mixture.GasAPpm = std::get<int>(a);
    if (object.contains("h2o_ppm")) {
        auto h2o = PpmOf(object, "h2o_ppm");
        if (auto* error = std::get_if<BodyError>(&h2o)) return *error;
        mixture.H2OPpm = std::get<int>(h2o);
    }
    // Both parts are at most 1 000 000, so their sum fits in int. For example, 900 000 plus 200
    // 000 gives 422.
    if (mixture.GasAPpm + mixture.H2OPpm > MaxPpm)
        return BodyError{422, "a_ppm + h2o_ppm: must not pass 1000000 ppm"};
    if (object.contains("b_limit")) {
        const QJsonValue limit = object.value("b_limit");
        if (!limit.isDouble() || !std::isfinite(limit.toDouble()))
            return BodyError{400, "b_limit: must be a number of g/min"};
        // Zero or below gives 422. The upper bound depends on the mixer and is checked in the
        // server.
        if (limit.toDouble() <= 0) return BodyError{422, "b_limit: must be above 0 g/min"};
        mixture.GasBLimit = limit.toDouble();
    }
    return mixture;
}

std::variant<ModeRequest, BodyError> ParseModeBody(std::string_view body)
{
    auto parsed = ObjectOf(body, {"mode"});
    if (auto* error = std::get_if<BodyError>(&parsed)) return *error;
    const QJsonValue mode = std::get<QJsonObject>(parsed).value("mode");
    // A JSON null counts as present but is not a string, so it gives "must be a string".
    if (mode.isUndefined()) return BodyError{400, "mode: missing"};
    if (!mode.isString()) return BodyError{400, "mode: must be a string"};
    for (const ModeRequest request : {ModeRequest::Stop, ModeRequest::Flush, ModeRequest::Bypass})
        if (mode.toString() == QLatin1String(ModeRequestName(request))) return request;
    return BodyError{422, "mode: must be stop, flush or bypass"};
}

const char* ModeRequestName(ModeRequest mode)
{
    switch (mode) {
    case ModeRequest::Stop: return "stop";
    case ModeRequest::Flush: return "flush";
    case ModeRequest::Bypass: return "bypass";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

}  // namespace gasmixer
