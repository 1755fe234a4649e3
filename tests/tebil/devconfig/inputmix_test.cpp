/*
 * Checks the conversion between an input type and the set of ticked columns in the input mix
 * table, and the rules for ticking and clicking its cells. A row is a QSet of column numbers that
 * setInputMixCell changes in place; inputTypeForColumns turns it back into a type after each
 * click. Fallback ticks are only derived for display and are not part of that set.
 */
#include "tebil/devconfig/inputmix.h"

#include "logcapture.h"

#include "tebik/preset/util/exception.h"

#include <gtest/gtest.h>

namespace {

using Tebil::columnsForInputType;
using Tebil::inputTypeForColumns;

// The values are the column numbers the functions work with, four per group, so A1 is 0, D1 is 4
// and N4 is 11. The order must not change: the fallback of a column is the one at the same place
// in another group.
enum Column { A1, A2, A3, A4, D1, D2, D3, D4, N1, N2, N3, N4 };

struct TypeCase
{
    E::Inputtype type;
    QSet<int> columns;
};

} // namespace

TEST(InputMix, EveryOfferedInputTypeMapsToItsColumnsAndBack)
{
    // Each pair is checked in both directions, so a type and its columns must determine each
    // other. The empty set belongs to Off.
    const QList<TypeCase> cases{
        {E::Analog1, {A1}},          {E::Analog2, {A2}},          {E::AnalogSum, {A1, A2}},
        {E::Analog3, {A3}},          {E::Analog4, {A4}},          {E::AnalogSum34, {A3, A4}},
        {E::Aes1, {D1}},             {E::Aes2, {D2}},             {E::AesSum, {D1, D2}},
        {E::Aes3, {D3}},             {E::Aes4, {D4}},             {E::AesSum34, {D3, D4}},
        {E::Dante1, {N1}},           {E::Dante2, {N2}},           {E::Dante3, {N3}},
        {E::Dante4, {N4}},           {E::DanteSum12, {N1, N2}},   {E::DanteSum34, {N3, N4}},
        {E::Off, {}},
    };
    for (const TypeCase &c : cases) {
        SCOPED_TRACE(Tebik::inputtypeName(c.type).toStdString());
        EXPECT_EQ(columnsForInputType(c.type), c.columns);
        EXPECT_EQ(inputTypeForColumns(c.columns), c.type);
    }
    // Any other set of two or more columns is taken as the last sum.
    EXPECT_EQ(inputTypeForColumns({A1, D1}), E::DanteSum34);
}

TEST(InputMix, UnofferedTypesTickNothingWithAWarningAndOutOfRangeThrows)
{
    // 26 and 39 are legal values without columns: they give an empty set and a warning. Just
    // above, 40 is out of range and throws.
    for (int type : {int(E::User1), int(E::AnalogDrc), int(E::UserSum34), 26, 39}) {
        ZuvTest::LogCapture log;
        EXPECT_TRUE(columnsForInputType(type).isEmpty()) << type;
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Unsupported inputtype"))) << type;
        EXPECT_TRUE(log.contains(QtWarningMsg, "E::Inputtype(" + Tebik::inputtypeName(type) + ")")) << type;
    }
    {
        // The loop above builds its expected name with inputtypeName(), so it cannot notice a
        // wrong name; this check spells the name out.
        ZuvTest::LogCapture log;
        columnsForInputType(E::User1);
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("E::Inputtype(User1)")));
    }
    for (int type : {-1, 40, 255}) {
        try {
            columnsForInputType(type);
            // Reached only if the call did not throw.
            ADD_FAILURE() << type << " was accepted";
        } catch (const Tebik::TreeItemDataOutOfRange &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Illegal value %1 on item of tag inputtype").arg(type));
        }
    }
}

