#include "zuv/designer/inputconfigurationwidget.h"

#include "tebil/devpresets/devpresetlayout.h"

#include "zuv/designer/numberbox.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

namespace {

using Connector = Tebik::UiPresetConnector;

//! The device has AES inputs.
constexpr int kAesInputType = 7;
//! The device has Dante inputs (their gain item is "ultimo-gain").
constexpr int kDanteInputType = 10;

Tebik::TIAddr availableInputsAddr()
{
    return Tebik::contextAddr().child(QStringLiteral("available-inputs"));
}

QList<int> proxyAvailableInputs(const Connector::PresetProxy &proxy)
{
    return Tebil::inputTypeList(proxy.value(availableInputsAddr()));
}

Connector::ElementState aesState(const Connector::PresetProxy &proxy)
{
    return proxyAvailableInputs(proxy).contains(kAesInputType) ? Connector::Enabled : Connector::Hidden;
}

Connector::ElementState danteState(const Connector::PresetProxy &proxy)
{
    return proxyAvailableInputs(proxy).contains(kDanteInputType) ? Connector::Enabled : Connector::Hidden;
}

Connector::ElementState aesAndDanteState(const Connector::PresetProxy &proxy)
{
    const QList<int> available = proxyAvailableInputs(proxy);
    return available.contains(kAesInputType) && available.contains(kDanteInputType) ? Connector::Enabled
                                                                                    : Connector::Hidden;
}

Connector::ElementState fallbacksState(const Connector::PresetProxy &proxy)
{
    const QList<int> available = proxyAvailableInputs(proxy);
    return available.contains(kAesInputType) || available.contains(kDanteInputType) ? Connector::Disabled
                                                                                     : Connector::Hidden;
}

//! Shown while the preset holds the widget's own item; a kind of preset without it offers nothing to edit.
Connector::ElementState ownItemState(const Connector::PresetProxy &proxy)
{
    return proxy.value(proxy.address()).isValid() ? Connector::Enabled : Connector::Hidden;
}

Tebik::TIAddr inputsTabAddr(const char *tag)
{
    return Tebik::TIAddr{QString::fromLatin1(tag)};
}

} // namespace

InputConfigurationWidget::InputConfigurationWidget(PresetManager *presetManager, QWidget *parent)
    : AbstractConfigurationWidget(presetManager, false, false, parent)
    , mConnector(new Connector(preset(), this))
{
    mConnector->setBaseAddress(Tebik::TIAddr{QStringLiteral("device")});
}

QString InputConfigurationWidget::title() const
{
    return tr("Inputs");
}

QString InputConfigurationWidget::copyButtonText() const
{
    return tr("Copy Input Settings...");
}

QWidget *InputConfigurationWidget::createHeaderWidget()
{
    auto *box = new QGroupBox(tr("Input Gains"), this);
    auto *form = new QFormLayout(box);
    struct GainRow
    {
        const char *label;
        const char *tag;
        Connector::StateFunction state;
    };
    const GainRow rows[] = {{QT_TR_NOOP("Analog"), "analog-gain", nullptr},
                            {QT_TR_NOOP("AES"), "aes-gain", aesState},
                            {QT_TR_NOOP("Dante"), "ultimo-gain", danteState}};
    for (const GainRow &row : rows) {
        auto *label = new QLabel(tr(row.label), box);
        auto *spin = Zuv::Designer::newNumberBox(box);
        spin->setObjectName(QString::fromLatin1(row.tag));
        spin->setSuffix(QStringLiteral(" dB"));
        spin->setDecimals(1);
        form->addRow(label, spin);
        if (row.state) {
            Tebik::setAddrProperty(label, inputsTabAddr(row.tag));
            mConnector->setElementStateFunction(label, row.state);
            mConnector->connectEditor(spin, inputsTabAddr(row.tag), row.state);
        } else {
            mConnector->connectEditor(spin, inputsTabAddr(row.tag));
        }
        mConnector->addRangeWidget(spin);
    }
    return box;
}

