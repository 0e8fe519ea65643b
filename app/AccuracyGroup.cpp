/*
 * Builds a grid of spin boxes and choice lists for two controllers, two gases and the water
 * bubbler, and converts between those fields and a TAccuracySettings. SetSettings writes a
 * settings value into the fields while showing_ is set, so the change signals those setters emit
 * are not passed to OnChanged. Settings starts from the settings last shown, so members that no
 * field shows carry over, and then overwrites the rest with the fields' values. Every field's
 * change signal goes to Edited, which hands the whole resulting settings to OnChanged. Saturation
 * is shown in percent but kept as a fraction.
 */
#include "app/AccuracyGroup.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>

namespace gasmixer {
namespace {

// One caption shared by both stated-as lists, so that the limit choice reads the same in each.
constexpr const char* LimitText = "limit (rectangular)";

void ShowStatedAs(QComboBox* list, TStatedAs statedAs)
{
    // findData gives -1 for a value that is not among this list's choices, such as Included in the
    // accuracy list, and index -1 leaves the list with no current item.
    list->setCurrentIndex(list->findData(static_cast<int>(statedAs)));
}

// Reads back the int that NewStatedAs stored as each item's data.
TStatedAs StatedAsOf(const QComboBox* list) { return static_cast<TStatedAs>(list->currentData().toInt()); }

// ShowController and ReadController mirror each other field for field; a field added to one needs
// adding to the other.
void ShowController(TAccuracyGroup::ControllerFields& f, const TControllerAccuracy& c)
{
    f.Reading->setValue(c.ReadingPercent);
    f.FullScale->setValue(c.FullScalePercent);
    ShowStatedAs(f.StatedAs, c.AccuracyStatedAs);
    f.Repeatability->setValue(c.RepeatabilityPercent);
    ShowStatedAs(f.RepeatabilityStatedAs, c.RepeatabilityStatedAs);
    f.TotalizerStep->setValue(c.TotalizerResolutionGrams);
}

TControllerAccuracy ReadController(const TAccuracyGroup::ControllerFields& f)
{
    TControllerAccuracy c;
    c.ReadingPercent = f.Reading->value();
    c.FullScalePercent = f.FullScale->value();
    c.AccuracyStatedAs = StatedAsOf(f.StatedAs);
    c.RepeatabilityPercent = f.Repeatability->value();
    c.RepeatabilityStatedAs = StatedAsOf(f.RepeatabilityStatedAs);
    c.TotalizerResolutionGrams = f.TotalizerStep->value();
    return c;
}

}  // namespace

TAccuracyGroup::TAccuracyGroup(QWidget* parent) : QGroupBox(QStringLiteral("Accuracy"), parent)
{
    // Builds the same set for each controller, so A and B get identical ranges, decimals and
    // choices.
    const auto controller = [&](ControllerFields& f) {
        f.Reading = NewField(100, 2);
        f.FullScale = NewField(100, 3);
        f.StatedAs = NewStatedAs({{TStatedAs::Limit, LimitText},
                                  {TStatedAs::Standard, "standard"},
                                  {TStatedAs::Expanded, "expanded (k = 2)"}});
        f.Repeatability = NewField(100, 2);
        f.RepeatabilityStatedAs = NewStatedAs({{TStatedAs::Limit, LimitText},
                                               {TStatedAs::Standard, "standard"},
                                               {TStatedAs::Included, "included in the accuracy"}});
        // A maximum of 1 gives six decimals and a step of 0.0001 (see NewField).
        f.TotalizerStep = NewField(1, 6);
    };
    controller(ControllerA);
    controller(ControllerB);
    // Purity is a fraction from 0 to 1; the certified value is a percent from 0 to 100.
    for (GasFields* g : {&GasA, &GasB}) {
        g->Purity = NewField(1, 6);
        g->Certified = NewField(100, 2);
    }
    WaterTemperature = NewField(50, 2);
    // Shown in percent with one decimal; Settings divides by 100 and SetSettings multiplies back.
    Saturation = NewField(100, 1);
    Pressure = NewField(500, 1);
    UnmeasuredPressure = NewField(500, 1);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Gas A"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Gas B"), this), 0, 2);
    // Row 0 holds the column captions, so the captioned rows start at 1.
    int row = 1;
    // Puts the caption in column 0, A in column 1 and B in column 2 when given; each call advances
    // the row, so rows appear in call order.
    const auto add = [&](const char* caption, QWidget* a, QWidget* b) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        grid->addWidget(a, row, 1);
        if (b) grid->addWidget(b, row, 2);
        ++row;
    };
    add("MFC ± % of reading", ControllerA.Reading, ControllerB.Reading);
    add("MFC ± % of full scale", ControllerA.FullScale, ControllerB.FullScale);
    add("MFC accuracy stated as", ControllerA.StatedAs, ControllerB.StatedAs);
    add("MFC repeatability ± %", ControllerA.Repeatability, ControllerB.Repeatability);
    add("MFC repeatability stated as", ControllerA.RepeatabilityStatedAs, ControllerB.RepeatabilityStatedAs);
    add("Totalizer step (g)", ControllerA.TotalizerStep, ControllerB.TotalizerStep);
    add("Purity (mol/mol)", GasA.Purity, GasB.Purity);
    add("Premixed: certified ± % (k = 2)", GasA.Certified, GasB.Certified);
    // The water fields have no B counterpart, so column 2 stays empty on these rows.
    add("Water temperature ± ºC", WaterTemperature, nullptr);
    add("Bubbler saturation at least %", Saturation, nullptr);
    add("Bubbler pressure ± hPa", Pressure, nullptr);
    add("Bubbler pressure not measured ± hPa", UnmeasuredPressure, nullptr);
    // The defaults fill the fields and shown_; the setters' signals are held back by showing_.
    SetSettings(TAccuracySettings{});
}

