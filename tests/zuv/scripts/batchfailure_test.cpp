// What a failing batch run tells the user about a file, from the messages the
// program's readers raise.

#include "zuv/scripts/batchfailure.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

#include <gtest/gtest.h>

namespace {

TEST(BatchFailureText, TheReasonLeavesOutTheClassTagAndTheFileItNames)
{
    const Tebik::JsonPath root{QStringLiteral("a.json"), {}};
    struct Case
    {
        const char *name;
        QString message;
        QString reason;
    };
    const Case cases[] = {
        {"document", Tebik::ConfigurationErrorJP(root, QStringLiteral("Failed parsing JSON: x at offset 3")).message(),
         QStringLiteral("Failed parsing JSON: x at offset 3")},
        {"member", Tebik::ConfigurationErrorJP(root.child(QStringLiteral("vendor_id")), QStringLiteral("Expected VendorId")).message(),
         QStringLiteral("at $.vendor_id: Expected VendorId")},
        {"the file itself", Tebik::ConfigFileNotFoundError(QStringLiteral("a.json")).message(),
         QStringLiteral("Failed to open config file")},
        // Another file, even one whose name begins like this one's, stays named.
        {"another file", Tebik::ConfigurationError(QStringLiteral("a.json.bak"), QStringLiteral("bad")).message(),
         QStringLiteral("Couldn't parse \"a.json.bak\": bad")},
        {"no configuration error", QStringLiteral("Could not read spk header."), QStringLiteral("Could not read spk header.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Zuv::reasonAbout(QStringLiteral("a.json"), c.message).toStdString(), c.reason.toStdString()) << c.name;
}

} // namespace
