/*
 * Lets the user edit a preset's crossover: a header with the type, the shared target level and
 * latency and a tab per input, and for each output a page with its FIR and IIR editors. Input
 * pages are built once, up to a fixed maximum, and later only regrouped, shown or hidden. The
 * connector binds single widgets to single preset values and derives their visibility from state
 * functions. What depends on several values (tabs, plotted curves, warning, FIR strategies) is
 * brought up to date by onValueChanged() according to the tag that changed, or as a whole by
 * afterRefresh(). Results of the signal flow simulation arrive as signals and are passed to the
 * FIR editor of their output. Copying to another preset goes by position, which is why canCopyTo()
 * compares the outputs and their crossover maps.
 */
#include "zuv/designer/crossoverconfigurationwidget.h"

#include "zuv/designer/crossover/crossovercontrol.h"
#include "zuv/designer/crossover/crossoverfireditor.h"
#include "zuv/designer/crossover/targetfreqeditor.h"
#include "zuv/designer/designerresources.h"
#include "zuv/designer/developertablemodels.h"
#include "zuv/designer/eqeditor.h"

#include "tebil/curves/signalflowsim.h"
#include "tebil/designer/firstate.h"
#include "tebil/designer/presetmanager.h"
#include "tebil/designer/targetfrcache.h"
#include "tebil/designer/xovertypelistmodel.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/rules/inputrouting.h"

#include "zuv/designer/numberbox.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/util/keeptogether.h"
#include "tebik/widgets/containers/accordeonwidget.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/frequencydoublespinbox.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/prompt.h"

#include <QCheckBox>
#include <QDebug>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace CrossoverTabDetail {

using Connector = Tebik::UiPresetConnector;
using Proxy = Tebik::UiPresetConnector::PresetProxy;

const QString kDevice = QStringLiteral("device");
const QString kOutput = QStringLiteral("output");
const QString kInput = QStringLiteral("input");
const QString kCrossoverFir = QStringLiteral("crossover-fir");

// These numbers are the values stored under xover-type. Type 1 has no name here but is still
// handled: hasFirTargets() accepts it, while hasTargetSpl() and hasIirFilters() do not.
constexpr int kTypeOff = 0;
constexpr int kTypeFirCompensated = 2;
constexpr int kTypeIir = 3;
constexpr int kTypeCustom = 4;
constexpr int kTypeAutoLcpm = 5;
//! The configuration type whose analog input adds a fixed system latency.
constexpr int kAnalogLatencyConfigType = 6500;

// Full address of a value directly under the device. State functions read through the proxy with
// full addresses like this one, whereas connectEditor() is given addresses relative to the
// connector's base, without the leading device tag.
Tebik::TIAddr deviceChild(const QString &tag)
{
    return Tebik::TIAddr{kDevice, tag};
}

// Full address of a value of one output, for reads through the proxy or the preset. The tag must
// be plain Latin-1.
Tebik::TIAddr outputChild(int output, const char *tag)
{
    return Tebik::deviceOutputAddr(output).child(QString::fromLatin1(tag));
}

//! The crossover type the state functions see; a preset without one is Off.
int xoverType(const Proxy &proxy)
{
    const QVariant value = proxy.value(deviceChild(QStringLiteral("xover-type")));
    return value.isValid() ? Tebil::enumValueOf(value) : kTypeOff;
}

// For elements that are either usable or absent; it never yields Disabled. State functions that
// need the greyed state return it themselves.
Connector::ElementState shownIf(bool shown)
{
    return shown ? Connector::Enabled : Connector::Hidden;
}

// Defined by exclusion: everything but Off (0) and IIR (3) counts, so a type number added later
// has FIR targets unless it is excluded here.
bool hasFirTargets(int type)
{
    return type != kTypeOff && type != kTypeIir;
}

// True for 3 and 4. Custom is the one type for which this and hasFirTargets() both hold, so its
// output pages can offer FIR and IIR settings together.
bool hasIirFilters(int type)
{
    return type == kTypeIir || type == kTypeCustom;
}

// Narrower than hasFirTargets(): for type 1 the latency is shown and the level is not.
bool hasTargetSpl(int type)
{
    return type == kTypeFirCompensated || type == kTypeCustom || type == kTypeAutoLcpm;
}

//! A box bound to output 0's value, usable while the lock carries that value to every output.
Connector::StateFunction lockedValueState(const QString &lockTag, bool (*typeShows)(int))
{
    // The tag and the function pointer are captured by value, because the returned function is
    // called long after the arguments of this call are gone.
    return [lockTag, typeShows](const Proxy &proxy) {
        // Every address is read before deciding, so that each is watched.
        const int type = xoverType(proxy);
        const bool locked = proxy.value(deviceChild(lockTag)).toBool();
        if (!typeShows(type))
            return Connector::Hidden;
        // Hiding takes precedence over the lock. With hasTargetSpl, type 3 gives Hidden whatever
        // the lock says; type 4 gives Enabled when locked and Disabled when not, since output 0's
        // value then no longer stands for the others.
        return locked ? Connector::Enabled : Connector::Disabled;
    };
}

