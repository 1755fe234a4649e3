#pragma once

#include "tebik/binpreset/cuscon/cusconctltype.h"
#include "tebik/binpreset/cuscon/cusconeqvalue.h"

#include <QByteArray>
#include <QVariant>

namespace Tebik {

/*!
 * The value of one custom control. The QVariant holds the kind of the type:
 * CusConGainValue, a double delay, CusConMuteValue or CusConEqValue; a level
 * meter has none.
 */
struct CusConValue
{
    CusConCtlType type = CusConCtlType::NOTSET;
    QVariant value;
    bool isBypass = false;

    //! Type, value and bypass equal; the value kinds compare by their own rules.
    bool operator==(const CusConValue &other) const;
    bool operator!=(const CusConValue &other) const { return !(*this == other); }

    //! The value a control of the type starts with; an EQ control shares eq.
    static CusConValue defaultFor(CusConCtlType type, const CusConEqValue &eq);

    /*!
     * Type byte, a zero flag byte and the length of the value's device form.
     * Throws IllegalCusConValue for an EQ value whose bands do not fit the
     * length byte.
     */
    QByteArray tlvHead() const;
};

//! Largest number of EQ bands whose device form fits a one-byte length.
constexpr int maxTlvEqBands = 255 / 12;

//! Registers the value kinds with the meta-type system, with their comparisons; idempotent.
void registerCusConMetaTypes();

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::CusConValue)
