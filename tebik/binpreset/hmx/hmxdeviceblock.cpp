/*
 * Links the records of an image together and reads or writes the preset name. layout() takes the
 * positions from the schemer and stores them in the device, input, output and band records; the
 * accessors later follow these stored offsets without needing the schemer. Name access goes
 * through one bounds-checked pointer to the field.
 */
#include "tebik/binpreset/hmx/hmxdeviceblock.h"

#include "tebik/binpreset/binaryreader.h"
#include "tebik/binpreset/hmx/hmxaddressschemer.h"

namespace HmxBin {

void DeviceBlock::layout(const AddressSchemer &schemer) const
{
    tDevice *d = record();
    // Stored before the loop because input() reads this offset back from the record.
    d->inputsOffset = schemer.inputsOffset();
    for (int i = 0; i < schemer.inputCount(); ++i)
        input(i).setEqOffset(schemer.inputEqOffset(quint8(i)));

    d->outputsOffset = schemer.outputsOffset();
    const int peakBands = schemer.peakBandsPerOutput();
    const int rmsBands = schemer.rmsBandsPerOutput();
    for (int o = 0; o < schemer.outputCount(); ++o) {
        const quint8 out8 = quint8(o);
        const OutputBlock out = output(o);
        out.setEqOffset(schemer.outputEqOffset(out8));
        out.setFilterOffset(schemer.outputFilterOffset(out8));
        out.setCrossoverFirOffset(schemer.crossoverFirOffset(out8));
        out.setPeakBandOffset(schemer.peakBandOffset(out8));
        // Needs the band offset set just above. EQ positions are numbered across outputs: with 3
        // peak bands each, band 1 of output 2 takes position 7.
        for (int j = 0; j < peakBands; ++j)
            out.peakBand(j).setEqOffset(schemer.peakBandEqOffset(quint8(o * peakBands + j)));
        out.setRmsBandOffset(schemer.rmsBandOffset(out8));
        for (int j = 0; j < rmsBands; ++j)
            out.rmsBand(j).setEqOffset(schemer.rmsBandEqOffset(quint8(o * rmsBands + j)));
        out.setFirOffset(schemer.firOffset(out8));
        out.setTapCount(schemer.tapCount(out8));
    }

    d->powerLimiterOffset = schemer.powerLimiterOffset();
    d->hardwareOutputsOffset = schemer.hardwareOutputsOffset();
    d->nameOffset = schemer.nameOffset();
    d->firOffset = schemer.firAreaOffset();
    d->totalTaps = schemer.totalTaps();
}

char *DeviceBlock::nameField() const
{
    try {
        return reinterpret_cast<char *>(bytesAt(nameOffset(), nameFieldSize));
    } catch (const Tebik::TreeImportFailure &) {
        // Replaces the message of bytesAt() so that the failure names the character array.
        throw Tebik::TreeImportFailure(QStringLiteral("arrayPointer<char> out of bounds"));
    }
}

QString DeviceBlock::name() const
{
    return Tebik::fixedText(nameField(), nameFieldSize, true);
}

void DeviceBlock::setName(const QString &name) const
{
    Tebik::writeFixedText(nameField(), nameFieldSize, name, true);
}

} // namespace HmxBin
