/*
 * Renders a run log as an HTML report and prints it to an A4 PDF. RunReportHtml puts the sections
 * in order: start and end, the set-up with both controllers, one block per applied plan, an
 * optional plot, then the alarms. WriteRunReport registers the plot image under the name the img
 * tag uses before setting the HTML, so the document finds it when printing. Text taken from the
 * log passes through Escaped, so names holding markup characters show as plain text.
 */
#include "runreport/RunReportPdf.h"

#include "common/TextFormat.h"

#include <QFile>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

namespace gasmixer {
namespace {

// Both the img tag in RunReportHtml and the resource added in WriteRunReport use this name; if
// they differ, the plot is not found at print time.
const QString PlotResource = QStringLiteral("plot.png");

QString Escaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }
QString Time(TDateTime t) { return QString::fromStdString(FormatDateTime("yyyy-mm-dd hh:nn:ss", t)); }
QString Number(double x, const char* pattern) { return QString::fromStdString(FormatFloat(pattern, x)); }

// Cells are inserted as they are, so callers escape any text from the log before passing it in.
QString Row(const QStringList& cells, bool header = false)
{
    const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
    QString row = QStringLiteral("<tr>");
    for (const QString& cell : cells) row += "<" + tag + ">" + cell + "</" + tag + ">";
    return row + "</tr>";
}

QString Table(const QString& rows)
{
    return "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">" + rows + "</table>";
}

// One row of the set-up table: the listed gas, the controller's names, its full scale with its
// unit, and its turndown ratio.
QString ControllerRow(const char* gas, const std::string& listed, const TFlowInfo& info)
{
    return Row({QString::fromLatin1(gas), Escaped(listed), Escaped(info.Name), Escaped(info.LongName),
                Number(info.MaxOrig, "0.000 000") + " " + Escaped(info.FlowUnit), QString::number(info.Dyn)});
}

QString SetupSection(const TRunSetup& s)
{
    QString html = "<h2>Set-up</h2><p>Port for Solenoid control: " + Escaped(s.RelayPort)
                 + "<br>Port for MFC control: " + Escaped(s.MfcPort) + "</p>";
    html += Table(Row({"", "Gas", "Fluid name", "Long name", "Full scale", "Turndown ratio"}, true)
                  + ControllerRow("MFC 1 (gas A)", s.GasA, s.FlowInfoA)
                  + ControllerRow("MFC 2 (gas B)", s.GasB, s.FlowInfoB));
    return html;
}

QString Produced(const TSpeciesUncertainty& s, const char* name)
{
    return QString::fromStdString(ValueWithUncertainty(s.Ppm, s.Expanded)) + " ppm " + name;
}

// One block per plan: what was asked, how, what was expected and what was
// produced at its end.
QString PlanBlock(const TRunLog& log, const TRunLog::PlanRecord& record, int number, const TAccuracySettings& accuracy)
{
    // Flow rows and the Expected row appear only when the plan carries a running mixture.
    const TAppliedPlan& p = record.Plan;
    const TRunSetup& setup = log.Setup();
    QString rows = Row({"Mixture", QString::number(p.GasAPpm) + " ppm A, " + QString::number(p.GasBPpm) + " ppm B, "
                                       + QString::number(p.H2OPpm) + " ppm H2O"});
    rows += Row({"Method", Escaped(p.Method)});
    if (p.Running) {
        rows += Row({"Flow A", Number(p.FlowA, "0.000 000 000") + " " + Escaped(setup.FlowInfoA.FlowUnit)});
        rows += Row({"Flow B", Number(p.FlowB, "0.000 000 000") + " " + Escaped(setup.FlowInfoB.FlowUnit)});
        // Wetting rows appear only for a positive fraction, and 0.25 shows as "25.000 %".
        if (p.WettingFraction > 0) {
            rows += Row({"Wetting time for B", Number(p.WettingFraction * 100, "0.000") + " %"});
            const double hPa = p.Running->BubblerPressureHpa;
            rows += Row({"Bubbler pressure",
                         Number(hPa, "0.00") + " hPa" + (PressureMeasured(hPa) ? "" : " (not measured)")});
        }
        rows += Row({"Expected", Escaped(p.Expected)});
    }
    // Mean gives nothing when no rows can be averaged for the plan; the Produced row then says so
    // instead of being left out.
    if (const std::optional<TProducedMean> mean = log.Mean(record, accuracy)) {
        const auto& species = mean->Mixture.Species;
        // Each species shows its value with its expanded uncertainty, and the coverage factor
        // follows once for all three.
        rows += Row({"Produced", Produced(species[SpeciesA], "A") + ", " + Produced(species[SpeciesB], "B") + ", "
                                     + Produced(species[SpeciesH2O], "H2O") + " (k = " + Number(CoverageFactor, "0")
                                     + ")"});
        rows += Row({"Averaged over", Number(mean->Minutes, "0.0") + " min, " + Time(mean->From) + " to "
                                          + Time(mean->To)});
    } else {
        rows += Row({"Produced", QStringLiteral("no rows to average")});
    }
    return "<h3>Plan " + QString::number(number) + ", applied " + Time(p.Time) + "</h3>" + Table(rows);
}

QString PlansSection(const TRunLog& log, const TAccuracySettings& accuracy)
{
    QString html = "<h2>Plans applied and mixture produced</h2><p>The produced mixture comes from the totalizers, "
                   "averaged over the last " + Number(ReportAverageMinutes, "0")
                 + " minutes of each plan (the whole plan when it ran shorter), with its expanded uncertainty.</p>";
    // An empty plan list still keeps the explanatory paragraph above.
    if (log.Plans().empty()) return html + "<p>No plan was applied.</p>";
    // Plans are numbered from 1 by the pre-increment, in the log's order.
    int number = 0;
    for (const TRunLog::PlanRecord& record : log.Plans()) html += PlanBlock(log, record, ++number, accuracy);
    return html;
}

QString AlarmsSection(const TRunLog& log)
{
    QString html = QStringLiteral("<h2>Alarms</h2>");
    if (log.Alarms().empty()) return html + "<p>None</p>";
    QString rows;
    for (const TRunAlarm& alarm : log.Alarms()) rows += Row({Time(alarm.Time), Escaped(alarm.Line)});
    return html + Table(rows);
}

}  // namespace

