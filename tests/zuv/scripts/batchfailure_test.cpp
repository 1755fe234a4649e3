// What a failing batch run tells the user about a file, from the errors the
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
        //! Held as the base class, as an error that crossed a future arrives.
        Tebik::Exception error;
        QString reason;
    };
    const Case cases[] = {
        {"document", Tebik::ConfigurationErrorJP(root, QStringLiteral("Failed parsing JSON:\nx at offset 3")),
         QStringLiteral("Failed parsing JSON:\nx at offset 3")},
        {"member", Tebik::ConfigurationErrorJP(root.child(QStringLiteral("vendor_id")), QStringLiteral("Expected VendorId")),
         QStringLiteral("at $.vendor_id: Expected VendorId")},
        {"the file itself", Tebik::ConfigFileNotFoundError(QStringLiteral("a.json")),
         QStringLiteral("Failed to open config file")},
        // Another file, even one whose name begins like this one's, stays named.
        {"another file", Tebik::ConfigurationError(QStringLiteral("a.json.bak"), QStringLiteral("bad")),
         QStringLiteral("Couldn't parse \"a.json.bak\": bad")},
        {"another document", Tebik::ConfigurationErrorJP({QStringLiteral("b.json"), {}}, QStringLiteral("bad")),
         QStringLiteral("Couldn't parse \"b.json::$\": bad")},
        {"no configuration error", Tebik::Exception(QStringLiteral("Could not read spk header.")),
         QStringLiteral("Could not read spk header.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Zuv::reasonAbout(QStringLiteral("a.json"), c.error).toStdString(), c.reason.toStdString()) << c.name;
}

} // namespace
