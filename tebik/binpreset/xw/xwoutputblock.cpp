#include "tebik/binpreset/xw/xwoutputblock.h"

#include "tebik/binpreset/binaryreader.h"
#include "tebik/binpreset/recordbits.h"
#include "tebik/binpreset/xw/xwfirtaps.h"

namespace XwBin {

void OutputBlock::setFlag(quint16 bit, bool on) const
{
    Tebik::setBitsOf(record()->flags, bit, on);
}

QString OutputBlock::name() const
{
    return Tebik::fixedText(reinterpret_cast<const char *>(bytesAt(record()->nameOffset, nameFieldSize)),
                            nameFieldSize, true);
}

void OutputBlock::setName(const QString &name) const
{
    setTextAt(record()->nameOffset, nameFieldSize, name, true);
}

Tebik::FloatVector OutputBlock::firTaps() const
{
    return readFirTaps(bytesAt(record()->firOffset, outputFirTaps * 4), outputFirTaps);
}

void OutputBlock::setFirTaps(const Tebik::FloatVector &taps) const
{
    checkFirTapCount(taps, outputFirTaps, QStringLiteral("output"));
    writeFirTaps(bytesAt(record()->firOffset, outputFirTaps * 4), taps);
}

} // namespace XwBin
