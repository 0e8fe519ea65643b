/*
 * Checks how serial ports are found, named and ordered: natural ordering of device names,
 * filtering a class folder's entries, reading a fake sysfs tree for each node's UART type and
 * device link, labelling adapters by the udev links that point at them, and putting announced
 * simulator ports last. The FakeSysfs fixture builds its tree in a per-process temp folder. For
 * the fixture's lifetime it points XDG_RUNTIME_DIR at an empty folder inside that tree and
 * restores the old value afterwards, so the listing sees no announced simulators. The last test
 * sets and restores that variable by hand.
 */
#include "instruments/PortListing.h"
#include "instruments/SimulatorRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace gasmixer {
namespace {

namespace fs = std::filesystem;

TEST(PortListing, NaturalOrder)
{
    // Digit runs compare as numbers, so 2 sorts before 10 although the character '1' sorts before
    // '2'.
    EXPECT_TRUE(NaturalLess("ttyS2", "ttyS10"));
    EXPECT_FALSE(NaturalLess("ttyS10", "ttyS2"));
    // Outside digit runs characters compare as they are: 'S' before 'U', so every ttyS name sorts
    // ahead of every ttyUSB name.
    EXPECT_TRUE(NaturalLess("ttyS9", "ttyUSB0"));
    EXPECT_TRUE(NaturalLess("ttyACM3", "ttyS0"));
    // A name that is a prefix of another sorts first.
    EXPECT_TRUE(NaturalLess("ttyUSB", "ttyUSB0"));
    // Equal names are not less than each other, as a strict ordering for std::sort requires.
    EXPECT_FALSE(NaturalLess("ttyUSB1", "ttyUSB1"));
    // The numeric runs 1 and 01 have the same value, yet the names still come out ordered, here
    // the shorter one first.
    EXPECT_TRUE(NaturalLess("ttyUSB1", "ttyUSB01a"));
    // A 23-digit run is larger than a 64-bit integer can hold, yet it must still sort after 1.
    EXPECT_TRUE(NaturalLess("ttyS1", "ttyS99999999999999999999999"));
}

TEST(PortListing, SerialDevicesOfAClassFolder)
{
    const fs::path dir = fs::path(testing::TempDir()) / "tty-class";
    // The folder is cleared first so files left by an earlier run cannot change the result.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Plain files stand in for device nodes. The names mix serial families with tty0, tty63,
    // console, ptmx and ttyprintk, none of which may be listed.
    for (const char* name : {"tty0", "tty63", "console", "ptmx", "ttyprintk", "ttyS0", "ttyS1",
                             "ttyS10", "ttyS2", "ttyUSB10", "ttyUSB2", "ttyACM0"})
        std::ofstream(dir / name);

    // The predicate rejects ttyS1, a valid serial name, to show that a vetoed name drops out.
    const auto names =
        ListSerialDevices(dir, [](const std::string& name) { return name != "ttyS1"; });

    // Expected output in natural order: ttyS2 before ttyS10 and ttyUSB2 before ttyUSB10.
    EXPECT_EQ(names, (std::vector<std::string>{"ttyACM0", "ttyS0", "ttyS2", "ttyS10", "ttyUSB2",
                                               "ttyUSB10"}));
    // A missing folder yields an empty list, not an error.
    EXPECT_TRUE(ListSerialDevices(dir / "absent", [](const std::string&) { return true; }).empty());
}

// A sysfs tree as the kernel publishes it for serial nodes; none of these
// names exist under /dev, so the listing can only have read the tree.
class FakeSysfs : public ::testing::Test {
protected:
    // Builds a fresh tree: the class folder, and a pnp device folder that the "device" links point
    // to. The runtime override comes last because its folder lives inside root.
    void SetUp() override
    {
        fs::remove_all(root);
        fs::create_directories(ttyClass);
        fs::create_directories(root / "devices" / "pnp0" / "00:05");
        runtime.emplace(root / "runtime");
    }

    // The environment is restored before root is removed, so XDG_RUNTIME_DIR never names a deleted
    // folder while the test process goes on.
    void TearDown() override
    {
        runtime.reset();
        fs::remove_all(root);
    }

    // A null type writes no "type" attribute. With bound set, the node gets a "device" link to the
    // pnp folder, as a bound driver has.
    void Node(const std::string& name, const char* type, bool bound)
    {
        fs::create_directories(ttyClass / name);
        if (type) std::ofstream(ttyClass / name / "type") << type;
        if (bound) fs::create_directory_symlink(root / "devices" / "pnp0" / "00:05", ttyClass / name / "device");
    }

    // No simulator announces itself in an empty runtime folder.
    struct ScopedRuntimeDir {
        // Saves the current value, if any, before replacing it with the given folder.
        explicit ScopedRuntimeDir(const fs::path& dir)
        {
            if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved = old;
            fs::create_directories(dir);
            setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        }
        // Puts back the saved value, or unsets the variable if it had none.
        ~ScopedRuntimeDir()
        {
            if (saved) setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
            else unsetenv("XDG_RUNTIME_DIR");
        }
        // Empty when XDG_RUNTIME_DIR was unset at construction.
        std::optional<std::string> saved;
    };

