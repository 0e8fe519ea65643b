/*
 * Tests the trace model behind the plot. It checks which rows and resets leave markers, how a
 * species at 0 ppm becomes a gap, how a clock set back is held in order, and what Extent covers.
 * Each test feeds a TMixtureTrace with AddRecord and AddReset at plain numeric times. It then
 * reads Samples, Markers, Blocks or Extent.
 */
#include "plot/MixtureTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace gasmixer {
namespace {

constexpr double Empty = std::numeric_limits<double>::quiet_NaN();

// Returns the labels in the order the markers are kept.
std::vector<std::string> LabelsOf(const TMixtureTrace& trace)
{
    std::vector<std::string> labels;
    for (const TPlotMarker& m : trace.Markers()) labels.push_back(m.Label);
    return labels;
}

// Markers come from the first row, each reset and each change of mode. Resets add no samples, so 6
// rows give 6 samples. A row with empty cells is still stored, with NaN for A.
TEST(MixtureTrace, MarksTheFirstRowEachModeChangeAndEachReset)
{
    TMixtureTrace trace;
    trace.AddRecord(1.0, "Standby", Empty, Empty);
    trace.AddRecord(2.0, "Standby", Empty, Empty);
    trace.AddReset(3.0);
    trace.AddRecord(4.0, "Dilution", 150.0, 0.0);
    trace.AddRecord(5.0, "Dilution", 151.0, 0.0);
    trace.AddReset(6.0);
    trace.AddRecord(7.0, "Dilution", 149.0, 0.0);  // same mode after a reset: no marker
    trace.AddRecord(8.0, "Bypass", 0.0, 0.0);
    EXPECT_EQ(LabelsOf(trace),
              (std::vector<std::string>{"Standby", "Reset", "Dilution", "Reset", "Bypass"}));
    std::vector<double> times;
    for (const TPlotMarker& m : trace.Markers()) times.push_back(m.Time);
    EXPECT_EQ(times, (std::vector<double>{1.0, 3.0, 4.0, 6.0, 8.0}));
    EXPECT_EQ(trace.Samples().size(), 6u);
    EXPECT_TRUE(std::isnan(trace.Samples().front().APpm));
}

// Consecutive resets fold into one marker that moves to the latest reset's time. A row between two
// resets keeps their markers apart.
TEST(MixtureTrace, ResetsWithNoRowBetweenShareOneMarkerAtTheLatest)
{
    TMixtureTrace trace;
    trace.AddRecord(1.0, "Dilution", 150.0, 0.0);
    trace.AddReset(2.0);
    trace.AddReset(2.5);
    trace.AddReset(3.0);
    ASSERT_EQ(LabelsOf(trace), (std::vector<std::string>{"Dilution", "Reset"}));
    EXPECT_EQ(trace.Markers().back().Time, 3.0);
    trace.AddRecord(4.0, "Dilution", 150.0, 0.0);
    trace.AddReset(5.0);
    EXPECT_EQ(LabelsOf(trace), (std::vector<std::string>{"Dilution", "Reset", "Reset"}));
}

// The ppm axis is logarithmic: a species at 0 ppm leaves a gap rather than a
// drop to the axis' floor, and the line goes on where it comes back.
TEST(MixtureTrace, ASpeciesAtZeroPpmLeavesAGap)
{
    // A zero in one species becomes NaN for that species only; the other species keeps its value
    // in the same row.
    TMixtureTrace trace;
    trace.AddRecord(1.0, "Dilution", 150.0, 10000.0);
    trace.AddRecord(2.0, "Dilution", 150.0, 0.0);
    trace.AddRecord(3.0, "Dilution", 0.0, 10000.0);
    trace.AddRecord(4.0, "Dilution", 150.0, 10000.0);
    const auto& s = trace.Samples();
    EXPECT_TRUE(std::isnan(s[1].H2OPpm));
    EXPECT_EQ(s[1].APpm, 150.0);
    EXPECT_TRUE(std::isnan(s[2].APpm));
    EXPECT_EQ(s[2].H2OPpm, 10000.0);
    EXPECT_EQ(s[3].H2OPpm, 10000.0);
    // All four rows fall in one block. That block records the gap in water, and its minimum
    // ignores the gap, so it stays at 10000.
    ASSERT_EQ(trace.Blocks().size(), 1u);
    EXPECT_TRUE(trace.Blocks()[0].Of(TMixtureField::H2OPpm).HasGap);
    EXPECT_EQ(trace.Blocks()[0].Of(TMixtureField::H2OPpm).Min, 10000.0);
}

// A time earlier than the last one is raised to it. The row at 9 is stored at 10, and the reset at
// 8 is marked at 10.
TEST(MixtureTrace, AClockSetBackKeepsTheRowsInTimeOrder)
{
    TMixtureTrace trace;
    trace.AddRecord(10.0, "Dilution", 1.0, 1.0);
    trace.AddRecord(9.0, "Dilution", 2.0, 2.0);
    trace.AddReset(8.0);
    trace.AddRecord(11.0, "Dilution", 3.0, 3.0);
    EXPECT_EQ(trace.Samples()[1].Time, 10.0);
    EXPECT_EQ(trace.Markers().back().Time, 10.0);
    EXPECT_EQ(trace.Samples()[2].Time, 11.0);
}

// With neither rows nor markers there is no extent; a reset alone gives an extent of zero width.
TEST(MixtureTrace, ExtentSpansRowsAndMarkers)
{
    TMixtureTrace trace;
    EXPECT_FALSE(trace.Extent());
    trace.AddReset(2.0);
    ASSERT_TRUE(trace.Extent());
    EXPECT_EQ(trace.Extent()->First, 2.0);
    EXPECT_EQ(trace.Extent()->Last, 2.0);
    trace.AddRecord(3.0, "Standby", Empty, Empty);
    EXPECT_EQ(trace.Extent()->First, 2.0);
    EXPECT_EQ(trace.Extent()->Last, 3.0);
}

}  // namespace
}  // namespace gasmixer
