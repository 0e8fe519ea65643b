/*
 * Checks the valve schematic and the shutdown: at start every valve's closed bar is black, and
 * valve positions set through test access are stored in the snapshot and redrawn. Closing the
 * window after the fake ports are validated sets all six valve states to zero and hides the form.
 */
#include "Form1Fixture.h"

#include "mixer/MixerTestAccess.h"

#include <QLabel>
#include <QPushButton>

namespace gasmixer::test {
namespace {

using ShutdownTest = Form1Test;

// Reads the schematic picture itself, not the screen, so the result does not wait on painting.
bool IsBlack(const TForm1& form, QPoint p) { return form.Schematic.Picture().pixelColor(p) == Qt::black; }

// A pixel of each valve's closed bar, away from where the open bar crosses it.
const std::array<QPoint, 6> ClosedBarPixel{
    QPoint(294, 252), QPoint(294, 105), QPoint(927, 121), QPoint(192, 104), QPoint(903, 89), QPoint(903, 47)};

TEST_F(ShutdownTest, StartupDrawsEveryValveClosed)
{
    // The coordinates are printed so a failing pixel can be found.
    for (const QPoint p : ClosedBarPixel) EXPECT_TRUE(IsBlack(*form, p)) << p.x() << "," << p.y();
    EXPECT_FALSE(form->Image1->pixmap().isNull());
}

TEST_F(ShutdownTest, ValvePositionsAreRememberedAndDrawnWhateverTheBoardSays)
{
    ChooseFakePorts();
    MixerTestAccess::SetValvePositions(Mixer(), 1, 1, 0, 0, 0, 0x101);
    EXPECT_EQ(Mixer().Snapshot().ValveState, (std::array<std::uint8_t, 6>{1, 1, 0, 0, 0, 1}))
        << "the low byte counts";
    // The first valve is open, so its closed-bar pixel is no longer black, while the closed third
    // valve's still is.
    EXPECT_FALSE(IsBlack(*form, ClosedBarPixel[0]));
    EXPECT_TRUE(IsBlack(*form, ClosedBarPixel[2]));
}

TEST_F(ShutdownTest, ClosingWithValidatedEquipmentClosesTheValves)
{
    ChooseFakePorts();
    MixerTestAccess::SetValvePositions(Mixer(), 0, 0, 1, 0, 0, 0);
    // close() runs the shutdown that zeroes every valve entry in the snapshot before the window
    // hides.
    form->close();
    EXPECT_EQ(Mixer().Snapshot().ValveState, (std::array<std::uint8_t, 6>{}));
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace gasmixer::test
