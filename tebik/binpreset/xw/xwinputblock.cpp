#include "tebik/binpreset/xw/xwinputblock.h"

#include "tebik/binpreset/recordbits.h"
#include "tebik/binpreset/xw/xwfirtaps.h"

namespace XwBin {

void InputBlock::setFlag(quint16 bit, bool on) const
{
    Tebik::setBitsOf(record()->flags, bit, on);
}

Tebik::FloatVector InputBlock::firTaps() const
{
    return readFirTaps(bytesAt(record()->firOffset, inputFirTaps * 4), inputFirTaps);
}

void InputBlock::setFirTaps(const Tebik::FloatVector &taps) const
{
    checkFirTapCount(taps, inputFirTaps, QStringLiteral("input"));
    writeFirTaps(bytesAt(record()->firOffset, inputFirTaps * 4), taps);
}

} // namespace XwBin
