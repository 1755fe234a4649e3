#pragma once

#include "tebik/binpreset/cuscon/cusconvalue.h"

#include <QList>
#include <QSet>

namespace Tebik {

//! The values of one custom control panel, one per control in order.
struct CusConValues
{
    bool isBypass = false;
    QList<CusConValue> ctlValues;

    bool operator==(const CusConValues &other) const
    {
        return isBypass == other.isBypass && ctlValues == other.ctlValues;
    }
    bool operator!=(const CusConValues &other) const { return !(*this == other); }

    /*!
     * Positions whose gain, delay or EQ value differs (by the type in b);
     * -1 when the panel bypass differs, -2 when the lists differ in length.
     */
    static QSet<int> changedPositions(const CusConValues &a, const CusConValues &b);
};

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::CusConValues)
