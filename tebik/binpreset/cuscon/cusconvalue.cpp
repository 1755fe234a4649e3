/*
 * Compares single custom control values, makes their defaults, builds their stream heads and
 * registers their kinds with Qt. The control type decides which kind the QVariant should hold:
 * defaultFor fills it in by type, and tlvHead takes the byte length from the type, looking into
 * the value only for an EQ. Equality unwraps the custom kinds itself in sameValue, so it does not
 * depend on registerCusConMetaTypes having run first.
 */
#include "tebik/binpreset/cuscon/cusconvalue.h"

#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/preset/signal/illegalcusconvalue.h"

namespace Tebik {

namespace {

bool sameValue(const QVariant &a, const QVariant &b)
{
    const int type = a.userType();
    // Different kinds, or numbers of different types: QVariant decides.
    if (type != b.userType())
        return a == b;
    if (type == qMetaTypeId<CusConGainValue>())
        return a.value<CusConGainValue>() == b.value<CusConGainValue>();
    if (type == qMetaTypeId<CusConEqValue>())
        return a.value<CusConEqValue>() == b.value<CusConEqValue>();
    if (type == qMetaTypeId<CusConMuteValue>())
        return a.value<CusConMuteValue>() == b.value<CusConMuteValue>();
    return a == b;
}

} // namespace

void registerCusConMetaTypes()
{
    // The initialiser of a function-local static runs once, even if several threads make the first
    // call together; later calls find it done and register nothing again.
    static const bool done = [] {
        qRegisterMetaType<CusConCtlType>("Tebik::CusConCtlType");
        qRegisterMetaType<CusConMuteValue>("Tebik::CusConMuteValue");
        qRegisterMetaType<CusConGainValue>("Tebik::CusConGainValue");
        qRegisterMetaType<CusConEqValue>("Tebik::CusConEqValue");
        qRegisterMetaType<CusConValue>("Tebik::CusConValue");
        qRegisterMetaType<CusConValues>("Tebik::CusConValues");
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        // Qt 6 picks up stream and comparison operators when a type is registered. Qt 5 has to be
        // told of them, or a QVariant could not stream or compare these kinds by value.
        qRegisterMetaTypeStreamOperators<CusConMuteValue>("Tebik::CusConMuteValue");
        QMetaType::registerEqualsComparator<CusConGainValue>();
        QMetaType::registerEqualsComparator<CusConEqValue>();
        QMetaType::registerComparators<CusConMuteValue>();
#endif
        return true;
    }();
    Q_UNUSED(done)
}

bool CusConValue::operator==(const CusConValue &other) const
{
    return type == other.type && isBypass == other.isBypass && sameValue(value, other.value);
}

CusConValue CusConValue::defaultFor(CusConCtlType type, const CusConEqValue &eq)
{
    CusConValue result;
    result.type = type;
    switch (type) {
    case CusConCtlType::Gain:
        result.value = QVariant::fromValue(CusConGainValue{});
        break;
    case CusConCtlType::Delay:
        result.value = QVariant(0.0);
        break;
    case CusConCtlType::Mute:
        result.value = QVariant::fromValue(CusConMuteValue::NoState);
        break;
    case CusConCtlType::EqParametric:
        result.value = QVariant::fromValue(eq);
        break;
    // A type without a case keeps an invalid QVariant, which is how a control without a value is
    // represented.
    default:
        break;
    }
    return result;
}

QByteArray CusConValue::tlvHead() const
{
    int length = 0;
    switch (type) {
    case CusConCtlType::Gain:
        length = 3;
        break;
    case CusConCtlType::Delay:
        length = 4;
        break;
    case CusConCtlType::Mute:
        length = 1;
        break;
    case CusConCtlType::EqParametric: {
        const int bands = value.value<CusConEqValue>().nBands();
        // A longer value would wrap the length byte and corrupt the stream.
        if (bands > maxTlvEqBands)
            throw IllegalCusConValue(
                QStringLiteral("%1 EQ bands exceed the limit of %2").arg(bands).arg(maxTlvEqBands));
        // At 12 bytes a band, 21 bands give 252. With 22 the length would be 264, which a single
        // byte would store as 8.
        length = 12 * bands;
        break;
    }
    default:
        break;
    }
    QByteArray head(3, '\0');
    head[0] = char(quint8(type));
    head[2] = char(quint8(length));
    return head;
}

} // namespace Tebik