// Parses an address pattern in which [*] stands for every index, such as
// /device/output[*]/measurement-id.
Tebik::TIBAList patternOf(const QString &text)
{
    return Tebik::TIBAList::fromString(text);
}

} // namespace CrossoverTabDetail

using namespace CrossoverTabDetail;

// Creates the widgets of the header and wires the signals, but no input or output pages. Preset
// changes can therefore arrive while the page lists are still empty, which onValueChanged() checks
// for.
CrossoverConfigurationWidget::CrossoverConfigurationWidget(PresetManager *presetManager, QWidget *parent)
    : AbstractConfigurationWidget(presetManager, true, true, parent)
    , mSignalFlowSim(presetManager->signalFlowSim())
    , mConnector(new Tebik::UiPresetConnector(preset(), this))
    , mTypeModel(new XoverTypeListModel(this))
    , mTypeChoice(new Tebik::CautiousComboBox(this))
    , mInputTabs(new QTabWidget(this))
    , mWarningLabel(new QLabel(this))
    , mTargetLatencyLabel(new QLabel(this))
    , mTargetSplLabel(new QLabel(this))
    , mTargetSplBox(Zuv::Designer::newNumberBox(this))
    , mSplLockButton(new QPushButton(this))
    , mTargetLatencyBox(Zuv::Designer::newNumberBox(this))
    , mLatencyLockButton(new QPushButton(this))
{
    // Has to come before the icons and the pixmap below are loaded: Qt resolves paths that begin
    // with a colon only against resources already registered.
    Zuv::Designer::initDesignerResources();
    mTypeChoice->setObjectName(QStringLiteral("xoverTypeChoice"));
    mSplLockButton->setObjectName(QStringLiteral("splLockButton"));
    mLatencyLockButton->setObjectName(QStringLiteral("latencyLockButton"));
    mTargetSplBox->setObjectName(QStringLiteral("targetSplBox"));
    mTargetLatencyBox->setObjectName(QStringLiteral("targetLatencyBox"));
    mWarningLabel->setObjectName(QStringLiteral("compensationWarning"));

    setUpLockButton(mSplLockButton, mTargetSplBox);
    setUpLockButton(mLatencyLockButton, mTargetLatencyBox);

    mTypeChoice->setModel(mTypeModel);
    // From here on, addresses given to connectEditor() start below the device:
    // output/crossover-fir/target-spl, not device/output/crossover-fir/target-spl.
    mConnector->setBaseAddress(Tebik::TIAddr{kDevice});

    connect(preset(), &Tebik::DPreset::valueChanged, this, &CrossoverConfigurationWidget::onValueChanged);
    connect(mInputTabs, &QTabWidget::currentChanged, this, &CrossoverConfigurationWidget::currentInputChanged);
    // The manager may have no simulation. The slots are connected only when there is one, so
    // onFirCompleted() can use mSignalFlowSim without testing it.
    if (mSignalFlowSim) {
        connect(mSignalFlowSim, &Tebil::SignalFlowSim::resultInvalidated, this,
                &CrossoverConfigurationWidget::onFirInvalidated);
        connect(mSignalFlowSim, &Tebil::SignalFlowSim::resultCompleted, this,
                &CrossoverConfigurationWidget::onFirCompleted);
    }

    mWarningLabel->setPixmap(QPixmap(QStringLiteral(":/hmxdeveloper/warning_16x14.png")));
    mWarningLabel->setToolTip(tr("For speaker compensation to work,\nplease choose a measurement for each output."));

    mTargetSplBox->setSuffix(tr(" dB"));
    mTargetSplBox->setDecimals(1);
    mTargetSplBox->setRange(0, 200);
    mTargetSplBox->setValue(100);
    // Without this, typing 105 would report 1, 10 and 105 in turn, and each would be taken as an
    // edit. Now the value is reported once the entry is finished.
    mTargetSplBox->setKeyboardTracking(false);

    mTargetLatencyBox->setSuffix(tr(" ms"));
    mTargetLatencyBox->setDecimals(1);
    mTargetLatencyBox->setValue(5);
    mTargetLatencyBox->setKeyboardTracking(false);
    // Qt shows this text in place of the number when the box stands at its minimum, matching the
    // tool tips, which give 0 as the setting for minimal phase.
    mTargetLatencyBox->setSpecialValueText(tr("Min Phase"));
}

