/*
 * Links the records of an image together and gives access to the device's text fields. layout()
 * copies the schemer's offsets and counts into the records; the text methods and the record views
 * then find their data through those stored values alone. On a new image layout() therefore has to
 * run before any setter or sub-record access.
 */
#include "tebik/binpreset/tkro/tkrodeviceblock.h"

#include "tebik/binpreset/tkro/tkroaddressschemer.h"
#include "tebik/binpreset/tkro/tkrotaps.h"

namespace TkroBin {

void DeviceBlock::layout(const AddressSchemer &schemer) const
{
    tDevice *d = record();
    // Has to be stored before input() is called, since input() follows this field.
    d->inputsOffset = schemer.inputsOffset();
    const InputBlock in = input();
    in->eqOffset = schemer.inputEqOffset(0);
    in->firOffset = schemer.inputDataOffset(0);
    in->tapCount = schemer.inputTaps();

    // output(i) follows this offset, so it is stored before the loop.
    d->outputsOffset = schemer.outputsOffset();
    const int peakBands = schemer.peakBandsPerOutput();
    const int rmsBands = schemer.rmsBandsPerOutput();
    for (int i = 0; i < schemer.outputCount(); ++i) {
        const OutputBlock out = output(i);
        out->eqOffset = schemer.outputBiquadOffset(i);
        out->filterOffset = schemer.outputFilterOffset(i);
        // The band offset goes in before the loop reaches the bands through the output's view.
        out->peakBandOffset = schemer.peakBandOffset(i);
        for (int j = 0; j < peakBands; ++j) {
            // Flat band number, output by output. With 3 peak bands per output, band 2 of output 1
            // is k = 1 * 3 + 2 = 5.
            const int k = i * peakBands + j;
            const BandPeaklimiterBlock band = out.peakBand(j);
            band.setEqOffset(schemer.peakSubBandOffset(k));
            band.setSubBandCount(schemer.peakSubBandCount(k));
        }
        out->rmsBandOffset = schemer.rmsBandOffset(i);
        for (int j = 0; j < rmsBands; ++j) {
            const int k = i * rmsBands + j;
            const BandRmslimiterBlock band = out.rmsBand(j);
            band.setEqOffset(schemer.rmsSubBandOffset(k));
            band.setSubBandCount(schemer.rmsSubBandCount(k));
        }
        out->firOffset = schemer.outputFirOffset(i);
        out->tapCount = schemer.outputTaps(i);
    }

    d->powerLimiterOffset = schemer.powerLimiterOffset();
    d->hardwareOutputsOffset = schemer.hardwareOutputsOffset();
    d->nameOffset = schemer.nameOffset();
    d->blobOffset = schemer.blobOffset();
    // setBlob() and blob() take the field width from here, so the length belongs to the layout and
    // does not follow the text written later.
    d->blobLength = schemer.blobLength();
    d->filterSetOffset = schemer.filterSetOffset();
    d->firOffset = schemer.firAreaOffset();
    d->componentOffset = schemer.componentOffset();
    d->totalTaps = schemer.totalTaps();
}

QString DeviceBlock::name() const
{
    return textFieldAt(*this, record()->nameOffset, nameFieldSize);
}

void DeviceBlock::setName(const QString &name) const
{
    setTextFieldAt(*this, record()->nameOffset, nameFieldSize, name);
}

QString DeviceBlock::filterSet() const
{
    return textFieldAt(*this, record()->filterSetOffset, filterSetFieldSize);
}

void DeviceBlock::setFilterSet(const QString &text) const
{
    setTextFieldAt(*this, record()->filterSetOffset, filterSetFieldSize, text);
}

QString DeviceBlock::blob() const
{
    // Returns before the offset is used, as a field of no bytes has no room for a terminator.
    if (record()->blobLength == 0)
        return QString();
    return textFieldAt(*this, record()->blobOffset, record()->blobLength);
}

void DeviceBlock::setBlob(const QString &text) const
{
    setTextFieldAt(*this, record()->blobOffset, record()->blobLength, text);
}

} // namespace TkroBin
