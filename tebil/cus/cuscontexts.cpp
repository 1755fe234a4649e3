/*
 * Formats control values, channel addresses and devices as short texts for people to read. A
 * value's text is made in two steps: the inner one formats by control type, the outer one adds the
 * bypass wrapping, so no type has to deal with bypass itself. Each function falls back to some
 * text where it has no special wording, except that an EQ without bands gives an empty one.
 */
#include "tebil/cus/cuscontexts.h"

#include "tebik/binpreset/cuscon/cusconeqvalue.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/device/device.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QCoreApplication>
#include <QStringList>

namespace Tebil {
namespace Cus {

// The texts are translated with the synchroniser, whose conflict lists show them.

namespace {

// A mute value may arrive as the enumeration or as a plain number. In the enumeration everything
// but NotMuted counts as on, in a number everything but 0.
bool isMuteOn(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Tebik::CusConMuteValue>())
        return value.value<Tebik::CusConMuteValue>() != Tebik::CusConMuteValue::NotMuted;
    return value.toInt() != 0;
}

QString bareValueText(const Tebik::CusConValue &value)
{
    switch (value.type) {
    case Tebik::CusConCtlType::Gain: {
        const auto gain = value.value.value<Tebik::CusConGainValue>();
        const QString text = QCoreApplication::translate("Tebil::Cus::DeviceSyncer", "%1 dB").arg(gain.gain, 0, 'f', 1);
        return gain.isMute ? QCoreApplication::translate("Tebil::Cus::DeviceSyncer", "Mute (%1)").arg(text) : text;
    }
    case Tebik::CusConCtlType::Delay:
        return QCoreApplication::translate("Tebil::Cus::DeviceSyncer", "%1 smp (192 kHz)").arg(value.value.toInt());
    case Tebik::CusConCtlType::Mute:
        return isMuteOn(value.value) ? QCoreApplication::translate("Tebil::Cus::DeviceSyncer", "Mute On") : QCoreApplication::translate("Tebil::Cus::DeviceSyncer", "Mute Off");
    case Tebik::CusConCtlType::EqParametric: {
        const auto eq = value.value.value<Tebik::CusConEqValue>();
        QStringList lines;
        // bands() can be null, so it is tested before it is dereferenced; the text then stays
        // empty, and valueText makes "Bypass []" of it when the value is bypassed.
        if (eq.bands()) {
            for (const Tebik::EqBand &band : *eq.bands())
                lines.append(filterShortName(band));
        }
        return lines.join(QLatin1Char('\n'));
    }
    default:
        return QStringLiteral("?");
    }
}

} // namespace

QString valueText(const Tebik::CusConValue &value)
{
    const QString text = bareValueText(value);
    return value.isBypass ? QCoreApplication::translate("Tebil::Cus::DeviceSyncer", "Bypass [%1]").arg(text) : text;
}

QString addressText(const Tebik::TIAddr &address)
{
    // Only the last of the two elements decides the wording. Its index counts from zero and the
    // text from one, so an "input" element with index 2 reads "Input 3"; another tag falls through
    // to the general form.
    if (address.size() == 2) {
        const Tebik::TIAddrElement &last = address.last();
        if (last.tag == QLatin1String("output"))
            return QCoreApplication::translate("Tebil::Cus::DeviceSyncer", "Output %1").arg(last.index + 1);
        if (last.tag == QLatin1String("input"))
            return QCoreApplication::translate("Tebil::Cus::DeviceSyncer", "Input %1").arg(last.index + 1);
    }
    return address.toString();
}

QString deviceText(const Tebik::Device *device, quint32 uniqueId)
{
    if (device)
        return device->name();
    // The id is padded with zeros to eight hexadecimal digits, so ids of any size line up: 42
    // becomes 0000002a.
    return QCoreApplication::translate("Tebil::Cus::DeviceSyncer", "ID 0x%1 (not found)").arg(uniqueId, 8, 16, QLatin1Char('0'));
}

} // namespace Cus
} // namespace Tebil