CrossoverConfigurationWidget::~CrossoverConfigurationWidget() = default;

QString CrossoverConfigurationWidget::title() const
{
    return tr("Crossover");
}

QString CrossoverConfigurationWidget::copyButtonText() const
{
    return tr("Copy Crossover to ...");
}

// The index of the tab is the index of the input, because rebuildInputTabs() adds the pages in
// input order. It is -1 while there are no tabs.
int CrossoverConfigurationWidget::currentInputIndex() const
{
    return mInputTabs->currentIndex();
}

// Makes the button a lock for the box: checked means locked, and a locked box is enabled because
// it then speaks for all outputs.
void CrossoverConfigurationWidget::setUpLockButton(QPushButton *button, Tebik::CautiousDoubleSpinBox *box)
{
    QIcon icon;
    // Off and On are the unchecked and checked states of the button, so Qt swaps the open and the
    // closed lock by itself when it is toggled.
    icon.addFile(QStringLiteral(":/icons-mono/unlock32.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/icons-mono/lock32.png"), QSize(), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setFixedWidth(24);
    button->setCheckable(true);
    button->setChecked(true);
    box->setMaximumWidth(100);
    // Connected after setChecked(true), so the initial check does not touch the box. Later toggles
    // enable or disable it at once.
    connect(button, &QPushButton::toggled, box, &QWidget::setEnabled);
}

// Builds the crossover group with all input pages and crossover points. Nothing is placed in a tab
// yet: rebuildInputTabs() does that once the preset's inputs are known, and repeats it when their
// types change.
QWidget *CrossoverConfigurationWidget::createHeaderWidget()
{
    // The locks can be seen only with the Custom type. The boxes beside them still follow the
    // stored lock values for the other types that show them.
    const auto lockState = [](const Proxy &proxy) { return shownIf(xoverType(proxy) == kTypeCustom); };
    mConnector->connectEditor(mSplLockButton, Tebik::TIAddr{QStringLiteral("spl-locked")}, lockState);
    mConnector->connectEditor(mLatencyLockButton, Tebik::TIAddr{QStringLiteral("delay-locked")}, lockState);
    mConnector->connectEditor(mTargetSplBox, Tebik::TIAddr{kOutput, kCrossoverFir, QStringLiteral("target-spl")},
                              lockedValueState(QStringLiteral("spl-locked"), hasTargetSpl));
    // Uses hasFirTargets rather than hasTargetSpl, so the latency can also be edited for type 1,
    // where the level row has nothing to show.
    mConnector->connectEditor(mTargetLatencyBox,
                              Tebik::TIAddr{kOutput, kCrossoverFir, QStringLiteral("target-delay")},
                              lockedValueState(QStringLiteral("delay-locked"), hasFirTargets));
    mConnector->addRangeWidget(mTargetLatencyBox);

    Tebik::setUseData(mTypeChoice);
    mConnector->connectEditor(mTypeChoice, Tebik::TIAddr{QStringLiteral("xover-type")});
    // The preset holds the type as an enumeration, the rows as plain numbers.
    mConnector->setValueConverters(
        mTypeChoice, [](const QVariant &value) { return value; },
        [](const QVariant &value) { return QVariant(Tebil::enumValueOf(value)); });

    auto *group = new QGroupBox(tr("Crossover Control"), this);
    group->setObjectName(QStringLiteral("crossoverControlGroup"));
    auto *groupLayout = new QVBoxLayout(group);

    auto *typeRow = new QHBoxLayout;
    mTypeChoice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    typeRow->addWidget(mTypeChoice);
    typeRow->addWidget(mWarningLabel);
    groupLayout->addLayout(typeRow);

    auto *form = new QFormLayout;
    auto *splRow = new QHBoxLayout;
    splRow->addWidget(mTargetSplBox);
    splRow->addWidget(mSplLockButton);
    splRow->addStretch();
    auto *latencyRow = new QHBoxLayout;
    latencyRow->addWidget(mTargetLatencyBox);
    latencyRow->addWidget(mLatencyLockButton);
    latencyRow->addStretch();
    // The level in digital full scale makes the label longer than the form's label column: it wraps.
    mTargetSplLabel->setWordWrap(true);
    form->addRow(mTargetSplLabel, splRow);
    form->addRow(mTargetLatencyLabel, latencyRow);
    groupLayout->addLayout(form);
    groupLayout->addWidget(mInputTabs);

    // Pages are made for the largest supported number of inputs, whatever the preset has. The
    // lists filled at the end of each round grow together, so index g means input g in all of
    // them.
    for (int g = 0; g < maxInputPages; ++g) {
        auto *page = new QWidget(this);
        // The page is a child of this widget but in no tab yet; if it were not hidden, it would
        // appear on top of the other contents when the parent is shown.
        page->hide();
        auto *pageLayout = new QVBoxLayout(page);
        auto *pointLayout = new QVBoxLayout;
        const Tebik::TIAddr input = Tebik::deviceInputAddr(g);

        auto *targetEditor = new TargetFrEqEditor(presetManager(), this);
        // An editor is bound to its preset address only once, so page g belongs to input g for
        // good. A change in the number of inputs alters which pages have tabs, not what they edit.
        targetEditor->setPreset(preset(), input, configRepo());
        auto *accordeon = new Tebik::AccordeonWidget(page);
        accordeon->addItem(targetEditor, tr("Target Responses"), 1);

        auto *row = new QWidget(page);
        row->setObjectName(QStringLiteral("phaseVariationRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->addWidget(new QLabel(QStringLiteral("Allow phase variation below"), row));
        auto *phaseBox = new Tebik::FrequencyDoubleSpinBox(false, row);
        phaseBox->setObjectName(QStringLiteral("hfPhaseFixedBox"));
        phaseBox->setToolTip(
            tr("Below this frequency, the phase may be varied by the optimizer in order to achieve a frequency "
               "response as close as possible to the target. Above this frequency, linear phase is forced as far "
               "as possible."));
        rowLayout->addWidget(phaseBox);
        rowLayout->addStretch();
        const Tebik::TIAddr phaseAddr{kInput, g, QStringLiteral("hf-phase-fixed")};
        mConnector->connectEditor(phaseBox, phaseAddr);
        mConnector->addRangeWidget(phaseBox);

        pageLayout->addLayout(pointLayout);
        pageLayout->addWidget(row);
        pageLayout->addWidget(accordeon);

        mInputPages.append(page);
        mPointLayouts.append(pointLayout);
        mAccordeons.append(accordeon);
        mTargetEditors.append(targetEditor);
        mPhaseRows.append(row);
        // The same value as phaseAddr, written in full: the state function reads it through the
        // proxy, which does not add the connector's base.
        const Tebik::TIAddr fullPhaseAddr = input.child(QStringLiteral("hf-phase-fixed"));
        // The state is set on the row and not on the box, so that the text beside the box
        // disappears with it. An input without the value gets no row even when the type is 5.
        mConnector->setElementStateFunction(row, [fullPhaseAddr](const Proxy &proxy) {
            const int type = xoverType(proxy);
            return shownIf(type == kTypeAutoLcpm && proxy.exists(fullPhaseAddr));
        });
    }

    // One control per possible crossover point, created hidden and without a layout.
    // rebuildInputTabs() puts each on the page of an input whose type it fits.
    for (int k = 0; k < crossoverPointCount; ++k) {
        auto *control = new CrossoverControl(preset(), k, this);
        control->hide();
        mCrossoverControls.append(control);
        const Tebik::TIAddr locked =
            Tebik::TIAddr{kDevice}.child(QStringLiteral("xover-lock"), k).child(QStringLiteral("frequency-locked"));
        mConnector->setElementStateFunction(control, [locked](const Proxy &proxy) {
            const int type = xoverType(proxy);
            // Tests whether the value exists, not whether it is true: a point whose frequency is
            // unlocked holds false, which is still a valid value, and stays on show. Only a point
            // the preset does not have is hidden.
            const bool present = proxy.value(locked).isValid();
            return hasFirTargets(type) && present ? Connector::Disabled : Connector::Hidden;
        });
    }

    mConnector->setElementStateFunction(mInputTabs,
                                        [](const Proxy &proxy) { return shownIf(hasFirTargets(xoverType(proxy))); });
    mConnector->setElementStateFunction(mTargetLatencyLabel,
                                        [](const Proxy &proxy) { return shownIf(hasFirTargets(xoverType(proxy))); });
    mConnector->setElementStateFunction(mTargetSplLabel,
                                        [](const Proxy &proxy) { return shownIf(hasTargetSpl(xoverType(proxy))); });
    return group;
}

// Must be called for outputs 0, 1, 2 and so on in that order: the editors are appended to lists
// that updateOutputPage() and firEditorOf() later index by output number.
void CrossoverConfigurationWidget::buildOutputPage(QWidget *page, int output)
{
    auto *layout = new QVBoxLayout(page);
    auto *firEditor = new CrossoverFirEditor(presetManager(), preset(), output, page);

    auto *userControllable = new QCheckBox(tr("User Controllable Crossover"), page);
    userControllable->setObjectName(QStringLiteral("userControllableCrossover"));
    userControllable->setToolTip(tr("If checked, IIR filters for this output\nmay later be modified by the user"));
    const Tebik::TIAddr special = outputChild(output, "is-special");
    const Tebik::TIAddr configurable = outputChild(output, "iirs-configurable");
    // Three conditions must hold together: the output is marked is-special, the type is IIR or
    // Custom, and the preset has the value for this output.
    mConnector->connectEditor(
        userControllable, Tebik::TIAddr{kOutput, output, QStringLiteral("iirs-configurable")},
        [special, configurable](const Proxy &proxy) {
            const int type = xoverType(proxy);
            const bool isSpecial = proxy.value(special).toBool();
            return shownIf(isSpecial && hasIirFilters(type) && proxy.exists(configurable));
        });

    auto *iirGroup = new QGroupBox(page);
    iirGroup->setObjectName(QStringLiteral("iirFilterGroup"));
    auto *iirLayout = new QVBoxLayout(iirGroup);
    iirLayout->setContentsMargins(0, 0, 0, 0);
    auto *iirEditor = new EqEditor(iirGroup);
    iirEditor->setup(preset(), new HmxDeveloperFilterTableModel(this), tr("IIR Filter"), Tebik::deviceOutputAddr(output),
                     configRepo(), false);
    iirLayout->addWidget(iirEditor);
    mConnector->setElementStateFunction(iirGroup, [](const Proxy &proxy) {
        return hasIirFilters(xoverType(proxy)) ? Connector::Disabled : Connector::Hidden;
    });

    auto *invert = new QPushButton(tr("Invert Phase"), page);
    invert->setObjectName(QStringLiteral("invertPhase"));
    invert->setCheckable(true);
    const Tebik::TIAddr inversion = outputChild(output, "phase-inversion");
    // Shown wherever the preset has the value, whatever the crossover type. A stored false,
    // meaning not inverted, is valid and keeps the button visible.
    mConnector->connectEditor(invert, Tebik::TIAddr{kOutput, output, QStringLiteral("phase-inversion")},
                              [inversion](const Proxy &proxy) { return shownIf(proxy.value(inversion).isValid()); });

    layout->addWidget(firEditor);
    layout->addWidget(userControllable);
    layout->addWidget(iirGroup);
    layout->addWidget(invert);
    // With the crossover off only the button is left: it stays at the top of its page.
    layout->addStretch(1);

    mFirEditors.append(firEditor);
    mIirGroups.append(iirGroup);
    mIirEditors.append(iirEditor);
}

void CrossoverConfigurationWidget::updateOutputPage(int output)
{
    mFirEditors.at(output)->refresh();
}

void CrossoverConfigurationWidget::afterInit()
{
    updateDescriptionRestrictions();
    // With the crossover off an output page holds its phase button alone: the pane below says what else goes there.
    QWidget *content = scrollArea()->widget();
    mOffHint = new Tebik::EmptyRoomHint(
        content,
        [this, content] {
            // An empty rectangle leaves the hint no room, which is how it goes away once a type is
            // chosen. The function is evaluated again when onValueChanged() updates the hint after
            // a change of type.
            if (Tebik::presetXoverType(preset()) != kTypeOff)
                return QRect();
            QRect room = content->rect();
            // QRect::bottom() is the last row inside the rectangle, hence the + 1. Tabs at y 40
            // with a height of 200 end at row 239, so the room starts at 240; if the content is
            // only 240 high, the room is invalid and an empty rectangle is returned.
            room.setTop(outputTabWidget()->geometry().bottom() + 1);
            return room.isValid() ? room : QRect();
        },
        tr("Choose a crossover type above to split the signal between the outputs: this tab then holds each "
           "output's FIR or IIR crossover filters."));
}

// Brings everything derived from the preset up to date. The controls are refreshed before
// rebuildInputTabs(), which sorts them by their inputType(), and the connector comes last, so that
// the element states are applied to the final arrangement.
void CrossoverConfigurationWidget::afterRefresh()
{
    updateDescriptionRestrictions();
    updateCompensationWarning();
    fitTabsToCurrentPage();
    updateTargetOutputs();
    for (CrossoverControl *control : std::as_const(mCrossoverControls))
        control->refresh();
    rebuildInputTabs();
    updateTargetCurves();
    updateTargetLabels();
    mConnector->refreshAll();
}

void CrossoverConfigurationWidget::afterPageStatesUpdated()
{
    for (CrossoverControl *control : std::as_const(mCrossoverControls))
        control->updateTitle();
}

void CrossoverConfigurationWidget::recomputeFirRequested()
{
    invalidateGeneratedFirs(preset());
}

int CrossoverConfigurationWidget::blockReason() const
{
    return firBlockReason(preset());
}

// Adapts the type list and the IIR titles to the preset's description. A preset without a
// description counts as unrestricted. It needs the IIR groups to exist, as it writes their titles.
void CrossoverConfigurationWidget::updateDescriptionRestrictions()
{
    const bool restricted = preset()->description() && preset()->description()->name() == QLatin1String("vx4");
    mTypeModel->setAllTypesAllowed(!restricted);
    const QString title = restricted ? tr("IIR Filter (NOT EXPORTED)") : tr("IIR Filter");
    for (QGroupBox *group : std::as_const(mIirGroups))
        group->setTitle(title);
}

// Shows the warning for types 2 and 5 as soon as one output has no measurement, which is stored as
// id 0. Ids 7, 0 and 12 show it; 7, 3 and 12 do not. Custom is left out although it has a target
// level.
void CrossoverConfigurationWidget::updateCompensationWarning()
{
    const int type = Tebik::presetXoverType(preset());
    bool missing = false;
    if (type == kTypeFirCompensated || type == kTypeAutoLcpm) {
        const QVariantList ids =
            Tebik::valuesUnder(*preset(), patternOf(QStringLiteral("/device/output[*]/measurement-id")));
        for (const QVariant &id : ids)
            missing = missing || id.toInt() == 0;
    }
    mWarningLabel->setVisible(missing);
}

// Lays out the tabs anew from the number and types of the preset's inputs. The pages themselves
// survive, since removeTab() takes a page out without deleting it.
void CrossoverConfigurationWidget::rebuildInputTabs()
{
    const int n = preset()->childCount(Tebik::TIAddr{kDevice}, kInput);
    // Removing and adding tabs moves the current index several times. With the tab widget's
    // signals blocked, listeners get at most the one currentInputChanged() emitted at the end.
    const QSignalBlocker blocker(mInputTabs);
    const int current = mInputTabs->currentIndex();
    while (mInputTabs->count() > 0)
        mInputTabs->removeTab(0);
    for (int g = 0; g < std::min(n, int(maxInputPages)); ++g) {
        QVBoxLayout *layout = mPointLayouts.at(g);
        // Deletes the layout item only. The control it held lives on, still listed in
        // mCrossoverControls, and is placed again below.
        while (layout->count() > 0)
            delete layout->takeAt(0);
        const Tebik::TIAddr typeAddr = Tebik::deviceInputAddr(g).child(QStringLiteral("inputtype"));
        // An input without a type value is treated as type 0, both for the tab's name and for the
        // points that fit it.
        const int type = preset()->contains(typeAddr) ? Tebil::enumValueOf(preset()->value(typeAddr)) : 0;
        const QSet<int> compatible = Tebil::compatibleInputTypes(type);
        for (CrossoverControl *control : std::as_const(mCrossoverControls)) {
            // A widget lives in one layout: a point fitting several inputs ends up on the last.
            if (compatible.contains(control->inputType()))
                layout->addWidget(control);
        }
        mInputTabs->addTab(mInputPages.at(g), Tebik::inputtypeName(type));
    }
    if (current >= 0 && current < mInputTabs->count())
        mInputTabs->setCurrentIndex(current);
    // Reports a change only if the old tab could not be restored. With tab 2 current and only two
    // inputs left, the index is now 0 and the signal is sent; on the first build it goes from -1
    // to 0 and is sent as well.
    if (mInputTabs->currentIndex() != current)
        Q_EMIT currentInputChanged();
}

// Decides for each input which outputs are plotted beside its target: those of a compatible input
// type whose FIR crossover is active. All possible outputs are visited, so that curves of outputs
// that no longer qualify are switched off too.
void CrossoverConfigurationWidget::updateTargetOutputs()
{
    for (int g = 0; g < mTargetEditors.size(); ++g) {
        const Tebik::TIAddr input = Tebik::deviceInputAddr(g);
        for (int j = 0; j < maxOutputPages; ++j) {
            const Tebik::TIAddr active = outputChild(j, "crossover-fir").child(QStringLiteral("active"));
            const bool shown = Tebil::inputTypesCompatible(*preset(), input, Tebik::deviceOutputAddr(j))
                && preset()->contains(active) && preset()->value(active).toBool();
            mTargetEditors.at(g)->setOutputCurveVisible(shown, j);
        }
    }
}

// Computes the curves once and gives all editors the same shared, constant result. Each call makes
// a new result and leaves the one handed out before unchanged.
void CrossoverConfigurationWidget::updateTargetCurves()
{
    mTargetCurves = crossoverTargetsForPlot(preset());
    for (TargetFrEqEditor *editor : std::as_const(mTargetEditors))
        editor->setOutputCurves(mTargetCurves);
}

void CrossoverConfigurationWidget::updateTargetLabels()
{
    const Tebik::AmplifierCharacteristic *amplifier = Tebil::amplifierCharacteristic(*preset());
    // A context without an amplifier model gets the level most device types have.
    const double level = amplifier ? Tebik::defaultDeviceTypeLevelDb(*amplifier) : Tebik::otherDeviceTypesLevelDb;
    if (preset()->configTypeId() == kAnalogLatencyConfigType) {
        mTargetLatencyLabel->setText(tr("Target Latency (w/o 2.54 ms system)"));
        mTargetLatencyLabel->setToolTip(
            tr("Target Latency excluding 2.54 ms system latency from Analog In\nSet to 0 for Minimal Phase"));
        mTargetLatencyBox->setToolTip(tr("+ 2.54 ms system latency from Analog In\n0 → Minimal Phase"));
    } else {
        mTargetLatencyLabel->setText(tr("Target Latency"));
        mTargetLatencyLabel->setToolTip(tr("Target Latency (not including system latency)\nSet to 0 for Minimal Phase"));
        mTargetLatencyBox->setToolTip(tr("+ system latency\n0 → Minimal Phase"));
    }
    // The label wraps in the form's label column: between the two levels, each read whole.
    mTargetSplLabel->setText(tr("Target SPL @ %1 / %2")
                                 .arg(Tebik::keptWhole(tr("0 dBu analog")),
                                      Tebik::keptWhole(tr("%1 dBFS digital").arg(-level, 0, 'f', 1))));
}

// Tells whether a change at this address alters the plotted crossover targets. The overlap values
// lie under xover-lock and are recognised by tag alone; the other tags count only below
// crossover-fir, where a change to frequency[0] matters and one to taps does not. Any address that
// passes through eq there counts, whatever its last tag.
bool CrossoverConfigurationWidget::affectsTargetCurves(const Tebik::TIAddr &addr)
{
    if (addr.isEmpty())
        return false;
    const QString &tag = addr.last().tag;
    if (tag == QLatin1String("overlap-active") || tag == QLatin1String("overlap-ratio"))
        return true;
    if (!addr.containsTag(kCrossoverFir))
        return false;
    return tag == QLatin1String("low-pass-only") || tag == QLatin1String("characteristic")
        || tag == QLatin1String("order") || tag == QLatin1String("frequency") || addr.containsTag(QStringLiteral("eq"));
}

// Called for every change in the preset and sorts it by the last tag of the address. The tests are
// independent of one another, so one change may trigger several updates. An empty address has no
// last tag, and before the pages exist there is nothing to update.
void CrossoverConfigurationWidget::onValueChanged(const Tebik::TIAddr &addr)
{
    if (addr.isEmpty() || mInputPages.isEmpty())
        return;
    const QString &tag = addr.last().tag;
    if (affectsTargetCurves(addr))
        updateTargetCurves();
    // Switching an output's crossover on or off does not change the curves, only which of them are
    // shown, so they are not computed again here.
    if (tag == QLatin1String("active") && addr.containsTag(kCrossoverFir)) {
        updateTargetOutputs();
        syncFirStrategies();
    }
    if (tag == QLatin1String("algorithm-id")) {
        // The value may just have been removed; it then counts as code 0 and takes the branch that
        // lifts a block.
        const int code = preset()->contains(addr) ? Tebil::enumValueOf(preset()->value(addr)) : 0;
        if (code == FirState::otherMeasurement) {
            showBlocked(4);
        } else {
            unblockIfResolved();
            syncFirStrategies();
        }
    }
    // The tag alone is not enough: only measurements assigned to an output matter for the warning.
    if (tag == QLatin1String("measurement-id") && addr.containsTag(kOutput))
        updateCompensationWarning();
    // The type of an input decides its tab's name, the crossover points on its page and the
    // outputs plotted with it, so both updates are needed.
    if (tag == QLatin1String("inputtype")) {
        rebuildInputTabs();
        updateTargetOutputs();
    }
    if (tag == QLatin1String("xover-type")) {
        updateCompensationWarning();
        fitTabsToCurrentPage();
        // The hint is created in afterInit(), and the type may change before that.
        if (mOffHint)
            mOffHint->update();
    }
    if (tag == QLatin1String("required-hw-features")) {
        for (CrossoverFirEditor *editor : std::as_const(mFirEditors))
            editor->updateTapsRange();
    }
}

void CrossoverConfigurationWidget::syncFirStrategies()
{
    for (CrossoverFirEditor *editor : std::as_const(mFirEditors))
        editor->syncStrategy();
}

// Finds the editor a simulation result belongs to. Null means the result is not an output's FIR or
// that no page was built for that output; both callers then ignore the signal.
CrossoverFirEditor *CrossoverConfigurationWidget::firEditorOf(const Tebil::FullCurveId &id) const
{
    if (id.kind != Tebil::FullCurveId::Fir || id.side != Tebil::FullCurveId::Output)
        return nullptr;
    return id.index >= 0 && id.index < mFirEditors.size() ? mFirEditors.at(id.index) : nullptr;
}

void CrossoverConfigurationWidget::onFirInvalidated(const Tebil::FullCurveId &id)
{
    // An empty optional marks the latency as unknown from the moment the filter is outdated until
    // onFirCompleted() supplies a new one.
    if (CrossoverFirEditor *editor = firEditorOf(id))
        editor->setLatency(std::nullopt);
}

void CrossoverConfigurationWidget::onFirCompleted(const Tebil::FullCurveId &id)
{
    if (CrossoverFirEditor *editor = firEditorOf(id))
        editor->setLatency(mSignalFlowSim->firImpulseCentre(id));
}

// Copies the crossover settings in groups: single values by pattern, then filters and EQ bands
// with everything beneath them, and the values of the inputs separately, because the number of
// inputs may differ between the presets.
void CrossoverConfigurationWidget::copyTo(Tebik::DPreset *target)
{
    static const char *const valuePatterns[] = {
        "/device/xover-type",
        "/device/output[*]/crossover-fir/active",
        "/device/output[*]/crossover-fir/low-pass-only",
        "/device/output[*]/crossover-fir/characteristic[*]",
        "/device/output[*]/crossover-fir/order[*]",
        "/device/output[*]/crossover-fir/frequency[*]",
        "/device/output[*]/crossover-fir/target-delay",
        "/device/output[*]/crossover-fir/taps",
        "/device/output[*]/crossover-fir/smoothing-oct-fraction",
        "/device/output[*]/crossover-fir/equalize-measurement",
        "/device/output[*]/crossover-fir/target-spl",
        "/device/output[*]/crossover-fir/ir-windowing",
        "/device/output[*]/crossover-fir/use-optimizer",
        "/device/output[*]/crossover-fir/window-parameter[*]",
        "/device/output[*]/crossover-fir/window-type[*]",
        "/device/output[*]/phase-inversion",
        "/device/delay-locked",
        "/device/spl-locked",
        "/device/xover-lock[*]/frequency-locked",
        "/device/xover-lock[*]/order-locked",
        "/device/xover-lock[*]/characteristic-locked",
        "/device/xover-lock[*]/overlap-active",
        "/device/xover-lock[*]/overlap-ratio",
    };
    for (const char *pattern : valuePatterns)
        copyWherePossible(target, QString::fromLatin1(pattern), false);
    copyUnderSharedInputs(target, QStringLiteral("hf-phase-fixed"), false);

    for (const char *pattern : {"/device/output[*]/filter[*]", "/device/output[*]/crossover-fir/eq[*]"})
        copyWherePossible(target, QString::fromLatin1(pattern), true);
    // Only this result is looked at: the phase limit above skips the same surplus inputs, and one
    // message is enough for both.
    const int skipped = copyUnderSharedInputs(target, QStringLiteral("global-fir-target"), true);
    if (skipped > 0) {
        qWarning() << "Target responses of" << skipped << "inputs not copied";
        Tebik::Prompt::instance().warning(
            this, tr("Some target responses could not be copied..."),
            tr("The target preset has fewer input channels than this one, therefore not all target responses "
               "could be copied."));
    }
}

// Copies the relative address for the inputs both presets have and returns how many source inputs
// had no counterpart. From 4 inputs to 2, inputs 0 and 1 are copied and 2 is returned; from 2 to 4
// the result is 0 and the target's other inputs stay as they were. The relative address must not
// begin with a slash.
int CrossoverConfigurationWidget::copyUnderSharedInputs(Tebik::DPreset *target, const QString &relative,
                                                        bool subtrees)
{
    const Tebik::TIAddr device{kDevice};
    const int sourceInputs = preset()->childCount(device, kInput);
    const int targetInputs = target->childCount(device, kInput);
    // Input by input, so that a target with fewer inputs still gets those it has.
    for (int g = 0; g < std::min(sourceInputs, targetInputs); ++g)
        copyWherePossible(target, QStringLiteral("/device/input[%1]/").arg(g) + relative, subtrees);
    return std::max(0, sourceInputs - targetInputs);
}

// Outputs and crossover points are copied index by index, so both presets need the same number of
// outputs and the same assignment of points to outputs. The number of inputs is not compared,
// since copyUnderSharedInputs() copes with a difference. A null target or one without a device is
// refused.
bool CrossoverConfigurationWidget::canCopyTo(const Tebik::DPreset *target) const
{
    if (!target || !target->deviceItem() || Tebik::deviceOutputCount(*target) != Tebik::deviceOutputCount(*preset()))
        return false;
    const Tebik::TIBAList maps = patternOf(QStringLiteral("/device/xover-lock[*]/output-map[*]"));
    return Tebil::childEnumValues(*target, maps) == Tebil::childEnumValues(*preset(), maps);
}