    // One tree a process: ctest runs the tests of this fixture side by side.
    const fs::path root = fs::path(testing::TempDir()) / ("fake-sysfs-" + std::to_string(::getpid()));
    const fs::path ttyClass = root / "class" / "tty";
    // Optional so SetUp can create it after root exists and TearDown can end it before root is
    // removed.
    std::optional<ScopedRuntimeDir> runtime;
};

TEST_F(FakeSysfs, UartTypeDecidesWhichBuiltInPortsAreListed)
{
    Node("ttyS70", "4\n", true);     // a 16550A
    Node("ttyS71", "0\n", true);     // a placeholder for a UART that is not there
    Node("ttyS72", nullptr, true);   // a driver without the attribute, bound to a device
    Node("ttyS73", nullptr, false);  // nothing published
    Node("ttyS74", "junk", false);
    Node("ttyS9", "1\n", false);
    Node("ttyUSB3", nullptr, true);
    Node("tty5", nullptr, false);

    // The rules shown: a nonzero type counts and type 0 does not; with no type, only a device link
    // makes a node count; an unparseable type or a missing node never counts.
    EXPECT_TRUE(PublishesUart(ttyClass, "ttyS70"));
    EXPECT_FALSE(PublishesUart(ttyClass, "ttyS71"));
    EXPECT_TRUE(PublishesUart(ttyClass, "ttyS72"));
    EXPECT_FALSE(PublishesUart(ttyClass, "ttyS73"));
    EXPECT_FALSE(PublishesUart(ttyClass, "ttyS74"));
    EXPECT_FALSE(PublishesUart(ttyClass, "ttyS99"));

    // Dev does not exist here, so every entry is a bare name. ttyS9 is listed on its type alone
    // though unbound, ttyUSB3 on its link alone, and tty5 is not a serial name.
    EXPECT_EQ(ListComPortsFrom({.Sysfs = root, .Dev = root / "dev"}),
              (std::vector<TPortChoice>{"ttyS9", "ttyS70", "ttyS72", "ttyUSB3"}));
    // Without a sysfs tree nothing is listed.
    EXPECT_TRUE(ListComPortsFrom({.Sysfs = root / "absent", .Dev = root / "dev"}).empty());
}

// udev's links, as it makes them: relative, from /dev/serial/by-id and, with
// our rule, from /dev itself.
TEST_F(FakeSysfs, AdaptersAreListedAndOpenedByTheirStableNames)
{
    const fs::path dev = root / "dev";
    const fs::path byId = dev / "serial" / "by-id";
    fs::create_directories(byId);
    for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyUSB2"}) {
        Node(name, nullptr, true);
        std::ofstream(dev / name);
    }
    const std::string ftdi = "usb-FTDI_FT232R_USB_UART_A12345-if00-port0";
    const std::string prolific = "usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0";
    // Relative targets, resolved from the link's own folder: ../../ttyUSB0 from dev/serial/by-id
    // lands on dev/ttyUSB0.
    fs::create_symlink("../../ttyUSB0", byId / ftdi);
    fs::create_symlink("../../ttyUSB1", byId / prolific);
    // ttyUSB1 gets two links, one from by-id and one from dev itself.
    fs::create_symlink("ttyUSB1", dev / "gasmixer-relay");
    // A dangling link whose node is missing.
    fs::create_symlink("ttyUSB9", dev / "gasmixer-stale");  // a device that is gone

    // Each adapter appears once, labelled "link (kernel name)" and opened through the link path.
    // For ttyUSB1 the link in dev wins over its by-id link. ttyUSB2 has no link and keeps its bare
    // name, and the dangling link is not listed.
    EXPECT_EQ(ListComPortsFrom({.Sysfs = root, .Dev = dev}),
              (std::vector<TPortChoice>{
                  {ftdi + " (ttyUSB0)", (byId / ftdi).string()},
                  {"gasmixer-relay (ttyUSB1)", (dev / "gasmixer-relay").string()},
                  {"ttyUSB2"},
              }));
}

TEST(PortListing, SimulatorPortsFollowTheDevices)
{
    const fs::path runtime = fs::path(testing::TempDir()) / "runtime";
    fs::remove_all(runtime);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const fs::path announced = SimulatorRegistryDir() / std::to_string(getpid());
    fs::create_directories(announced);
    // Empty files under this process's id are enough to announce both simulator ports.
    std::ofstream(announced / SimulatorMfcLinkName);
    std::ofstream(announced / SimulatorRelayLinkName);

    // This lists the machine's real devices too, so only the last two entries are known.
    const std::vector<TPortChoice> ports = ListComPorts();

    ASSERT_GE(ports.size(), 2u);
    // The simulator ports come after every device, the flow controller's before the relay's.
    EXPECT_EQ(ports[ports.size() - 2], TPortChoice((announced / SimulatorMfcLinkName).string()));
    EXPECT_EQ(ports.back(), TPortChoice((announced / SimulatorRelayLinkName).string()));
    // No real device may point into the test's runtime folder.
    for (std::size_t i = 0; i + 2 < ports.size(); ++i)
        EXPECT_FALSE(ports[i].Device.starts_with(runtime.string())) << ports[i].Label;

    // Restores the variable exactly: the old value if there was one, otherwise unset.
    if (saved) {
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
    fs::remove_all(runtime);
}

}  // namespace
}  // namespace gasmixer
