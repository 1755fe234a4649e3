#include "tebik/preset/tree/tiaddr.h"

#include "tebik/preset/util/exception.h"

#include "testutil.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QVariant>

using namespace Tebik;

namespace Tebik {
inline void PrintTo(const TIAddr &a, std::ostream *os) { *os << a.toString().toStdString(); }
} // namespace Tebik

namespace {

TIAddr addr(const char *text) { return TIAddr::fromString(QString::fromLatin1(text)); }

//! Runs f and returns the message of the TreeItemAddressError it throws.
template<typename F>
QString addressErrorOf(F f)
{
    try {
        f();
    } catch (const TreeItemAddressError &e) {
        return e.message();
    }
    return QStringLiteral("<no exception>");
}

} // namespace

TEST(TIAddrBuild, PiecesSetTagsAndIndices)
{
    const TIAddr a{QStringLiteral("device"), QStringLiteral("input"), 2, QStringLiteral("gain")};
    EXPECT_EQ(a.toString(), QStringLiteral("/device[0]/input[2]/gain[0]"));

    const TIAddr b{a.parent(), QStringLiteral("delay"), 7};
    EXPECT_EQ(b.toString(), QStringLiteral("/device[0]/input[2]/delay[7]"));
    EXPECT_EQ(deviceInputAddr(2), a.parent());
    EXPECT_EQ(contextAddr().toString(), QStringLiteral("/context[0]"));
}

TEST(TIAddrText, EmptyAddressIsRootAndFalse)
{
    const TIAddr root;
    EXPECT_TRUE(root.toString().isEmpty());
    EXPECT_FALSE(root);
    EXPECT_TRUE(addr("/device"));
}

struct RoundTripCase
{
    const char *input;
    const char *written;
};

class TIAddrRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(TIAddrRoundTrip, WritesIndexAlways)
{
    const TIAddr a = addr(GetParam().input);
    EXPECT_EQ(a.toString(), QString::fromLatin1(GetParam().written));
    EXPECT_EQ(TIAddr::fromString(a.toString()), a);
}

INSTANTIATE_TEST_SUITE_P(
    TIAddr, TIAddrRoundTrip,
    ::testing::Values(RoundTripCase{"/device/input[2]/gain", "/device[0]/input[2]/gain[0]"},
                      RoundTripCase{"/device[0]/input[2]/gain[0]", "/device[0]/input[2]/gain[0]"},
                      RoundTripCase{"/a[99999999999]", "/a[0]"},
                      RoundTripCase{"/a[007]", "/a[7]"},
                      RoundTripCase{"/x_y-z9/speaker-preset-ref[12]", "/x_y-z9[0]/speaker-preset-ref[12]"},
                      RoundTripCase{"/a[2147483647]", "/a[2147483647]"},
                      RoundTripCase{"/matrix[3]/x[4]", "/matrix[3]/x[4]"}));

struct ErrorCase
{
    const char *input;
    const char *message;
};

class TIAddrParseErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(TIAddrParseErrors, ThrowWithExactReason)
{
    const QString input = QString::fromUtf8(GetParam().input);
    EXPECT_EQ(addressErrorOf([&] { TIAddr::fromString(input); }), QString::fromUtf8(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    TIAddr, TIAddrParseErrors,
    ::testing::Values(ErrorCase{"device[0]", "Address \"device[0]\" invalid: must begin with '/'"},
                      ErrorCase{"", "Address \"\" invalid: must begin with '/'"},
                      ErrorCase{" /device", "Address \" /device\" invalid: must begin with '/'"},
                      ErrorCase{"/device/in put", "Address \"device/in put\" invalid: TIA parse error"},
                      ErrorCase{"/", "Address \"\" invalid: TIA parse error"},
                      ErrorCase{"/device/", "Address \"device/\" invalid: TIA parse error"},
                      ErrorCase{"/device//gain", "Address \"device//gain\" invalid: TIA parse error"},
                      ErrorCase{"/a[*]", "Address \"a[*]\" invalid: TIA parse error"},
                      ErrorCase{"/a[-1]", "Address \"a[-1]\" invalid: TIA parse error"},
                      ErrorCase{"/a[1", "Address \"a[1\" invalid: TIA parse error"},
                      ErrorCase{"/device\n", "Address \"device\n\" invalid: TIA parse error"},
                      ErrorCase{"/g\xc3\xa4in", "Address \"g\xc3\xa4in\" invalid: TIA parse error"},
                      ErrorCase{"/a[\xd9\xa3]", "Address \"a[\xd9\xa3]\" invalid: TIA parse error"}));

TEST(TIAddrDerive, CopiesLeaveOriginalUnchanged)
{
    const TIAddr a = addr("/device/output[3]/gain");
    EXPECT_EQ(a.child(QStringLiteral("x"), 4).toString(), QStringLiteral("/device[0]/output[3]/gain[0]/x[4]"));
    EXPECT_EQ(a.parent().toString(), QStringLiteral("/device[0]/output[3]"));
    EXPECT_EQ((a.parent() + addr("/eq[2]/q")).toString(), QStringLiteral("/device[0]/output[3]/eq[2]/q[0]"));
    EXPECT_EQ(a.withoutFirst(1).toString(), QStringLiteral("/output[3]/gain[0]"));
    EXPECT_TRUE(a.withoutFirst(3).isEmpty());
    EXPECT_EQ(a.withLastIndex(5).toString(), QStringLiteral("/device[0]/output[3]/gain[5]"));
    EXPECT_EQ(a.withTagIndex(QStringLiteral("output"), 9).toString(), QStringLiteral("/device[0]/output[9]/gain[0]"));
    EXPECT_EQ(a.toString(), QStringLiteral("/device[0]/output[3]/gain[0]"));
}

TEST(TIAddrDerive, WithTagIndexChangesFirstOccurrenceOnly)
{
    const TIAddr a = addr("/a[1]/b[2]/a[3]");
    EXPECT_EQ(a.withTagIndex(QStringLiteral("a"), 7).toString(), QStringLiteral("/a[7]/b[2]/a[3]"));
    EXPECT_EQ(a.tagIndex(QStringLiteral("a")), 1);
    EXPECT_EQ(a.tagIndex(QStringLiteral("c")), -1);
    EXPECT_TRUE(a.containsTag(QStringLiteral("b")));
    EXPECT_FALSE(a.containsTag(QStringLiteral("B")));
}

TEST(TIAddrQuery, ContainsTagIndependentOfIndex)
{
    TIAddr a;
    a.append(TIAddr::Element{QStringLiteral("x"), -1});
    EXPECT_TRUE(a.containsTag(QStringLiteral("x")));
    EXPECT_EQ(a.tagIndex(QStringLiteral("x")), -1);
}

TEST(TIAddrQuery, StartsWith)
{
    const TIAddr a = addr("/device[0]/input[2]");
    EXPECT_TRUE(a.startsWith(addr("/device[0]")));
    EXPECT_TRUE(a.startsWith(a));
    EXPECT_TRUE(a.startsWith(TIAddr()));
    EXPECT_FALSE(a.startsWith(addr("/device[1]")));
    EXPECT_FALSE(a.startsWith(addr("/device/input[2]/gain")));
}

TEST(TIAddrCompare, EqualityIsCaseSensitiveAndCountsElements)
{
    EXPECT_EQ(addr("/a/b"), addr("/a[0]/b[0]"));
    EXPECT_NE(addr("/a/b"), addr("/a/B"));
    EXPECT_NE(addr("/a/b"), addr("/a/b[1]"));
    EXPECT_NE(addr("/a"), addr("/a/b"));
}

TEST(TIAddrCompare, Ordering)
{
    const std::vector<std::pair<const char *, const char *>> lessPairs{
        {"/a[0]/b[1]", "/a[0]/b[2]"}, {"/a[0]/b[1]", "/a[0]/c[0]"}, {"/a[0]", "/a[0]/b[0]"},
        {"/a[5]", "/b[0]"},           {"/B", "/a"},                 {"/a[2]/z", "/a[10]/a"},
    };
    for (const auto &[lo, hi] : lessPairs) {
        SCOPED_TRACE(std::string(lo) + " < " + hi);
        EXPECT_TRUE(addr(lo) < addr(hi));
        EXPECT_FALSE(addr(hi) < addr(lo));
    }
    EXPECT_FALSE(addr("/a/b") < addr("/a/b"));
    EXPECT_TRUE(TIAddr() < addr("/a"));

    QMap<TIAddr, int> sorted;
    sorted.insert(addr("/device/output[1]"), 3);
    sorted.insert(addr("/device"), 1);
    sorted.insert(addr("/device/input[9]"), 2);
    EXPECT_EQ(sorted.values(), (QList<int>{1, 2, 3}));
}

TEST(TIAddrHash, EqualAddressesAreOneKey)
{
    QSet<TIAddr> set;
    set.insert(addr("/device/input[2]/gain"));
    set.insert(addr("/device[0]/input[2]/gain[0]"));
    set.insert(addr("/device/input[2]/gain[1]"));
    set.insert(addr("/device/input[2]"));
    set.insert(TIAddr());
    EXPECT_EQ(set.size(), 4);
    EXPECT_TRUE(set.contains(deviceInputAddr(2)));
    EXPECT_EQ(qHash(addr("/a/b[3]"), 17), qHash(TIAddr{QStringLiteral("a"), QStringLiteral("b"), 3}, 17));
}

TEST(TIAddrMetaType, StoredAndComparedInVariant)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const int id = QMetaType::fromName("Tebik::TIAddr").id();
#else
    const int id = QMetaType::type("Tebik::TIAddr");
#endif
    EXPECT_EQ(id, qMetaTypeId<TIAddr>());
    const QVariant v = QVariant::fromValue(addr("/device/input[1]"));
    EXPECT_EQ(v.userType(), qMetaTypeId<TIAddr>());
    EXPECT_EQ(v.value<TIAddr>(), addr("/device/input[1]"));
    EXPECT_TRUE(v == QVariant::fromValue(addr("/device[0]/input[1]")));
    EXPECT_FALSE(v == QVariant::fromValue(addr("/device/input[2]")));
}

TEST(TIBAListBuild, PiecesWithWildcard)
{
    const TIBAList l{QStringLiteral("device"), QStringLiteral("output"), TIBA::Wildcard{}, QStringLiteral("gain")};
    ASSERT_EQ(l.size(), 1);
    ASSERT_EQ(l.first().size(), 3);
    EXPECT_EQ(l.first().at(1).index, -1);
    EXPECT_TRUE(l.matches(addr("/device/output[5]/gain")));
    EXPECT_FALSE(l.matches(addr("/device/output[5]/gain[1]")));

    const TIBAList fromAddr{deviceInputAddr(0), QStringLiteral("eq"), TIBA::Wildcard{}};
    EXPECT_EQ(fromAddr, TIBAList::fromString(QStringLiteral("/device/input[0]/eq[*]")));

    const TIBAList withIndex{QStringLiteral("a"), TIBA::Wildcard{}, QStringLiteral("b"), 3};
    EXPECT_EQ(withIndex, TIBAList::fromString(QStringLiteral("/a[*]/b[3]")));
}

TEST(TIBAListBuild, AppendAndConcatenateKeepOrder)
{
    TIBAList l = TIBAList::fromString(QStringLiteral("/a"));
    l.append(TIBA(addr("/b"))).append(TIBA(addr("/c")));
    l += TIBAList::fromString(QStringLiteral("/d, /e"));
    ASSERT_EQ(l.size(), 5);
    const char *expected[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(l.at(i).first().tag, QString::fromLatin1(expected[i]));
}

TEST(TIBAListText, ParsesTrimmedPatterns)
{
    const TIBAList l = TIBAList::fromString(QStringLiteral("  /a[*]/b ,\t/c[3]  "));
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l.at(0).at(0).tag, QStringLiteral("a"));
    EXPECT_EQ(l.at(0).at(0).index, -1);
    EXPECT_EQ(l.at(0).at(1).index, 0);
    EXPECT_EQ(l.at(1).at(0).index, 3);
    EXPECT_EQ(TIBAList::fromString(QStringLiteral("/a[99999999999]")).first().first().index, 0);
}

class TIBAListParseErrors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(TIBAListParseErrors, ThrowWithExactReason)
{
    const QString input = QString::fromUtf8(GetParam().input);
    EXPECT_EQ(addressErrorOf([&] { TIBAList::fromString(input); }), QString::fromUtf8(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    TIBAList, TIBAListParseErrors,
    ::testing::Values(ErrorCase{"/a,,/b", "Address \"/a,,/b\" invalid: must start with a '/'"},
                      ErrorCase{"", "Address \"\" invalid: must start with a '/'"},
                      ErrorCase{"/a,", "Address \"/a,\" invalid: must start with a '/'"},
                      ErrorCase{"/a, b", "Address \"/a, b\" invalid: must start with a '/'"},
                      ErrorCase{"/a, /b[x]/c", "Address \"b[x]/c\" invalid: TIBA parse error"},
                      ErrorCase{"/a[-1]", "Address \"a[-1]\" invalid: TIBA parse error"},
                      ErrorCase{"/a//b", "Address \"a//b\" invalid: TIBA parse error"},
                      ErrorCase{"/", "Address \"\" invalid: TIBA parse error"}));

TEST(TIBAListMatch, ExactAndPrefix)
{
    const TIBAList l = TIBAList::fromString(QStringLiteral("/a[*]/b[2]"));
    EXPECT_TRUE(l.matches(addr("/a[7]/b[2]")));
    EXPECT_FALSE(l.matches(addr("/a[7]/b[3]")));
    EXPECT_FALSE(l.matches(addr("/a[7]")));
    EXPECT_FALSE(l.matches(addr("/a[7]/b[2]/c")));
    EXPECT_FALSE(l.matches(addr("/A[7]/b[2]")));
    EXPECT_TRUE(l.matchesPrefix(addr("/a[7]")));
    EXPECT_TRUE(l.matchesPrefix(addr("/a[7]/b[2]")));
    EXPECT_TRUE(l.matchesPrefix(TIAddr()));
    EXPECT_FALSE(l.matchesPrefix(addr("/a[7]/b[3]")));
    EXPECT_FALSE(l.matchesPrefix(addr("/a[7]/b[2]/c")));
}

TEST(TIBAListMatch, EmptyListAndEmptyPattern)
{
    EXPECT_FALSE(TIBAList().matches(TIAddr()));
    EXPECT_FALSE(TIBAList().matchesPrefix(TIAddr()));
    TIBAList withEmpty;
    withEmpty.append(TIBA());
    EXPECT_TRUE(withEmpty.matches(TIAddr()));
    EXPECT_FALSE(withEmpty.matches(addr("/a")));
}

TEST(TIBAListMatch, AnyPatternOfTheList)
{
    const TIBAList l = TIBAList::fromString(QStringLiteral("/device/input[*]/gain, /device/output[1]/mute"));
    EXPECT_TRUE(l.matches(addr("/device/input[4]/gain")));
    EXPECT_TRUE(l.matches(addr("/device/output[1]/mute")));
    EXPECT_FALSE(l.matches(addr("/device/output[2]/mute")));
    EXPECT_FALSE(l.matches(addr("/device[1]/input[4]/gain")));
}
