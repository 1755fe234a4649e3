// The splay angles the automatic splay search tries, on a speaker library
// read from an archive the test writes.

#include "tebil/scenario/loudspeakers/componentplacements.h"
#include "tebil/scenario/loudspeakers/speakersystemdata.h"
#include "tebil/scenario/loudspeakers/splaysearch.h"

#include "speakersystemfixture.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <stdexcept>

using SpeakerSystemFixture::Library;
using Tebil::Dad::SpeakerSystemData;

namespace {

// Tests on one shared library, with helpers that build systems and unpack options. An option is a
// 64-bit number that carries one choice index per byte, so the tests compare its bytes instead of
// raw numbers.
class Splay : public ::testing::Test
{
protected:
    // Built on the first call and then shared by the tests of this suite. It is const because a
    // change would leak into later tests; a test that needs other data builds its own Library with
    // an edit function.
    static const Library &lib()
    {
        static const Library library;
        return library;
    }

    //! Frame, box, fixed box, box: joints allow 5, 1 and 5 angles.
    static SpeakerSystemData fiveOneFive()
    {
        return lib().system("line", {{"fly", 0}, {"box", 1}, {"fixed", 3.5}, {"box", 2}});
    }

    // Gives count + 1 components. The first box has 5 angles at the frame and each further box 4
    // at the box above it, so boxes(9) spans 5 x 4^8 combinations.
    static QList<QPair<QString, double>> boxes(int count)
    {
        QList<QPair<QString, double>> components{{"fly", 0}};
        for (int i = 0; i < count; ++i)
            components.append({"box", 0});
        return components;
    }

    //! Bytes 0 to 7 of an option, byte 0 the least significant.
    static std::vector<int> bytes(quint64 option)
    {
        // A byte of 0xFF marks a position that no dimension uses. For example, 0xFFFFFFFFFF030001
        // gives 1, 0, 3 and then five times 255.
        std::vector<int> result;
        for (int i = 0; i < 8; ++i)
            result.push_back(static_cast<int>((option >> (8 * i)) & 0xFF));
        return result;
    }

    static std::vector<size_t> sizes(const Tebil::Dad::SplayCandidates &candidates)
    {
        std::vector<size_t> result;
        for (const auto &list : candidates.candidates)
            result.push_back(list.size());
        return result;
    }
};

} // namespace

TEST_F(Splay, TopAngleCandidatesAndJointsSpanTheOptions)
{
    SpeakerSystemData data = fiveOneFive();
    data.setTopAngleCandidates({-2.0, 3.0});
    Tebil::Dad::SplayCandidates candidates = Tebil::Dad::splayCandidates(data);
    EXPECT_EQ(sizes(candidates), (std::vector<size_t>{2, 5, 1, 5}));
    EXPECT_EQ(candidates.candidates[2], std::vector<double>{3.5}) << "the fixed joint keeps the current angle";
    EXPECT_FALSE(candidates.balanceTop);

    const std::vector<quint64> options = data.splayOptions();
    // 2 top angles x 5 x 1 x 5 joint angles.
    ASSERT_EQ(options.size(), 50u);
    for (size_t k = 0; k < options.size(); ++k) {
        // The last joint runs fastest and the top angle slowest. For k = 38 this gives top 1,
        // first 2 and third 3, hence the angles 3.0, 2, 3.5 and 3. The fixed joint has a single
        // angle and takes up no byte, so the third joint's index sits in byte 2.
        const int top = static_cast<int>(k / 25);
        const int first = static_cast<int>(k / 5 % 5);
        const int third = static_cast<int>(k % 5);
        ASSERT_EQ(bytes(options[k]), (std::vector<int>{top, first, third, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})) << k;
        EXPECT_EQ(candidates.optionAngles(options[k]),
                  (std::vector<double>{top == 0 ? -2.0 : 3.0, double(first), 3.5, double(third)}))
            << k;
    }

    // One candidate, or none, is no dimension: the top angle stays.
    data.setTopAngleCandidates({4.0});
    EXPECT_EQ(data.splayOptions().size(), 25u);
    EXPECT_EQ(Tebil::Dad::splayCandidates(data).candidates[0], std::vector<double>{4.0});
    data.setTopAngleCandidates({});
    // With the candidates gone, the list holds the frame's own angle of this system, 0.
    EXPECT_EQ(Tebil::Dad::splayCandidates(data).candidates[0], std::vector<double>{0.0});
}

