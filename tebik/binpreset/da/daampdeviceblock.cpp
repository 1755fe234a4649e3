/*
 * Links the records of an amplifier image by writing the schemer's offsets into them, and reads
 * and writes the two device texts through those links. The text methods take their position from
 * the device record, so layout or existing image data must have set the offsets before a text is
 * accessed.
 */
#include "tebik/binpreset/da/daampdeviceblock.h"

#include "tebik/binpreset/da/daampaddressschemer.h"
#include "tebik/binpreset/tkro/tkrotaps.h"

namespace DAAmpBin {

void DeviceBlock::layout(const AddressSchemer &schemer) const
{
    tDevice *d = record();
    d->nameOffset = schemer.nameOffset();
    d->ampIdOffset = schemer.ampIdOffset();
    d->modesOffset = schemer.modesOffset();
    d->suppliesOffset = schemer.suppliesOffset();
    const int outputs = schemer.outputCount();
    // The loop bounds come from the schemer, so the block must lie in an image sized for the same
    // counts.
    for (int m = 0; m < schemer.byte58(); ++m) {
        const OperationModeBlock block = mode(m);
        block->inputsOffset = schemer.modeInputsOffset(m);
        block->outputsOffset = schemer.modeOutputsOffset(m);
        block->nameOffset = schemer.modeNameOffset(m);
        // Points are indexed across modes: with 4 outputs, output 1 of mode 2 takes block 9.
        for (int j = 0; j < outputs; ++j)
            block.output(j)->pointsOffset = schemer.pointsOffset(m * outputs + j);
    }
    // Supplies and limiters pair up one to one by index.
    for (int i = 0; i < schemer.byte54(); ++i)
        supply(i)->limiterOffset = schemer.limiterOffset(i);
}

QString DeviceBlock::name() const
{
    return TkroBin::textFieldAt(*this, record()->nameOffset, nameFieldSize);
}

void DeviceBlock::setName(const QString &name) const
{
    TkroBin::setTextFieldAt(*this, record()->nameOffset, nameFieldSize, name);
}

QString DeviceBlock::ampId() const
{
    return TkroBin::textFieldAt(*this, record()->ampIdOffset, ampIdSize);
}

void DeviceBlock::setAmpId(const QString &id) const
{
    TkroBin::setTextFieldAt(*this, record()->ampIdOffset, ampIdSize, id);
}

} // namespace DAAmpBin
