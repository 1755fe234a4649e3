/*
 * Builds the tab that edits EQ, gain and delay per input and mute, gain and delay per output. The
 * input pages are created once, up to a fixed number, and updateInputTabs() then puts as many of
 * them into the tab widget as the preset has inputs. The gain, delay and mute editors are tied to
 * preset addresses through mConnector, while the EQ editors are given the preset directly. The
 * delay editors of inputs and outputs share one list, because sample rate and step mode apply to
 * all of them.
 */
#include "zuv/designer/eqconfigurationwidget.h"

#include "zuv/designer/designerresources.h"
#include "zuv/designer/developertablemodels.h"
#include "zuv/designer/eqeditor.h"

#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"

#include "zuv/designer/numberbox.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/editors/delayeditor.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/prompt.h"

#include <QDebug>
#include <QFormLayout>
#include <QGroupBox>
#include <QIcon>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

using Connector = Tebik::UiPresetConnector;

// Shares of the table width for the six columns of the EQ table; they add up to 1.
const QList<double> kEqColumnFractions{0.09, 0.30, 0.22, 0.15, 0.15, 0.09};

Tebik::TIAddr eqTabInputAddr(int input, const char *tag)
{
    return Tebik::deviceInputAddr(input).child(QString::fromLatin1(tag));
}

Tebik::TIAddr eqTabOutputAddr(int output, const char *tag)
{
    return Tebik::deviceOutputAddr(output).child(QString::fromLatin1(tag));
}

Tebik::CautiousDoubleSpinBox *eqTabGainBox(QWidget *parent)
{
    auto *box = Zuv::Designer::newNumberBox(parent);
    box->setSuffix(QStringLiteral(" dB"));
    box->setDecimals(1);
    return box;
}

} // namespace

EqConfigurationWidget::EqConfigurationWidget(PresetManager *presetManager, QWidget *parent)
    : AbstractConfigurationWidget(presetManager, false, false, parent)
    , mConnector(new Connector(preset(), this))
    , mInputTabs(new QTabWidget(this))
{
    Zuv::Designer::initDesignerResources();
    connect(mInputTabs, &QTabWidget::currentChanged, this, &EqConfigurationWidget::currentInputChanged);
    // A preset without input gains shows no input section at all.
    mConnector->setElementStateFunction(mInputTabs, [](const Connector::PresetProxy &proxy) {
        // Input 0 stands for all inputs: if it has no gain value, the whole tab widget is hidden.
        return proxy.value(eqTabInputAddr(0, "gain")).isValid() ? Connector::Enabled : Connector::Hidden;
    });
}

QString EqConfigurationWidget::title() const
{
    return tr("EQ / Gain");
}

QString EqConfigurationWidget::copyButtonText() const
{
    return tr("Copy EQs to ...");
}

int EqConfigurationWidget::currentInput() const
{
    // This is -1 while there are no tabs. Tabs are added in input order, so the tab index is the
    // input index.
    return mInputTabs->currentIndex();
}

void EqConfigurationWidget::setCurrentInput(int input)
{
    mInputTabs->setCurrentIndex(input);
}

