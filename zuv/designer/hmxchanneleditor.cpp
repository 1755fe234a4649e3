#include "zuv/designer/hmxchanneleditor.h"

#include "ui_hmxchanneleditor.h"

#include "zuv/designer/designerresources.h"
#include "zuv/designer/outputchoices.h"

#include "tebil/devpresets/outputlayout.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/editors/uipresetconnector.h"

namespace {

using Connector = Tebik::UiPresetConnector;

//! Shown and enabled while the preset holds the widget's own address.
Connector::ElementState existsState(const Connector::PresetProxy &proxy)
{
    return proxy.value(proxy.address()).isValid() ? Connector::Enabled : Connector::Hidden;
}

} // namespace

HmxChannelEditor::HmxChannelEditor(QWidget *parent)
    : QWidget(parent)
    , mUi(std::make_unique<Ui::HmxChannelEditor>())
{
    Zuv::Designer::initDesignerResources();
    mUi->setupUi(this);
    mBoxes = {mUi->chBox_1, mUi->chBox_2, mUi->chBox_3, mUi->chBox_4, mUi->chBox_5, mUi->chBox_6};
}

HmxChannelEditor::~HmxChannelEditor() = default;

void HmxChannelEditor::setPreset(Tebik::DPreset *preset)
{
    if (mPreset)
        disconnect(mPreset, nullptr, this, nullptr);
    delete mConnector;
    mConnector = nullptr;
    mPreset = preset;
    if (!mPreset)
        return;
    mConnector = new Connector(mPreset, this);

    const QList<QLabel *> labels{mUi->label_1, mUi->label_2, mUi->label_3,
                                 mUi->label_4, mUi->label_5, mUi->label_6};
    const QList<QPushButton *> phaseButtons{mUi->phaseButton_1, mUi->phaseButton_2, mUi->phaseButton_3,
                                            mUi->phaseButton_4, mUi->phaseButton_5, mUi->phaseButton_6};
    for (int i = 0; i < mBoxes.size(); ++i) {
        const Tebik::TIAddr hardwareOutput{QStringLiteral("device"), QStringLiteral("hardwareoutput"), i};
        const Tebik::TIAddr map = hardwareOutput.child(QStringLiteral("output-map"));
        Tebik::setAddrProperty(labels.at(i), map);
        mConnector->setElementStateFunction(labels.at(i), existsState);
        mConnector->setValueConverters(mBoxes.at(i), &Zuv::Designer::mapIndexToValue,
                                       &Zuv::Designer::mapValueToIndex);
        mConnector->connectEditor(mBoxes.at(i), map, existsState);
        mConnector->connectEditor(phaseButtons.at(i), hardwareOutput.child(QStringLiteral("phase-inversion")),
                                  existsState);
    }

    const Tebik::TIAddr device{QStringLiteral("device")};
    connect(mPreset, &Tebik::DPreset::presetChanged, this, &HmxChannelEditor::updateChoices);
    // An output made virtual (a bridged pair) or physical again changes the outputs a hardware output can take.
    connect(mPreset, &Tebik::DPreset::valueChanged, this, [this](const Tebik::TIAddr &addr) {
        if (!addr.isEmpty() && addr.last().tag == QLatin1String("virtual"))
            updateChoices();
    });
    connect(mPreset, &Tebik::DPreset::structureChanged, this,
            [this, device](const Tebik::TIAddr &parentAddr) {
                if (parentAddr == device)
                    updateChoices();
            });
    updateChoices();
}

void HmxChannelEditor::updateChoices()
{
    const int outputs = Tebil::OutputLayout(*mPreset).physicalCount();
    for (QComboBox *box : qAsConst(mBoxes))
        Zuv::Designer::fillOutputChoices(box, tr("Off"), outputs);
    mConnector->refreshAll();
}
