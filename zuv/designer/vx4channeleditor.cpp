/*
 * Binds four combo boxes to the entries 0 to 3 of the preset's output-map through a
 * UiPresetConnector, whose two converters translate between a list position and the stored value.
 * The lists are refilled when the whole preset changes or when the structure directly under the
 * device node does, and the selections are then read from the preset again.
 */
#include "zuv/designer/vx4channeleditor.h"

#include "ui_vx4channeleditor.h"

#include "zuv/designer/outputchoices.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/editors/uipresetconnector.h"

Vx4ChannelEditor::Vx4ChannelEditor(Tebik::DPreset *preset, QWidget *parent)
    : QWidget(parent)
    , mUi(std::make_unique<Ui::Vx4ChannelEditor>())
    , mConnector(new Tebik::UiPresetConnector(preset, this))
    , mPreset(preset)
{
    mUi->setupUi(this);
    const Tebik::TIAddr device{QStringLiteral("device")};
    mConnector->setBaseAddress(device);
    // The position in this list is the index in the map: ch1Box edits /device/output-map[0] and
    // ch4Box /device/output-map[3].
    const QList<QComboBox *> boxes{mUi->ch1Box, mUi->ch2Box, mUi->ch3Box, mUi->ch4Box};
    for (int k = 0; k < boxes.size(); ++k) {
        mConnector->setValueConverters(boxes.at(k), &Zuv::Designer::mapIndexToValue,
                                       &Zuv::Designer::mapValueToIndex);
        mConnector->connectEditor(boxes.at(k), Tebik::TIAddr{QStringLiteral("output-map"), k});
    }
    connect(mPreset, &Tebik::DPreset::presetChanged, this, &Vx4ChannelEditor::updateChoices);
    connect(mPreset, &Tebik::DPreset::structureChanged, this,
            [this, device](const Tebik::TIAddr &parentAddr) {
                if (parentAddr == device)
                    updateChoices();
            });
}

Vx4ChannelEditor::~Vx4ChannelEditor() = default;

void Vx4ChannelEditor::updateChoices()
{
    const int outputs = Tebik::deviceOutputCount(*mPreset);
    for (QComboBox *box : {mUi->ch1Box, mUi->ch2Box, mUi->ch3Box, mUi->ch4Box})
        Zuv::Designer::fillOutputChoices(box, tr("Default"), outputs);
    // Has to follow the refill, so that the stored values are looked up in the new lists.
    mConnector->refreshAll();
}
