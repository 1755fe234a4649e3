#include "tebik/protocol/connectioninfo.h"

#include <gtest/gtest.h>

#include <QString>

using Tebik::ConnectionInfo;

namespace {

struct PortNameCase {
    const char *location;
    const char *name;
};

class ConnectionInfoPortName : public ::testing::TestWithParam<PortNameCase>
{
};

// A serial device is named in log lines as the serial port names it: the
// location without the device directory, and in full outside it.
TEST_P(ConnectionInfoPortName, TextIsThePortNameOfTheLocation)
{
    const PortNameCase &c = GetParam();
    const auto info = ConnectionInfo::fromSerialLocation(QString::fromLatin1(c.location));
    EXPECT_EQ(info.toString(), QString::fromLatin1(c.name));
    EXPECT_EQ(info.serialPort, QString::fromLatin1(c.location)) << "the location itself stays as given";
}

#ifdef Q_OS_UNIX
INSTANTIATE_TEST_SUITE_P(Unix, ConnectionInfoPortName,
                         ::testing::Values(PortNameCase{"/dev/ttyUSB0", "ttyUSB0"},
                                           PortNameCase{"/dev/pts/3", "pts/3"},
                                           PortNameCase{"/tmp/vport0", "/tmp/vport0"}));
#endif

} // namespace