QWidget *EqConfigurationWidget::createHeaderWidget()
{
    // Pages are made before the number of inputs is known, and their position in mInputPages is
    // the input they edit. They stay hidden until updateInputTabs() gives them a tab.
    for (int i = 0; i < maxInputPages; ++i) {
        auto *page = new QWidget(this);
        auto *layout = new QVBoxLayout(page);
        // Master and room editor work on the same model and the same input address. They differ in
        // their title and room EQ mode, so a change to the model concerns both.
        auto *model = new DeveloperEqTableModel(this);
        const Tebik::TIAddr input = Tebik::deviceInputAddr(i);

        auto *master = new EqEditor(page);
        master->setup(preset(), model, tr("Master EQ"), input, configRepo(), true);
        master->setRoomEqMode(2);
        master->setColumnWidths(kEqColumnFractions);
        auto *room = new EqEditor(page);
        room->setup(preset(), model, tr("Room EQ"), input, configRepo(), true);
        room->setRoomEqMode(1);
        room->setColumnWidths(kEqColumnFractions);
        // The tab's page scrolls: both lists show all their bands in it.
        master->setShowsEveryRow(true);
        room->setShowsEveryRow(true);

        auto *form = new QFormLayout;
        // In a narrow column the delay's boxes go below their label rather than being cut.
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
        auto *gain = eqTabGainBox(page);
        mConnector->connectEditor(gain, eqTabInputAddr(i, "gain"));
        mConnector->addRangeWidget(gain);
        auto *delay = new Tebik::DelayEditor(page);
        mConnector->connectEditor(delay, eqTabInputAddr(i, "delay"));
        mConnector->addRangeWidget(delay);
        form->addRow(tr("Input Gain"), gain);
        form->addRow(tr("Input Delay"), delay);

        auto *masterGroup = new QGroupBox(tr("Master EQ"), page);
        (new QVBoxLayout(masterGroup))->addWidget(master);
        auto *roomGroup = new QGroupBox(tr("Room EQ"), page);
        (new QVBoxLayout(roomGroup))->addWidget(room);
        layout->addWidget(masterGroup);
        layout->addLayout(form);
        layout->addWidget(roomGroup);

        page->hide();
        mInputPages.append(page);
        mMasterEditors.append(master);
        mRoomEditors.append(room);
        mMasterGroups.append(masterGroup);
        // The input delays go into the same list as the output delays, so the order of this list
        // says nothing about which channel an editor belongs to.
        mDelayEditors.append(delay);
    }
    // From here on a single changed value is followed by onValueChanged(). A change in the number
    // of inputs is picked up only by updateInputTabs().
    connect(preset(), &Tebik::DPreset::valueChanged, this, &EqConfigurationWidget::onValueChanged);
    return mInputTabs;
}

void EqConfigurationWidget::buildOutputPage(QWidget *page, int output)
{
    auto *layout = new QVBoxLayout(page);
    auto *mute = new QPushButton(tr("Mute"), page);
    // The object names set on this page tell its editors apart, since mute and gain are not kept
    // in members.
    mute->setObjectName(QStringLiteral("mute"));
    mute->setCheckable(true);
    QIcon icon(QStringLiteral(":/icons-mono/speaker32.png"));
    // The second image belongs to the icon's On state, so the checked button shows the muted
    // speaker without any code for the toggle.
    icon.addFile(QStringLiteral(":/icons-mono/speakermute32.png"), QSize(), QIcon::Normal, QIcon::On);
    mute->setIcon(icon);
    mute->setProperty("muteButton", true);
    mConnector->connectEditor(mute, eqTabOutputAddr(output, "mute"));
    layout->addWidget(mute);

    auto *form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    auto *gain = eqTabGainBox(page);
    gain->setObjectName(QStringLiteral("gain"));
    mConnector->connectEditor(gain, eqTabOutputAddr(output, "gain"));
    mConnector->addRangeWidget(gain);
    auto *delay = new Tebik::DelayEditor(page);
    delay->setObjectName(QStringLiteral("post-fir-delay"));
    mConnector->connectEditor(delay, eqTabOutputAddr(output, "post-fir-delay"));
    // Like the input editors, gain and delay are also registered as range widgets; the mute button
    // has no range and is only connected.
    mConnector->addRangeWidget(delay);
    form->addRow(tr("Gain"), gain);
    form->addRow(tr("Delay"), delay);
    layout->addLayout(form);
    mDelayEditors.append(delay);
}

// Nothing to do for a single page: its editors hang on mConnector, and updateInputTabs() refreshes
// them together with those of the inputs.
void EqConfigurationWidget::updateOutputPage(int)
{
}

void EqConfigurationWidget::afterRefresh()
{
    updateInputTabs();
}

