// The OpenAPI description against what the server really answers: every
// operation it describes answers with a status it lists, a described body
// holds the fields it requires, and nothing else is served.
#include "tests/remote/RemoteFixture.h"

#include <QJsonArray>

#include <map>
#include <set>

namespace gasmixer::test {
namespace {

using OpenApiTest = RemoteFixture;

// The fields a described JSON body requires; none for other bodies.
QStringList RequiredOf(const QJsonObject& response, const QJsonObject& schemas)
{
    // A missing level of content, application/json or schema reads as an empty object, so a
    // response with no JSON body yields an empty schema and hence no required fields.
    const QJsonObject schema =
        response["content"].toObject()["application/json"].toObject()["schema"].toObject();
    const QString ref = schema["$ref"].toString();
    // A "$ref" such as "#/components/schemas/Error" is looked up by its last segment, "Error",
    // among the components' schemas; an inline schema is read as it stands.
    const QJsonObject named = ref.isEmpty() ? schema : schemas[ref.section('/', -1)].toObject();
    QStringList required;
    for (const QJsonValue& field : named["required"].toArray()) required << field.toString();
    return required;
}

TEST_F(OpenApiTest, DescribesWhatTheServerAnswers)
{
    Ready();
    // A loaded program lets /api/v1/program/start answer 200 below, where with no program the
    // server answers 409.
    ASSERT_EQ(http->Call("PUT", "/api/v1/program", settings.ControlToken,
                         "step;a_ppm;h2o_ppm;b_limit;minutes\nmixture;1000;0;;10\n", "text/plain")
                  .Status,
              200);
    const QJsonObject description = Get("/api/v1/openapi.json").Json();
    ASSERT_EQ(description["openapi"].toString(), "3.0.3");
    const QJsonObject schemas = description["components"].toObject()["schemas"].toObject();

    // A request each operation takes; the program is started before it is stopped.
    const std::map<QString, std::pair<QString, QByteArray>> examples{
        {"/api/v1/plan", {"?a_ppm=2000", {}}},
        {"/api/v1/rows", {"?after=0", {}}},
        {"/api/v1/mixture", {{}, R"({"a_ppm":2000})"}},
        {"/api/v1/mode", {{}, R"({"mode":"bypass"})"}},
        {"/api/v1/program", {{}, "step;a_ppm;h2o_ppm;b_limit;minutes\nmixture;1000;0;;10\n"}},
    };
    // QJsonObject hands its keys back sorted, so this list, not the description, sets the order in
    // which the operations are called.
    const QStringList order{"/api/v1/status",        "/api/v1/plan",         "/api/v1/mixture", "/api/v1/rows",
                            "/api/v1/mode",          "/api/v1/program",      "/api/v1/program/start",
                            "/api/v1/program/stop",  "/metrics",             "/api/v1/openapi.json",
                            "/api/v1/events"};
    const QJsonObject paths = description["paths"].toObject();
    const QStringList described = paths.keys();
    // The set comparison ignores order: a path described but not listed here fails it, and so does
    // a listed path the description lacks.
    EXPECT_EQ(QSet<QString>(described.begin(), described.end()), QSet<QString>(order.begin(), order.end()))
        << "every path the server serves, and no other";

    for (const QString& path : order) {
        const QJsonObject operations = paths[path].toObject();
        for (const QString& method : operations.keys()) {
            const QJsonObject responses = operations[method].toObject()["responses"].toObject();
            // Every described operation, /metrics and openapi.json included, must list a 401
            // answer.
            EXPECT_TRUE(responses.contains("401")) << path.toStdString() << " needs a token";
            const auto example = examples.find(path);
            // A path with no example is called bare: /api/v1/status gets no query and an empty
            // body.
            const QString query = example == examples.end() ? QString{} : example->second.first;
            const QByteArray body = example == examples.end() ? QByteArray{} : example->second.second;
            if (path == "/api/v1/events") {
                // The event stream never completes, so it is only opened and its status checked;
                // the Stream object is destroyed at the end of the statement.
                EXPECT_EQ(http->OpenEvents(settings.ReadToken)->Status(), 200);
                continue;
            }
            // Each call carries the control token so that commands are allowed; the program upload
            // is CSV text and goes as text/plain.
            const HttpAnswer answer =
                http->Call(method.toUpper().toLatin1(), path + query, settings.ControlToken, body,
                           path == "/api/v1/program" ? "text/plain" : "application/json");
            const QString status = QString::number(answer.Status);
            // An unlisted status stops the test here, showing the method, path and body that
            // caused it.
            ASSERT_TRUE(responses.contains(status))
                << method.toStdString() << ' ' << path.toStdString() << " answered " << answer.Status << ' '
                << answer.Body.constData();
            const QJsonObject json = answer.Json();
            // A body that is not JSON reads as an empty object, but RequiredOf gives no fields for
            // such a response, so nothing is checked against it.
            for (const QString& field : RequiredOf(responses[status].toObject(), schemas))
                EXPECT_TRUE(json.contains(field)) << path.toStdString() << " lacks " << field.toStdString();
        }
    }
    // Each described error status is one the server can give: a wrong token shows the shape.
    const HttpAnswer refused = http->Get("/api/v1/status", "guess");
    EXPECT_EQ(refused.Status, 401);
    // The required fields of the described 401 answer are checked against the body of the real
    // refusal.
    for (const QString& field : RequiredOf(paths["/api/v1/status"].toObject()["get"].toObject()["responses"]
                                               .toObject()["401"].toObject(),
                                           schemas))
        EXPECT_TRUE(refused.Json().contains(field));
}

}  // namespace
}  // namespace gasmixer::test
