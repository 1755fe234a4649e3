#include "tebik/binpreset/xw/xwdeviceblock.h"

#include "tebik/binpreset/binaryreader.h"
#include "tebik/binpreset/xw/xwaddressschemer.h"

namespace XwBin {

void DeviceBlock::layout(const AddressSchemer &schemer) const
{
    tDeviceSetup *d = record();
    d->mountAngleOffset = schemer.mountAngleOffset();
    d->nameOffset = schemer.nameOffset();
    d->inputsOffset = schemer.inputsOffset();
    d->outputsOffset = schemer.outputsOffset();
    d->beamOffset = schemer.beamOffset();
    d->powerLimiterOffset = schemer.powerLimiterOffset();
    d->hardwareInputsOffset = schemer.hardwareInputsOffset();
    d->beamParameterCount = quint8(schemer.beamParameterCount());
    d->hardwareInputCount = quint8(schemer.hardwareInputCount());
    d->bandLimiterEqCount = quint8(bandLimiterEqBands);

    for (int i = 0; i < schemer.inputCount(); ++i) {
        tInput *in = input(i).record();
        in->eqOffset = schemer.inputEqOffset(quint8(i));
        in->limiterOffset = schemer.inputAuxOffset(quint8(i));
        in->firOffset = schemer.inputDataOffset(quint8(i));
    }
    for (int o = 0; o < schemer.outputCount(); ++o) {
        const OutputBlock out = output(o);
        out->nameOffset = schemer.outputNameOffset(o);
        out->eqOffset = schemer.outputEqOffset(o);
        out->bandLimiterOffset = schemer.bandLimiterTableOffset(o);
        out->firOffset = schemer.outputFirOffset(o);
        for (int k = 0; k < bandLimitersPerOutput; ++k)
            out.bandLimiter(k).setEqOffset(schemer.bandLimiterEqOffset(o, k));
    }
}

QString DeviceBlock::name() const
{
    return Tebik::fixedText(reinterpret_cast<const char *>(bytesAt(record()->nameOffset, nameFieldSize)),
                            nameFieldSize, true);
}

void DeviceBlock::setName(const QString &name) const
{
    // The reader insists on the terminator, so a long name keeps 23 bytes.
    setTextAt(record()->nameOffset, nameFieldSize, name, true);
}

QString DeviceBlock::beamText() const
{
    return Tebik::fixedText(reinterpret_cast<const char *>(bytesAt(record()->beamOffset, beamTextSize)),
                            beamTextSize, true);
}

void DeviceBlock::setBeamText(const QString &text) const
{
    // As names: the reader insists on the terminator, so a long text keeps 255 bytes.
    setTextAt(record()->beamOffset, beamTextSize, text, true);
}

} // namespace XwBin
