/*
 * Holds the shared part of a custom controller: checked lookups in the control list of
 * definition(), and helpers that write bypass flags into a value set handed in by the derived
 * class. A flag is written before its signal goes out, and an unchanged flag causes neither.
 */
#include "tebil/cus/abstractcuscon.h"

#include "tebil/cus/cusregistration.h"

#include <QDebug>

namespace Tebil {
namespace Cus {

namespace {

bool isControl(const Tebik::CusConDefinition &definition, int pos)
{
    return pos >= 0 && size_t(pos) < definition.controls.size();
}

} // namespace

AbstractCusCon::AbstractCusCon(QObject *parent)
    : QObject(parent)
{
    registerCusLibrary();
}

AbstractCusCon::~AbstractCusCon() = default;

int AbstractCusCon::controlCount() const
{
    return int(definition().controls.size());
}

Tebik::CusConCtlType AbstractCusCon::controlType(int pos) const
{
    const Tebik::CusConDefinition &def = definition();
    // The special positions -1 and -2 have no type and end up here as well.
    if (!isControl(def, pos)) {
        qWarning().noquote() << "No control at position" << pos << "of" << def.describe();
        return Tebik::CusConCtlType::NOTSET;
    }
    return def.controls[size_t(pos)].type;
}

QString AbstractCusCon::controlName(int pos) const
{
    // The special positions come first because isControl() rejects negative numbers.
    if (pos == BypassPos)
        return tr("Bypass");
    if (pos == ValueListSizePos)
        return tr("Value List Size");
    const Tebik::CusConDefinition &def = definition();
    if (!isControl(def, pos)) {
        qWarning().noquote() << "No control at position" << pos << "of" << def.describe();
        return QString();
    }
    return def.controls[size_t(pos)].nameAsQString();
}

bool AbstractCusCon::storeCtlBypass(Tebik::CusConValues &values, int pos, bool isBypass)
{
    // Checked against the value list and not the definition, since it is the value list that gets
    // indexed.
    if (pos < 0 || pos >= values.ctlValues.size()) {
        qWarning().noquote() << "No value at position" << pos << "of" << definition().describe();
        return false;
    }
    // A reference, so the flag lands in the caller's set.
    Tebik::CusConValue &value = values.ctlValues[pos];
    if (value.isBypass == isBypass)
        return false;
    value.isBypass = isBypass;
    Q_EMIT bypassCtlStateChanged(pos, isBypass);
    return true;
}

bool AbstractCusCon::storeBypass(Tebik::CusConValues &values, bool isBypass)
{
    if (values.isBypass == isBypass)
        return false;
    values.isBypass = isBypass;
    Q_EMIT bypassCusConStateChanged(isBypass);
    return true;
}

} // namespace Cus
} // namespace Tebil