TEST_F(Splay, BalancedTopComesFromThePinPoint)
{
    SpeakerSystemData data = fiveOneFive();
    data.setBalanceTop(true);
    data.setTopAngleCandidates({-2.0, 3.0});
    Tebil::Dad::SplayCandidates candidates = Tebil::Dad::splayCandidates(data);
    // The top angle has no list here, so the lists start at the first joint, one place earlier
    // than without balancing.
    EXPECT_EQ(sizes(candidates), (std::vector<size_t>{5, 1, 5}));
    EXPECT_TRUE(candidates.balanceTop);

    const std::vector<quint64> options = data.splayOptions();
    ASSERT_EQ(options.size(), 50u) << "two pin points, whatever the top-angle candidates";
    for (quint64 option : {options[0], options[7], options[31], options[49]}) {
        // Byte 0 now holds the index of the pin point; the joints keep bytes 1 and 2.
        const std::vector<int> b = bytes(option);
        const std::vector<double> angles = candidates.optionAngles(option);
        ASSERT_EQ(angles.size(), 4u);
        EXPECT_EQ(angles[1], double(b[1]));
        EXPECT_EQ(angles[2], 3.5);
        EXPECT_EQ(angles[3], double(b[2]));
        // Applied, the system hangs balanced from that pin point: no further correction.
        SpeakerSystemData tried = data;
        // The balance depends on the joint angles too, so all angles are set before the chain is
        // computed. They go into a copy, which keeps data unchanged for the next option.
        tried.setComponentValues(angles);
        EXPECT_NEAR(Tebil::Dad::arrayChain(tried, true).balancedTopAngle(b[0]), angles[0], 1e-4);
    }
    // Option 25 opens the second half of the 50, with the same joint angles as option 0 but the
    // other pin point.
    EXPECT_NE(candidates.optionAngles(options[0])[0], candidates.optionAngles(options[25])[0])
        << "the pin point matters";

    // A frame without pin points leaves no option at all.
    const Library bare([](QJsonObject &d) {
        // toArray() and toObject() return copies, so each changed level has to be written back
        // into the one above it, or the edit is lost.
        QJsonArray frames = d["frames"].toArray();
        QJsonObject fly = frames[0].toObject();
        fly["pin_points"] = QJsonArray();
        frames[0] = fly;
        d["frames"] = frames;
    });
    SpeakerSystemData pinless = bare.system("line", {{"fly", 0}, {"box", 1}});
    pinless.setBalanceTop(true);
    // No pin points means zero choices for that dimension, and the whole product becomes zero.
    // This differs from a system without dimensions, which still has one option.
    EXPECT_TRUE(pinless.splayOptions().empty());
}

TEST_F(Splay, ShortSystemsAndFixedJoints)
{
    SpeakerSystemData single = lib().system("line", {{"fly", 0}});
    EXPECT_TRUE(Tebil::Dad::splayCandidates(single).candidates.empty());
    EXPECT_EQ(single.splayOptions(), std::vector<quint64>{~quint64(0)}) << "one option, no byte used";
    single.setTopAngleCandidates({1, 2, 3});
    // The top angle is a dimension of its own, even where there is no joint to splay.
    EXPECT_EQ(single.splayOptions().size(), 3u);

    const SpeakerSystemData fixed = lib().system("line", {{"fly", 0}, {"box", 1}, {"fixed", 3.5}});
    EXPECT_EQ(fixed.splayOptions().size(), 5u);
}

TEST_F(Splay, SnapAngleTakesTheNearestAllowedAngle)
{
    // The box follows itself at 6, 0, 4 and 2 degrees.
    const SpeakerSystemData data = lib().system("line", {{"fly", 0}, {"box", 1}, {"box", 5}, {"sub", 0}, {"box", 7.5}});
    // Angles beyond the range go to its nearest end: 9 to 6, -1 to 0. A tie goes to the smaller
    // angle: 3 lies midway between 2 and 4 and gives 2, 5 gives 4. The allowed angles are listed
    // unsorted, so the result must not depend on their order.
    const struct
    {
        double angle;
        int component;
        double snapped;
    } cases[] = {
        {3.4, 2, 4.0}, {3.0, 2, 2.0}, {9.0, 2, 6.0}, {-1.0, 2, 0.0}, {5.0, 2, 4.0}, {2.6, 1, 3.0},
        {3.3, 0, 3.3},  // the top angle is free
        {1.0, 4, 7.5},  // a sub carries nothing: the current angle stays
    };
    // Exact comparison works because the result is picked from a list or passed through, not
    // calculated.
    for (const auto &c : cases)
        EXPECT_EQ(data.snapAngle(c.angle, c.component), c.snapped) << c.angle << " at " << c.component;
}

TEST_F(Splay, MoreThanEightDimensionsCannotBePacked)
{
    const SpeakerSystemData nine = lib().system("line", boxes(9));
    const std::vector<quint64> options = nine.splayOptions();
    ASSERT_EQ(options.size(), 5u * 65536u) << "5 x 4^8";
    // Options 0 and 1 differ in the ninth joint alone. Its index is dropped, so both come out as
    // the same number.
    EXPECT_EQ(bytes(options[1]), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0})) << "the ninth dimension has no byte";
    EXPECT_EQ(options[0], options[1]);
    Tebil::Dad::SplayCandidates candidates = Tebil::Dad::splayCandidates(nine);
    // Unpacking needs a ninth index that the option does not have, so it throws instead of
    // returning a wrong angle.
    EXPECT_THROW(candidates.optionAngles(options[0]), std::out_of_range);
}

TEST_F(Splay, SearchSpacesTooLargeToHoldAreRefused)
{
    // 5 x 4^31 combinations: more than any vector can hold.
    EXPECT_THROW(lib().system("line", boxes(32)).splayOptions(), std::length_error);

    // A joint of 256 angles cannot be written into one byte.
    const Library wide([](QJsonObject &d) {
        QJsonArray components = d["speaker_components"].toArray();
        QJsonObject box = components[0].toObject();
        QJsonArray angles;
        // The indices run from 0 to 255, and 255 is 0xFF, the value that marks an unused byte.
        for (int i = 0; i < 256; ++i)
            angles.append(i * 0.1);
        box["connections"] = QJsonArray{QJsonObject{{"to", "~.box"}, {"allowed_angles", angles}}};
        components[0] = box;
        d["speaker_components"] = components;
    });
    // The message is checked as well as the type, hence no EXPECT_THROW. The 5 in it is the joint
    // between frame and first box, which the edit leaves alone. At 1280 combinations, the byte is
    // the limit here and not the memory.
    try {
        wide.system("line", {{"fly", 0}, {"box", 0}, {"box", 0}}).splayOptions();
        ADD_FAILURE() << "no exception";
    } catch (const std::length_error &e) {
        EXPECT_STREQ(e.what(), "The splay search space of 5 x 256 combinations is too large");
    }
}
