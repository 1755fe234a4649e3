/*
 * Translates between an input type value and a set of ticked grid columns, and decides which cells
 * show a tick, which may be clicked and how a click changes the set. The two tables in the
 * anonymous namespace serve both directions of the translation. isInputMixCellEnabled has to be
 * asked before setInputMixCell, which ticks without a check of its own; otherwise a set can span
 * two pairs, and inputTypeForColumns then answers DanteSum34.
 */
#include "tebil/devconfig/inputmix.h"

#include "tebik/preset/util/exception.h"

#include <QDebug>
#include <QString>

#include <algorithm>

namespace {

struct InputMixTypeColumns
{
    E::Inputtype type;
    QSet<int> columns;
};

//! Sums are looked up as whole sets in this order; the last entry takes every
//! other set of two or more columns.
const QList<InputMixTypeColumns> &inputMixSumTypes()
{
    static const QList<InputMixTypeColumns> sums{
        {E::AnalogSum, {0, 1}}, {E::AnalogSum34, {2, 3}}, {E::AesSum, {4, 5}},
        {E::AesSum34, {6, 7}},  {E::DanteSum12, {8, 9}},  {E::DanteSum34, {10, 11}},
    };
    return sums;
}

const QList<E::Inputtype> &inputMixSingleTypes()
{
    // The position in this list is the column number, so Aes1 at position 4 belongs to column 4.
    // The length has to match inputMixColumnCount, which is the bound tested before at() is
    // called.
    static const QList<E::Inputtype> singles{E::Analog1, E::Analog2, E::Analog3, E::Analog4, E::Aes1, E::Aes2,
                                             E::Aes3,    E::Aes4,    E::Dante1,  E::Dante2,  E::Dante3, E::Dante4};
    return singles;
}

bool inputMixHasNetworkColumn(const QSet<int> &selection)
{
    return std::any_of(selection.cbegin(), selection.cend(), Tebil::isNetworkInputColumn);
}

} // namespace

namespace Tebil {

QSet<int> columnsForInputType(int inputType)
{
    if (inputType < 0 || inputType >= Tebik::inputtypeCount)
        throw Tebik::TreeItemDataOutOfRange(inputType, QStringLiteral("inputtype"));
    if (inputType == E::Off)
        return {};
    const int single = inputMixSingleTypes().indexOf(E::Inputtype(inputType));
    if (single >= 0)
        return {single};
    for (const InputMixTypeColumns &sum : inputMixSumTypes()) {
        if (sum.type == inputType)
            return sum.columns;
    }
    qWarning() << "Unsupported inputtype" << E::Inputtype(inputType);
    return {};
}

E::Inputtype inputTypeForColumns(const QSet<int> &columns)
{
    if (columns.isEmpty())
        return E::Off;
    if (columns.size() == 1) {
        const int column = *columns.cbegin();
        if (column >= 0 && column < inputMixColumnCount)
            return inputMixSingleTypes().at(column);
        return E::Off;
    }
    for (const InputMixTypeColumns &sum : inputMixSumTypes()) {
        if (sum.columns == columns)
            return sum.type;
    }
    return E::DanteSum34;
}

bool isInputMixCellTicked(const QSet<int> &selection, int column, bool fallbackToAnalog, bool fallbackToAes)
{
    if (selection.contains(column))
        return true;
    // The shifted column carries on into the next step: with both fallbacks on, cell 0 looks at
    // column 4 first and then, as 4 is a digital column, at column 8.
    if (fallbackToAnalog && column >= 0 && column < inputMixFirstAesColumn) {
        column += 4;
        if (selection.contains(column))
            return true;
    }
    if (fallbackToAes && column >= inputMixFirstAesColumn && column < inputMixFirstNetworkColumn)
        column += 4;
    return selection.contains(column);
}

bool isInputMixCellEnabled(const QSet<int> &selection, int column, bool networkInputsAvailable)
{
    if (!networkInputsAvailable && isNetworkInputColumn(column))
        return false;
    if (selection.isEmpty())
        return true;
    if (!networkInputsAvailable && inputMixHasNetworkColumn(selection))
        return true;
    // One member stands for the whole set as long as the set stays within a pair: {2} allows
    // columns 2 and 3 (pair 1) and blocks column 4 (pair 2).
    return inputMixPair(column) == inputMixPair(*selection.cbegin());
}

void setInputMixCell(QSet<int> &selection, int column, bool ticked, bool networkInputsAvailable)
{
    if (!ticked) {
        selection.remove(column);
        return;
    }
    if (!networkInputsAvailable && inputMixHasNetworkColumn(selection))
        selection = {column};
    else
        selection.insert(column);
}

} // namespace Tebil