TEST(InputMix, FallbacksTickTheInputsThatFallBack)
{
    struct Case
    {
        QSet<int> selection;
        bool toAnalog;
        bool toAes;
        QSet<int> ticked;
    };
    // Fallbacks run from network to AES and from AES to analog. N1 with only the analog fallback
    // therefore stays alone; with both it ticks D1 and, through it, A1. Sums fall back as a pair,
    // D3 and D4 to A3 and A4, while analog and empty selections add nothing.
    const QList<Case> cases{
        {{D1}, false, false, {D1}},
        {{D1}, true, false, {D1, A1}},
        {{N1}, true, false, {N1}},
        {{N1}, false, true, {N1, D1}},
        {{N1}, true, true, {N1, D1, A1}},
        {{D3, D4}, true, true, {D3, D4, A3, A4}},
        {{A2}, true, true, {A2}},
        {{}, true, true, {}},
    };
    for (const Case &c : cases) {
        QSet<int> ticked;
        for (int column = 0; column < Tebil::inputMixColumnCount; ++column) {
            if (Tebil::isInputMixCellTicked(c.selection, column, c.toAnalog, c.toAes))
                ticked.insert(column);
        }
        EXPECT_EQ(ticked, c.ticked) << c.toAnalog << c.toAes;
    }
}

TEST(InputMix, OnlyTheSelectionsPairIsClickableAndUntickingFreesTheRow)
{
    auto enabledColumns = [](const QSet<int> &selection, bool network) {
        QSet<int> enabled;
        for (int column = 0; column < Tebil::inputMixColumnCount; ++column) {
            if (Tebil::isInputMixCellEnabled(selection, column, network))
                enabled.insert(column);
        }
        return enabled;
    };
    const QSet<int> all{A1, A2, A3, A4, D1, D2, D3, D4, N1, N2, N3, N4};
    const QSet<int> noNetwork{A1, A2, A3, A4, D1, D2, D3, D4};

    QSet<int> row = columnsForInputType(E::AnalogSum);
    EXPECT_EQ(enabledColumns(row, true), QSet<int>({A1, A2}));
    // A fallback tick on A1 for Aes1 lies in another pair.
    EXPECT_EQ(enabledColumns(columnsForInputType(E::Aes1), true), QSet<int>({D1, D2}));

    // Unticking one half of the sum leaves the other, and the row stays bound to its pair. Only
    // the empty row, which is Off, opens all columns again.
    Tebil::setInputMixCell(row, A1, false, true);
    EXPECT_EQ(inputTypeForColumns(row), E::Analog2);
    EXPECT_EQ(enabledColumns(row, true), QSet<int>({A1, A2}));
    Tebil::setInputMixCell(row, A2, false, true);
    EXPECT_EQ(inputTypeForColumns(row), E::Off);
    EXPECT_EQ(enabledColumns(row, true), all);

    Tebil::setInputMixCell(row, N3, true, true);
    Tebil::setInputMixCell(row, N4, true, true);
    EXPECT_EQ(inputTypeForColumns(row), E::DanteSum34);

    // Without network inputs a row on a network input moves anywhere with one click.
    EXPECT_EQ(enabledColumns({}, false), noNetwork);
    // N3 stays visible as ticked although it cannot be clicked while the network inputs are
    // missing.
    row = columnsForInputType(E::Dante3);
    EXPECT_TRUE(Tebil::isInputMixCellTicked(row, N3, false, false));
    EXPECT_EQ(enabledColumns(row, false), noNetwork);
    // This click has to replace N3 instead of adding to it: the set {N3, A2} would be read as
    // DanteSum34.
    Tebil::setInputMixCell(row, A2, true, false);
    EXPECT_EQ(inputTypeForColumns(row), E::Analog2);
    EXPECT_EQ(enabledColumns(row, false), QSet<int>({A1, A2}));
    // Once off the network input, a click adds within the pair again.
    Tebil::setInputMixCell(row, A1, true, false);
    EXPECT_EQ(inputTypeForColumns(row), E::AnalogSum);
}
