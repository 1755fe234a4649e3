#include "tebik/device/cuscon/cusconcereal.h"

#include "testutil.h"

#include <cereal/archives/json.hpp>

#include <sstream>

namespace {

// What cereal records for a definition; the archive side of the declaration
// is covered with stand-in types beside the version constants.
TEST(CusConCereal, DefinitionCarriesClassVersionOne)
{
    // Read into values first: the matcher binds references, and the version of
    // an undeclared type is declared in its class but defined nowhere.
    const std::uint32_t definitionVersion = cereal::detail::Version<Tebik::CusConDefinition>::version;
    const std::uint32_t gainVersion = cereal::detail::Version<Tebik::CusConGainValue>::version;
    EXPECT_EQ(definitionVersion, 1u);
    EXPECT_EQ(gainVersion, 0u);
}

// Types without a declaration of their own record version 0, once per archive.
TEST(CusConCereal, ValueTypesRecordVersionZeroOnce)
{
    Tebik::CusConGainValue gain;
    gain.gain = 1.5;
    std::ostringstream out;
    {
        cereal::JSONOutputArchive archive(out);
        archive(gain, gain);
    }
    EXPECT_EQ(out.str(), "{\n    \"value0\": {\n        \"cereal_class_version\": 0,\n        \"isMute\": false,\n"
                         "        \"gain\": 1.5\n    },\n    \"value1\": {\n        \"isMute\": false,\n"
                         "        \"gain\": 1.5\n    }\n}");
}

} // namespace
