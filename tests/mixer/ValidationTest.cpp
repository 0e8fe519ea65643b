// A validation asked of a line that has no port: it fails with a plain line,
// and the other line is validated as ever.
#include "SteppedRun.h"

#include <algorithm>

namespace gasmixer::test {
namespace {

// Says which lines get a simulated port; a line without one is given an empty path.
struct PortsCase {
    const char* name;
    bool relayPort;
    bool mfcPort;
};

class ValidationTest : public SteppedRunTest, public ::testing::WithParamInterface<PortsCase> {
protected:
    // True if the line appears anywhere among the setup lines told during validation.
    bool Told(const std::string& line) const
    {
        return std::find(view.SetupLines.begin(), view.SetupLines.end(), line) != view.SetupLines.end();
    }
};

TEST_P(ValidationTest, ALineWithoutAPortFailsPlainly)
{
    const PortsCase& c = GetParam();
    // An empty path means no port is chosen for that line.
    mixer.ChoosePorts(c.relayPort ? host.RelayBoardPath() : "", c.mfcPort ? host.MfcLinePath() : "");
    mixer.Validate();

    const MixerSnapshot validated = mixer.Snapshot();
    // The result is checked twice, in the snapshot and in the news told to the view, and the two
    // must agree.
    EXPECT_EQ(validated.RelayBoardOK, c.relayPort);
    EXPECT_EQ(view.RelayBoardOk, c.relayPort);
    EXPECT_EQ(Told("No port is chosen for the relay board"), !c.relayPort);
    EXPECT_EQ(Told("Relay board controlling solenoids is OK"), c.relayPort);
    EXPECT_EQ(validated.MFCOK, c.mfcPort);
    EXPECT_EQ(view.MfcOk, c.mfcPort);
    EXPECT_EQ(Told("No port is chosen for the MFCs"), !c.mfcPort);
    EXPECT_EQ(Told("MFCs are OK"), c.mfcPort);
    EXPECT_FALSE(Told("One of more MFC failed to be identified")) << "no controller was asked";
    EXPECT_FALSE(Told("Relay board controlling solenoids was NOT OK")) << "no board was asked";
}

// Three cases, each missing at least one port. Each case's name becomes the suffix of its test.
INSTANTIATE_TEST_SUITE_P(Ports, ValidationTest,
                         ::testing::Values(PortsCase{"NoRelayPort", false, true}, PortsCase{"NoMfcPort", true, false},
                                           PortsCase{"NoPortAtAll", false, false}),
                         [](const ::testing::TestParamInfo<PortsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gasmixer::test
