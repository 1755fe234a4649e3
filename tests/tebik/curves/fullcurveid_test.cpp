/*
 * Covers FullCurveId, a value made of a kind, a side and an index, and the free functions that
 * turn it into a file key or a display name. The text form uses all three parts, the file key
 * depends on kind and side, and the display name on the kind. Equality and hashing are checked
 * together because the id serves as a QSet key.
 */
#include "tebik/curves/fullcurveid.h"

#include <QSet>
#include <gtest/gtest.h>

using Tebil::FullCurveId;

TEST(FullCurveId, TextFormNamesKnownKindsAndSidesAndNumbersTheRest)
{
    struct Row
    {
        FullCurveId id;
        const char *text;
    };
    // Some kinds have an enumerator but no name in the text form: Crossover prints as 11 and
    // ExtraCurve as 8. A side that is neither Input nor Output prints as its number, and a
    // negative index is kept.
    const Row rows[] = {
        {{FullCurveId::Crossover, FullCurveId::Output, 0}, "FullCurveId(11, Output, 0)"},
        {{FullCurveId::Target, FullCurveId::Input, 3}, "FullCurveId(Target, Input, 3)"},
        {{FullCurveId::Iir, FullCurveId::Output, 2}, "FullCurveId(Iir, Output, 2)"},
        {{FullCurveId::NetFilterPlusAmp, 2, -1}, "FullCurveId(NetFilterPlusAmp, 2, -1)"},
        {{FullCurveId::ExtraCurve, FullCurveId::Input, 0}, "FullCurveId(8, Input, 0)"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.id.toString(), QString::fromLatin1(r.text));
}

TEST(FullCurveId, FileKeysFollowKindAndSide)
{
    // The index has no part in the key: 7 does not show up here.
    EXPECT_EQ(Tebil::curveFileKey({FullCurveId::Iir, FullCurveId::Input, 7}), "master_eq_by_input");
    EXPECT_EQ(Tebil::curveFileKey({FullCurveId::Iir, FullCurveId::Output, 0}), "iir_pre_fir_eq_by_output");
    EXPECT_EQ(Tebil::curveFileKey({FullCurveId::NetFilterPlusAmp, FullCurveId::Output, 3}),
              "total_filter+amp_by_output");
    // Side 2 is neither of the named sides and gets the output key.
    EXPECT_EQ(Tebil::curveFileKey({FullCurveId::Fir, 2, 0}), "fir_by_output");
    EXPECT_EQ(Tebil::curveFileKey({FullCurveId::Sum, FullCurveId::Input, 0}), "total_without_master_eq_by_input");
    // A kind without a key gives an empty result, not a fallback text.
    EXPECT_TRUE(Tebil::curveFileKey({FullCurveId::Target, FullCurveId::Input, 0}).isEmpty());
}

TEST(FullCurveId, DisplayNamesIgnoreTheSide)
{
    EXPECT_EQ(Tebil::curveDisplayName({FullCurveId::Iir, 0, 0}), "IIR + Ch. EQ");
    EXPECT_EQ(Tebil::curveDisplayName({FullCurveId::Iir, 1, 4}), "IIR + Ch. EQ");
    EXPECT_EQ(Tebil::curveDisplayName({FullCurveId::Sum, 0, 0}), "Total (w/o EQ)");
    EXPECT_TRUE(Tebil::curveDisplayName({FullCurveId::ExtraCurve, 0, 0}).isEmpty());
}

TEST(FullCurveId, ClassifiesTotalsAndTransferFunctions)
{
    QSet<int> transfer;
    QSet<int> totals;
    // Collecting the kinds into sets and comparing them whole catches a kind that is wrongly
    // included as well as one that is missing.
    for (int k = 0; k <= FullCurveId::Target; ++k) {
        const FullCurveId id{k, 1, 0};
        if (id.isTransferFunction())
            transfer.insert(k);
        if (id.isTotal())
            totals.insert(k);
    }
    EXPECT_EQ(transfer, (QSet<int>{FullCurveId::Iir, FullCurveId::Fir, FullCurveId::NetFilter,
                                   FullCurveId::NetFilterPlusAmp, FullCurveId::MasterEq, FullCurveId::RoomEq}));
    EXPECT_EQ(totals, (QSet<int>{FullCurveId::Net, FullCurveId::Sum}));
}

TEST(FullCurveId, EqualIdsHashAlikeAndEveryFieldCounts)
{
    const FullCurveId a{3, 1, 2};
    EXPECT_EQ(a, (FullCurveId{3, 1, 2}));
    EXPECT_EQ(qHash(a), qHash(FullCurveId{3, 1, 2}));
    // Each of the next three ids differs from a in exactly one field.
    EXPECT_NE(a, (FullCurveId{4, 1, 2}));
    EXPECT_NE(a, (FullCurveId{3, 0, 2}));
    EXPECT_NE(a, (FullCurveId{3, 1, 1}));
    // The repeated a is dropped, so three entries leave two.
    QSet<FullCurveId> ids{a, FullCurveId{3, 1, 1}, a};
    EXPECT_EQ(ids.size(), 2);
}
