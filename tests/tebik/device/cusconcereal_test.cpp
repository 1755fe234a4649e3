#include "tebik/device/cuscon/cusconcereal.h"

#include "testutil.h"

#include <cereal/archives/json.hpp>

#include <sstream>

namespace {

// What cereal records for a definition; the archive side of the declaration
// is covered with stand-in types beside the version constants.
TEST(CusConCereal, DefinitionCarriesClassVersionOne)
{
    EXPECT_EQ(cereal::detail::Version<Tebik::CusConDefinition>::version, 1u);
    EXPECT_EQ(cereal::detail::Version<Tebik::CusConGainValue>::version, 0u);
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