void EqConfigurationWidget::updateInputTabs()
{
    // The delay editors get step mode and sample rate first, so both already match the preset when
    // the connector refreshes the editors.
    applyDelayStepMode();
    applySampleRate();
    mConnector->refreshAll();

    const int n = preset()->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input"));
    // removeTab() takes a page out without deleting it, so the same pages and their editors can be
    // added again. Emptying and refilling the tabs also changes the current tab, so
    // currentInputChanged can be emitted along the way.
    while (mInputTabs->count() > 0)
        mInputTabs->removeTab(0);
    for (int i = 0; i < mInputPages.size(); ++i) {
        QWidget *page = mInputPages.at(i);
        // With three inputs, pages 0 to 2 get tabs and the rest are hidden. Inputs beyond the
        // number of pages get no tab.
        if (i < n) {
            const Tebik::TIAddr type = eqTabInputAddr(i, "inputtype");
            // An input without an "inputtype" is named like type 0.
            const int t = preset()->contains(type) ? Tebil::enumValueOf(preset()->value(type)) : 0;
            qDebug() << "update input tabs..." << t;
            mInputTabs->addTab(page, Tebik::inputSelectionNames.value(t));
            page->show();
        } else {
            page->hide();
        }
    }
}

void EqConfigurationWidget::onValueChanged(const Tebik::TIAddr &addr)
{
    // last() needs a non-empty address, so an empty one is dropped before its tag is read.
    if (addr.isEmpty())
        return;
    const QString &tag = addr.last().tag;
    // The tag before the last must be "input", and its index picks the tab. A change at input 1
    // renames tab 1 in place, without rebuilding the tabs. An index without a tab is ignored.
    if (tag == QLatin1String("inputtype") && addr.size() >= 2 && addr.at(addr.size() - 2).tag == QLatin1String("input")) {
        const int input = addr.at(addr.size() - 2).index;
        if (input >= 0 && input < mInputTabs->count())
            mInputTabs->setTabText(input, Tebik::inputSelectionNames.value(Tebil::enumValueOf(preset()->value(addr))));
    } else if (tag == QLatin1String("samplerate")) {
        // Only the last tag is compared here, wherever in the preset it stands. The new rate is
        // read from the preset as a whole, not from the address.
        applySampleRate();
    } else if (tag == QLatin1String("required-hw-features")) {
        applyDelayStepMode();
    }
}

void EqConfigurationWidget::applySampleRate()
{
    const double rate = Tebil::presetSampleRate(*preset());
    // Covers input and output delays alike. An editor missing from mDelayEditors would keep its
    // old rate.
    for (Tebik::DelayEditor *editor : std::as_const(mDelayEditors))
        editor->setSampleRate(rate);
}

void EqConfigurationWidget::applyDelayStepMode()
{
    const bool single = Tebil::singleSampleDelaySteps(*preset());
    for (Tebik::DelayEditor *editor : std::as_const(mDelayEditors))
        editor->setSingleSampleSteps(single);
}

void EqConfigurationWidget::copyTo(Tebik::DPreset *target)
{
    // Mute and gain of the outputs go along with the EQs. Delays and input gains are not copied.
    for (const char *pattern : {"/device/output[*]/mute", "/device/output[*]/gain"})
        Tebik::copyPresetValuesUnder(*preset(), *target, Tebik::TIBAList::fromString(QString::fromLatin1(pattern)));
    // The result tells how the input counts compare: 1 if the target has more inputs, 2 if it has
    // fewer. Copying from two inputs to four gives 1 and the first warning, from four to two gives
    // 2 and the second. Any other result passes without a message. The warnings come after the
    // copying, so they report and do not ask.
    const int result = Tebik::copyChildrenMatching(*preset(), *target,
                                                   Tebik::TIBAList::fromString(QStringLiteral("/device/input[*]")),
                                                   QStringLiteral("eq"));
    if (result == 1) {
        Tebik::Prompt::instance().warning(
            this, tr("Some target channels could not be set..."),
            tr("The target preset has more input channels than this one, therefore not all EQs on the target are set."));
    } else if (result == 2) {
        Tebik::Prompt::instance().warning(
            this, tr("Some channels could not be copied..."),
            tr("The target preset has fewer input channels than this one, therefore not all EQs could be copied."));
    }
}
