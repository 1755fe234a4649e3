#include "tebik/binpreset/da/daglobaldeviceblock.h"

#include "tebik/binpreset/da/daglobaladdressschemer.h"
#include "tebik/binpreset/tkro/tkrotaps.h"

namespace DAGlobalBin {

void DeviceBlock::layout(const AddressSchemer &schemer) const
{
    tDevice *d = record();
    d->inputsOffset = schemer.inputsOffset();
    for (int i = 0; i < schemer.inputCount(); ++i) {
        const InputBlock in = input(i);
        in->nameOffset = schemer.channelNameOffset(quint8(i));
        in->speakerPresetRefOffset = schemer.speakerPresetRefOffset(i);
        in->eqOffset = schemer.inputEqOffset(quint8(i));
    }
    d->outputsOffset = schemer.outputsOffset();
    d->ampsOffset = schemer.ampsOffset();
    d->nameOffset = schemer.nameOffset();
    d->ampCount = quint8(schemer.amps());
}

QString DeviceBlock::name() const
{
    return TkroBin::textFieldAt(*this, record()->nameOffset, nameFieldSize);
}

void DeviceBlock::setName(const QString &name) const
{
    TkroBin::setTextFieldAt(*this, record()->nameOffset, nameFieldSize, name);
}

} // namespace DAGlobalBin