QDoubleSpinBox* TAccuracyGroup::NewField(double maximum, int decimals)
{
    auto* field = new QDoubleSpinBox(this);
    field->setDecimals(decimals);
    field->setRange(0, maximum);
    // The step follows the range: a maximum of 1 steps by 0.0001, a maximum of 100 or 500 by 0.1.
    field->setSingleStep(maximum <= 1 ? 0.0001 : 0.1);
    // valueChanged also fires on setValue from code, which is why Edited checks showing_.
    connect(field, &QDoubleSpinBox::valueChanged, this, [this] { Edited(); });
    return field;
}

QComboBox* TAccuracyGroup::NewStatedAs(std::initializer_list<std::pair<TStatedAs, const char*>> choices)
{
    auto* list = new QComboBox(this);
    // The enum's int is the item data, which is what findData and currentData work on.
    for (const auto& [statedAs, text] : choices) list->addItem(QString::fromUtf8(text), static_cast<int>(statedAs));
    connect(list, &QComboBox::currentIndexChanged, this, [this] { Edited(); });
    return list;
}

TAccuracySettings TAccuracyGroup::Settings() const
{
    // Starting from shown_ keeps whatever the fields do not show as the last SetSettings left it.
    TAccuracySettings a = shown_;
    a.ControllerA = ReadController(ControllerA);
    a.ControllerB = ReadController(ControllerB);
    a.GasA = {GasA.Purity->value(), GasA.Certified->value()};
    a.GasB = {GasB.Purity->value(), GasB.Certified->value()};
    a.Water.TemperatureLimit = WaterTemperature->value();
    // For example, 95 shown gives 0.95.
    a.Water.SaturationMinimum = Saturation->value() / 100;
    a.Water.PressureLimitHpa = Pressure->value();
    a.Water.UnmeasuredPressureLimitHpa = UnmeasuredPressure->value();
    return a;
}

void TAccuracyGroup::SetSettings(const TAccuracySettings& settings)
{
    // Set before any setter runs, so no half-updated settings reach OnChanged.
    showing_ = true;
    shown_ = settings;
    ShowController(ControllerA, settings.ControllerA);
    ShowController(ControllerB, settings.ControllerB);
    GasA.Purity->setValue(settings.GasA.Purity);
    GasA.Certified->setValue(settings.GasA.CertifiedPercent);
    GasB.Purity->setValue(settings.GasB.Purity);
    GasB.Certified->setValue(settings.GasB.CertifiedPercent);
    WaterTemperature->setValue(settings.Water.TemperatureLimit);
    // For example, 0.95 shows as 95; the spin box range clamps anything outside 0 to 100.
    Saturation->setValue(settings.Water.SaturationMinimum * 100);
    Pressure->setValue(settings.Water.PressureLimitHpa);
    UnmeasuredPressure->setValue(settings.Water.UnmeasuredPressureLimitHpa);
    showing_ = false;
}

void TAccuracyGroup::Edited()
{
    // Does nothing while SetSettings is filling the fields or when no OnChanged is set; otherwise
    // it passes the full settings, not only the field that changed.
    if (!showing_ && OnChanged) OnChanged(Settings());
}

}  // namespace gasmixer
