/*
 * Writes small types through cereal archives and checks that the class versions registered for
 * them are stored and handed back. The JSON test looks for the version in the text, while the
 * binary test makes a round trip and reads the version each serialize() received.
 */
#include "tebik/preset/util/classversions.h"

#include "testutil.h"

#include <cereal/archives/json.hpp>
#include <cereal/archives/portable_binary.hpp>
#include <cereal/cereal.hpp>

#include <sstream>

// Stand-ins with the registration the stored types use.
namespace ConstantsTest {

struct CusConDefinition
{
    int value = 7;
    template <class Archive>
    void serialize(Archive &ar, const std::uint32_t)
    {
        ar(CEREAL_NVP(value));
    }
};

struct OptimizerParams
{
    // Starts at 0 and is overwritten by whatever version the archive passes in. The type stores no
    // data of its own, so the version is all that a load can bring back.
    std::uint32_t seenVersion = 0;
    template <class Archive>
    void serialize(Archive &, const std::uint32_t version)
    {
        seenVersion = version;
    }
};

struct BeamBlob
{
    std::uint32_t seenVersion = 0;
    OptimizerParams params;
    template <class Archive>
    void serialize(Archive &ar, const std::uint32_t version)
    {
        seenVersion = version;
        ar(params);
    }
};

} // namespace ConstantsTest

// The macro specialises a cereal template, so it has to stand at global scope and before the first
// use of these types in an archive.
CEREAL_CLASS_VERSION(ConstantsTest::CusConDefinition, Tebik::cusConDefinitionClassVersion)
CEREAL_CLASS_VERSION(ConstantsTest::BeamBlob, Tebik::beamBlobClassVersion)
CEREAL_CLASS_VERSION(ConstantsTest::OptimizerParams, Tebik::optimizerParamsClassVersion)

namespace {

TEST(ConstantsClassVersions, JsonArchiveRecordsVersion)
{
    std::ostringstream out;
    {
        // The archive writes the closing brackets in its destructor, so the text is complete only
        // after this block.
        cereal::JSONOutputArchive archive(out);
        archive(cereal::make_nvp("CusConDefinition", ConstantsTest::CusConDefinition()));
    }
    const std::string json = out.str();
    const auto object = json.find("\"CusConDefinition\"");
    ASSERT_NE(object, std::string::npos);
    EXPECT_NE(json.find("\"cereal_class_version\": 1", object), std::string::npos) << json;
}

TEST(ConstantsClassVersions, BinaryArchiveRecordsNestedVersions)
{
    std::stringstream buffer;
    {
        cereal::PortableBinaryOutputArchive archive(buffer);
        archive(ConstantsTest::BeamBlob());
    }
    ConstantsTest::BeamBlob loaded;
    {
        cereal::PortableBinaryInputArchive archive(buffer);
        archive(loaded);
    }
    // The outer and the nested type have different versions, 3 and 4, so a mix-up between them
    // would show.
    EXPECT_EQ(loaded.seenVersion, 3u);
    EXPECT_EQ(loaded.params.seenVersion, 4u);
}

} // namespace