QWidget *InputConfigurationWidget::createFooterWidget()
{
    auto *box = new QGroupBox(tr("Fallbacks"), this);
    box->setObjectName(QStringLiteral("fallbacks"));
    auto *form = new QFormLayout(box);

    auto *aesLabel = new QLabel(tr("Use AES as fallback for Ultimo"), box);
    auto *aesBox = new QCheckBox(box);
    aesBox->setObjectName(QStringLiteral("fallback-to-aes"));
    form->addRow(aesLabel, aesBox);
    Tebik::setAddrProperty(aesLabel, inputsTabAddr("fallback-to-aes"));
    mConnector->setElementStateFunction(aesLabel, aesAndDanteState);
    mConnector->connectEditor(aesBox, inputsTabAddr("fallback-to-aes"), aesAndDanteState);

    auto *analogBox = new QCheckBox(box);
    analogBox->setObjectName(QStringLiteral("fallback-to-analog"));
    form->addRow(new QLabel(tr("Use Analog as fallback for AES+Ultimo"), box), analogBox);
    mConnector->connectEditor(analogBox, inputsTabAddr("fallback-to-analog"));

    // The group box has no value of its own: it is shown (not checkable) or hidden.
    mConnector->setElementStateFunction(box, fallbacksState);
    return box;
}

void InputConfigurationWidget::buildOutputPage(QWidget *page, int output)
{
    auto *form = new QFormLayout(page);
    const Tebik::TIAddr outputAddr{QStringLiteral("output"), output};

    auto *inputBox = new Tebik::CautiousComboBox(page);
    inputBox->setObjectName(QStringLiteral("inputtype"));
    Tebik::setUseData(inputBox);
    form->addRow(tr("From Input"), inputBox);
    mConnector->connectEditor(inputBox, outputAddr.child(QStringLiteral("inputtype")));
    mInputBoxes.append(inputBox);

    auto *specialLabel = new QLabel(tr("User Controllable Output"), page);
    auto *special = new QCheckBox(page);
    special->setObjectName(QStringLiteral("is-special"));
    special->setToolTip(tr("If checked, parameters for this output\nmay later be modified by the user"));
    specialLabel->setBuddy(special);
    form->addRow(specialLabel, special);
    const Tebik::TIAddr specialAddr = outputAddr.child(QStringLiteral("is-special"));
    Tebik::setAddrProperty(specialLabel, specialAddr);
    mConnector->setElementStateFunction(specialLabel, ownItemState);
    mConnector->connectEditor(special, specialAddr, ownItemState);
}

void InputConfigurationWidget::fillInputChoices(int output, const QList<int> &available)
{
    if (output < 0 || output >= mInputBoxes.size())
        return;
    QComboBox *box = mInputBoxes.at(output);
    const QSignalBlocker blocker(box);
    box->clear();
    for (int type : available)
        box->addItem(inputChoiceText(type, available), type);
    box->setEnabled(available.size() > 1);
}

QString InputConfigurationWidget::inputChoiceText(int inputType, const QList<int> &available)
{
    QString name = Tebik::inputSelectionNames.value(inputType);
    // A single user choice is not numbered.
    if (inputType == 0 && !available.contains(1))
        name.chop(2);
    const auto &userChoices = Tebik::userChoiceInputCodes;
    if (std::find(userChoices.cbegin(), userChoices.cend(), inputType) != userChoices.cend())
        return name;
    if (available.contains(0))
        return tr("Fixed to %1").arg(name);
    return name;
}

void InputConfigurationWidget::updateOutputPage(int output)
{
    fillInputChoices(output, Tebil::availableInputs(*preset()));
}

void InputConfigurationWidget::afterRefresh()
{
    mConnector->refreshAll();
}

void InputConfigurationWidget::afterInit()
{
    connect(preset(), &Tebik::DPreset::valueChanged, this, [this](const Tebik::TIAddr &addr) {
        if (addr != availableInputsAddr())
            return;
        const QList<int> available = Tebil::availableInputs(*preset());
        const int outputs = preset()->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"));
        for (int i = 0; i < outputs; ++i)
            fillInputChoices(i, available);
        mConnector->refreshAll();
    });
}

void InputConfigurationWidget::copyTo(Tebik::DPreset *target)
{
    static const char *const patterns[] = {"/device/output[*]/inputtype", "/device/analog-gain",
                                           "/device/aes-gain",            "/device/ultimo-gain",
                                           "/device/output[*]/is-special", "/device/fallback-to-analog",
                                           "/device/fallback-to-aes"};
    for (const char *pattern : patterns)
        Tebik::copyPresetValuesUnder(*preset(), *target, Tebik::TIBAList::fromString(QString::fromLatin1(pattern)));
}

bool InputConfigurationWidget::disablesOffOutputs() const
{
    return false;
}
