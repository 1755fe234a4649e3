/*
 * Links the records of a blank crossover image by writing the offsets the schemer worked out, and
 * gives access to the preset name. The views find their records through these stored offsets, so
 * layout() has to run before outputs, bands or the name of a new image are used.
 */
#include "tebik/binpreset/da/daxoverdeviceblock.h"

#include "tebik/binpreset/da/daxoveraddressschemer.h"
#include "tebik/binpreset/tkro/tkrotaps.h"

namespace DAXoverBin {

void DeviceBlock::layout(const AddressSchemer &schemer) const
{
    tDevice *d = record();
    d->speakerMetaOffset = schemer.speakerMetaOffset();
    d->outputsOffset = schemer.outputsOffset();
    for (int i = 0; i < schemer.outputCount(); ++i) {
        const OutputBlock out = output(i);
        out->channelMetaOffset = schemer.channelMetaOffset(i);
        out->eqOffset = schemer.outputBiquadOffset(i);
        out->filterOffset = schemer.outputFilterOffset(i);
        out->peakBandOffset = schemer.peakBandOffset(i);
        // peakBand(j) is looked up through peakBandOffset, so that offset must be set before this
        // loop. The RMS bands below follow the same order.
        for (int j = 0; j < schemer.peakBandsPerOutput(); ++j)
            out.peakBand(j)->eqOffset = schemer.peakSubBandOffset(i, j);
        out->rmsBandOffset = schemer.rmsBandOffset(i);
        for (int j = 0; j < schemer.rmsBandsPerOutput(); ++j)
            out.rmsBand(j)->eqOffset = schemer.rmsSubBandOffset(i, j);
        out->firOffset = schemer.outputFirOffset(i);
        out->tapCount = schemer.outputTaps(i);
    }
    d->nameOffset = schemer.nameOffset();
    d->firOffset = schemer.firAreaOffset();
    d->totalTaps = schemer.totalTaps();
}

QString DeviceBlock::name() const
{
    return TkroBin::textFieldAt(*this, record()->nameOffset, nameFieldSize);
}

void DeviceBlock::setName(const QString &name) const
{
    TkroBin::setTextFieldAt(*this, record()->nameOffset, nameFieldSize, name);
}

} // namespace DAXoverBin