QString RunReportHtml(const TRunLog& log, const TAccuracySettings& accuracy, QSize plot)
{
    QString html = QStringLiteral("<html><body><h1>Run report</h1><p>");
    html += "Started: " + (log.Start() ? Time(*log.Start()) : QStringLiteral("no rows stored")) + "<br>";
    html += "Ended: " + (log.End() ? Time(*log.End()) : QStringLiteral("no rows stored")) + "</p>";
    html += SetupSection(log.Setup());
    html += PlansSection(log, accuracy);
    if (!plot.isEmpty()) {
        // As wide as the text, in its own proportions.
        const int width = 640;
        // Keeps the plot's proportions at 640 wide, so a 1280 by 960 plot gives 640 * 960 / 1280 =
        // 480. The isEmpty check rules out a zero width here.
        const int height = width * plot.height() / plot.width();
        html += "<h2>Plot</h2><p><img src=\"" + PlotResource + "\" width=\"" + QString::number(width)
              + "\" height=\"" + QString::number(height) + "\"></p>";
    }
    html += AlarmsSection(log);
    return html + "</body></html>";
}

bool WriteRunReport(const std::string& path, const TRunLog& log, const TAccuracySettings& accuracy,
                    const QImage& plot)
{
    QFile file(QString::fromStdString(path));
    // When the file cannot be opened, nothing is written and the call fails.
    if (!file.open(QIODevice::WriteOnly)) return false;
    QPdfWriter writer(&file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle(QStringLiteral("Run report"));
    writer.setResolution(300);
    QTextDocument document;
    if (!plot.isNull()) document.addResource(QTextDocument::ImageResource, QUrl(PlotResource), plot);
    document.setHtml(RunReportHtml(log, accuracy, plot.size()));
    document.print(&writer);
    // Success is judged by any error the file recorded while the document printed into it.
    return file.error() == QFileDevice::NoError;
}

}  // namespace gasmixer
