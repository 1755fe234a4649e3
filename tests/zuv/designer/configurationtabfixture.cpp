/*
 * Plays the part of the user and of the project's surroundings while tests drive configuration
 * tabs. The prompt counts dialogs and collects box texts, the context wrapper answers one address
 * from a test's list and passes the rest to the project's context, and the probe tab logs page
 * builds, updates and copies. The test fixture puts the wrapper into the working preset on the
 * first request and the original context back in TearDown, before the base class tears down.
 */
#include "configurationtabfixture.h"

#include "tebil/devpresets/defaultdeveloperpresets.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/dpreset.h"

#include <QDialog>
#include <QVBoxLayout>

namespace DesignerTabsTest {

int AnsweringPrompt::execDialog(QDialog &dialog)
{
    ++dialogs;
    return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
}

void AnsweringPrompt::warning(QWidget *, const QString &title, const QString &text, Qt::TextFormat)
{
    boxes.append(title + QLatin1String(": ") + text);
}

void AnsweringPrompt::critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat)
{
    boxes.append(title + QLatin1String(": ") + text);
}

AvailableInputsContext::AvailableInputsContext(std::shared_ptr<Tebik::PresetContext> base)
    : mBase(std::move(base))
{
    // Passes on the base's changes, since the preset listens to the wrapper once it is installed.
    connect(mBase.get(), &Tebik::PresetContext::valueChanged, this, &Tebik::PresetContext::valueChanged);
}

QVariant AvailableInputsContext::value(const Tebik::TIAddr &address) const
{
    // An empty list still counts as an override; just an unset optional falls through to the base.
    if (mInputs && address == Tebik::contextAddr().child(QStringLiteral("available-inputs"))) {
        QList<Tebik::Inputtype> types;
        for (int type : *mInputs)
            types.append(Tebik::Inputtype(type));
        return QVariant::fromValue(types);
    }
    return mBase->value(address);
}

bool AvailableInputsContext::hasValue(const Tebik::TIAddr &address) const
{
    return mBase->hasValue(address);
}

Tebik::DeviceSpecMini AvailableInputsContext::deviceTypeId() const
{
    return mBase->deviceTypeId();
}

void AvailableInputsContext::setAvailableInputs(const QList<int> &types)
{
    mInputs = types;
    Q_EMIT valueChanged(Tebik::contextAddr().child(QStringLiteral("available-inputs")));
}

void ProbeTab::buildOutputPage(QWidget *page, int output)
{
    built.append(output);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(page));
}

void ProbeTab::updateOutputPage(int output)
{
    updated.append(output);
    // Needs the label made in buildOutputPage. After markOutputs the page of output 2 reads "3".
    outputPages().at(output)->findChild<QLabel *>()->setText(
        Tebik::presetValueText(preset(), Tebik::deviceOutputAddr(output).child(QStringLiteral("gain")), QString()));
}

void ProbeTab::copyTo(Tebik::DPreset *target)
{
    ++copies;
    target->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("analog-gain")},
                     preset()->value(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("analog-gain")}), false);
}

void ConfigurationTabTest::TearDown()
{
    // Null unless a test swapped the context, and then nothing has to be put back.
    if (mOriginalContext)
        working().setContext(mOriginalContext);
    PresetManagerTest::TearDown();
}

AvailableInputsContext &ConfigurationTabTest::overrideAvailableInputs()
{
    // A second call returns the same wrapper; wrapping again would save the wrapper itself as the
    // original.
    if (!mContext) {
        mOriginalContext = working().context();
        mContext = std::make_shared<AvailableInputsContext>(mOriginalContext);
        working().setContext(mContext);
    }
    return *mContext;
}

void ConfigurationTabTest::loadDefault(int deviceType, int ways)
{
    open(141);
    const Tebil::DefaultDeveloperPresets defaults(db().presetContext(), sRepo);
    working().assign(*defaults.defaultPreset(deviceType, ways), true);
    quiesce();
}

void ConfigurationTabTest::markOutputs()
{
    for (int i = 0; i < outputCount(); ++i)
        working().setValue(Tebik::deviceOutputAddr(i).child(QStringLiteral("gain")), i + 1, false);
}

int ConfigurationTabTest::outputCount()
{
    return Tebik::deviceOutputCount(working());
}

} // namespace DesignerTabsTest
