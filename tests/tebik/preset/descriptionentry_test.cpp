#include "tebik/preset/tree/descriptionentry.h"

#include "tebik/preset/util/exception.h"

#include "testutil.h"

#include <functional>

using namespace Tebik;

namespace {

QByteArray entry(int tag, int length, char fill)
{
    QByteArray e(qMax(length, 2), fill);
    e[0] = char(tag);
    e[1] = char(length);
    return e;
}

// A blob laid out like a simulated amplifier's: name, status words, one more entry.
QByteArray amplifierBlob()
{
    return entry(4, 50, 'n') + entry(5, 66, 's') + entry(9, 10, 'x');
}

using Replace = void (*)(QByteArrayList &, const QByteArray &);

struct ReplaceCase
{
    const char *name;
    Replace replace;
    int tag;
    int size;
};

class DescriptionEntryReplace : public ::testing::TestWithParam<ReplaceCase>
{
};

} // namespace

// Each member of the family overwrites exactly its own entry, wherever it sits.
TEST_P(DescriptionEntryReplace, OverwritesOnlyItsEntry)
{
    const ReplaceCase c = GetParam();
    const QByteArray before = entry(2, 18, 'a') + entry(c.tag, c.size, 'o') + entry(7, 5, 'b');
    const QByteArray second = entry(c.tag, c.size, 'z');
    QByteArrayList blobs{before, second};
    const QByteArray fresh = entry(c.tag, c.size, 'N');

    c.replace(blobs, fresh);

    EXPECT_EQ(blobs.at(0), entry(2, 18, 'a') + fresh + entry(7, 5, 'b'));
    EXPECT_EQ(blobs.at(1), second) << "only the first component's blob is touched";
}

TEST_P(DescriptionEntryReplace, RefusesStoredEntryOfOtherLength)
{
    const ReplaceCase c = GetParam();
    QByteArrayList blobs{entry(c.tag, c.size - 1, 'o') + entry(9, 10, 'x')};
    const QByteArrayList before = blobs;
    try {
        c.replace(blobs, entry(c.tag, c.size, 'N'));
        FAIL() << "no exception";
    } catch (const ExtensionReplaceFailed &e) {
        EXPECT_STREQ(e.what(), "Failed to replace extension: size mismatch.");
    }
    EXPECT_EQ(blobs, before);
}

INSTANTIATE_TEST_SUITE_P(Family, DescriptionEntryReplace,
                         ::testing::Values(ReplaceCase{"Tag1", replaceTag1Entry, 1, 4},
                                           ReplaceCase{"Tag3", replaceTag3Entry, 3, 6},
                                           ReplaceCase{"Tag4", replaceTag4Entry, 4, 50},
                                           ReplaceCase{"Tag5", replaceTag5Entry, 5, 66},
                                           ReplaceCase{"Tag8", replaceTag8Entry, 8, 66},
                                           ReplaceCase{"Tag13", replaceTag13Entry, 13, 18}),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

struct FailureCase
{
    const char *name;
    QByteArrayList blobs;
    std::function<void(QByteArrayList &)> replace;
    const char *message;
};

class DescriptionEntryReplaceFailure : public ::testing::TestWithParam<FailureCase>
{
};

void replaceTag4(QByteArrayList &blobs)
{
    replaceTag4Entry(blobs, entry(4, 50, 'N'));
}

void replaceTag5(QByteArrayList &blobs)
{
    replaceTag5Entry(blobs, entry(5, 66, 'N'));
}

} // namespace

TEST_P(DescriptionEntryReplaceFailure, ThrowsAndLeavesBlobs)
{
    const FailureCase c = GetParam();
    QByteArrayList blobs = c.blobs;
    try {
        c.replace(blobs);
        FAIL() << "no exception";
    } catch (const ExtensionReplaceFailed &e) {
        EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(blobs, c.blobs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionEntryReplaceFailure,
    ::testing::Values(
        FailureCase{"Tag4Of48", {entry(4, 48, 'o') + entry(5, 66, 's')}, replaceTag4,
                    "Failed to replace extension: size mismatch."},
        FailureCase{"Tag4OfLengthZero", {entry(9, 10, 'x') + entry(4, 0, 'o') + "zz"}, replaceTag4,
                    "Failed to replace extension: size mismatch."},
        FailureCase{"LastEntryCutShort", {entry(4, 50, 'n') + entry(5, 66, 's').left(40)}, replaceTag5,
                    "Failed to replace extension: current value incomplete."},
        FailureCase{"NoTag5", {entry(4, 50, 'n') + entry(9, 10, 'x')}, replaceTag5,
                    "Failed to replace extension: not available."},
        FailureCase{"Tag5BehindZeroLength", {entry(4, 50, 'n') + entry(9, 0, 'x') + entry(5, 66, 's')}, replaceTag5,
                    "Failed to replace extension: not available."},
        FailureCase{"EmptyBlob", {QByteArray()}, replaceTag5, "Failed to replace extension: not available."},
        FailureCase{"TwoByteBlob", {QByteArray("\x05\x42", 2)}, replaceTag5,
                    "Failed to replace extension: not available."},
        FailureCase{"NoBlobAtAll", {}, replaceTag5, "Failed to replace extension: not available."},
        FailureCase{"TagOnlyInSecondBlob", {entry(4, 50, 'n'), entry(5, 66, 's')}, replaceTag5,
                    "Failed to replace extension: not available."},
        FailureCase{"NewEntryTooShort", {amplifierBlob()},
                    [](QByteArrayList &b) { replaceTag5Entry(b, entry(5, 66, 'N').left(65)); },
                    "Failed to replace extension: size mismatch."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DescriptionEntryReplace, StatusWordsChangeNothingAround)
{
    QByteArrayList blobs{amplifierBlob()};
    const QByteArray original = blobs.at(0);
    QByteArray status = entry(5, 66, '\0');
    status[2] = 2;
    status[65] = char(0xFF);

    replaceTag5Entry(blobs, status);

    const QByteArray &now = blobs.at(0);
    ASSERT_EQ(now.size(), original.size());
    for (int i = 0; i < now.size(); ++i) {
        if (i >= 50 && i < 116)
            EXPECT_EQ(now.at(i), status.at(i - 50)) << "byte " << i;
        else
            EXPECT_EQ(now.at(i), original.at(i)) << "byte " << i;
    }
}

TEST(DescriptionEntryReplace, FirstOfTwoEntriesWinsAndOwnHeadIsCopied)
{
    QByteArrayList blobs{entry(13, 18, 'a') + entry(13, 18, 'b')};
    QByteArray fresh = entry(13, 18, 'N');
    fresh[1] = 18;
    replaceTag13Entry(blobs, fresh);
    EXPECT_EQ(blobs.at(0), fresh + entry(13, 18, 'b'));
}

TEST(DescriptionEntryReplace, LongerNewEntryCopiesOnlyTheEntrySize)
{
    QByteArrayList blobs{entry(1, 4, 'a') + entry(3, 6, 'b')};
    replaceTag1Entry(blobs, entry(1, 4, 'N') + "tail");
    EXPECT_EQ(blobs.at(0), entry(1, 4, 'N') + entry(3, 6, 'b'));
}

TEST(DescriptionEntryReplace, SharedCopiesStayUntouched)
{
    QByteArrayList blobs{amplifierBlob()};
    const QByteArrayList copy = blobs;
    replaceTag4Entry(blobs, entry(4, 50, 'N'));
    EXPECT_EQ(copy.at(0), amplifierBlob());
    EXPECT_NE(blobs.at(0), copy.at(0));
}
