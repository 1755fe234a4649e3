/*
 * Shows each output channel found in a virtual matrix's preset as a page of a tool box, with the
 * channel's EQ table and the signal the simulation reports for it. VmPresetEditor follows the
 * preset of the current object and builds all pages anew when the structure, the preset or an
 * automatic EQ's name changes. VirtualMatrixChannelEditor is one such page, given its models by
 * init() and then its address by setChannel(). The editor's own init() should come before the
 * first object, because the pages take the manager and the simulation from it while they are
 * built. currentEqModel() maps the open page to its EQ model.
 */
#include "zuv/dadui/deviceeditor/vmpreseteditor.h"

#include "zuv/dadui/curvefunctions.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/simulation/simulation.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/editors/voltageeditor.h"
#include "tebik/widgets/eq/eqcopypastemanager.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/eq/styledeqtabledelegate.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/tables/fixedrelativecolumnsizetableview.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBox>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

//! The name of the automatic EQ in the channel's row of the scenario's automatic-EQ model.
QString virtualMatrixChannelName(Tebil::ScenarioDbManager *manager, int channel)
{
    // Without a manager or its model the page simply gets an empty title.
    Tebil::AutoEqsModel *autoEqs = manager ? manager->autoEqsModel() : nullptr;
    return autoEqs ? autoEqs->index(channel, 1).data().toString() : QString();
}

} // namespace

VirtualMatrixChannelEditor::VirtualMatrixChannelEditor(QWidget *parent)
    : QWidget(parent)
    , mVoltageStack(new QStackedWidget(this))
    , mVoltageDisplay(new Tebik::VoltageEditor(this))
    , mNoVoltage(new QLineEdit(this))
    , mDigitalSignalBox(new Tebik::CautiousDoubleSpinBox(this))
    , mTable(new Tebik::FixedRelativeColumnSizeTableView(this))
    , mAddEqButton(new QPushButton(tr("Add EQ"), this))
    , mModel(new Tebik::DynamicEqTableModel(this))
{
    setObjectName(QStringLiteral("Zuv__Dad__VirtualMatrixChannelEditor"));
    resize(400, 300);
    auto *top = new QVBoxLayout(this);
    top->setObjectName(QStringLiteral("verticalLayout"));
    top->setSpacing(0);
    top->setContentsMargins(0, 0, 0, 0);
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    form->setHorizontalSpacing(9);
    form->setVerticalSpacing(8);
    QMargins margins = form->contentsMargins();
    margins.setBottom(9);
    form->setContentsMargins(margins);

    auto *voltageLabel = new QLabel(tr("System Input Voltage"), this);
    voltageLabel->setObjectName(QStringLiteral("systemInputVoltageLabel"));
    mVoltageStack->setObjectName(QStringLiteral("voltageStack"));
    mVoltageDisplay->setObjectName(QStringLiteral("systemVoltageDisplay"));
    auto *noVoltagePage = new QWidget(this);
    noVoltagePage->setObjectName(QStringLiteral("noVoltageDisplay"));
    auto *noVoltageLayout = new QHBoxLayout(noVoltagePage);
    noVoltageLayout->setObjectName(QStringLiteral("horizontalLayout"));
    noVoltageLayout->setContentsMargins(0, 0, 0, 0);
    mNoVoltage->setObjectName(QStringLiteral("lineEdit"));
    mNoVoltage->setReadOnly(true);
    mNoVoltage->setText(tr("No Signal"));
    noVoltageLayout->addWidget(mNoVoltage);
    // The order of these two calls fixes the page numbers that updateSignalDisplays() uses: 0 for
    // the voltage, 1 for "No Signal".
    mVoltageStack->addWidget(mVoltageDisplay);
    mVoltageStack->addWidget(noVoltagePage);
    mVoltageStack->setCurrentIndex(0);
    form->addRow(voltageLabel, mVoltageStack);

    auto *levelLabel = new QLabel(tr("Digital Signal"), this);
    levelLabel->setObjectName(QStringLiteral("digitalSignalLabel"));
    mDigitalSignalBox->setObjectName(QStringLiteral("digitalSignalBox"));
    mDigitalSignalBox->setReadOnly(true);
    mDigitalSignalBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    mDigitalSignalBox->setDecimals(1);
    // The special text replaces the minimum, so -999 reads "Off" instead of a number. Other values
    // are shown with one decimal, -23.46 as "-23.5 dBFS", and a value above 0 is held at 0.
    mDigitalSignalBox->setRange(-999, 0);
    mDigitalSignalBox->setSpecialValueText(tr("Off"));
    mDigitalSignalBox->setSuffix(tr(" dBFS"));
    form->addRow(levelLabel, mDigitalSignalBox);

    mTable->setObjectName(QStringLiteral("eqTableView"));
    mTable->setProperty("joinWithBelow", true);
    mTable->setProperty("hasHeader", true);
    mAddEqButton->setObjectName(QStringLiteral("addEqButton"));
    mAddEqButton->setProperty("joinWithAbove", true);
    top->addLayout(form);
    top->addWidget(mTable);
    top->addWidget(mAddEqButton);

    mVoltageDisplay->setReadOnly(true);
    setupCompactTableView(mTable);
    showEveryRow(mTable);
    // The editor column is narrow: the channel's EQ table fits it by its columns' needs.
    mTable->setShrinksToNeeds(true);
    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
        mAddEqButton->setIcon(style->icon(QStringLiteral("circle-add"), 0, QString()));
}

VirtualMatrixChannelEditor::~VirtualMatrixChannelEditor() = default;

void VirtualMatrixChannelEditor::init(const Tebik::DeviceConfigRepo *repository, Tebil::Simulation *simulation)
{
    // Call this once per page and before setChannel(): setChannel() already reads mSimulation, and
    // a second call would make every connection twice. The simulation is kept as a plain pointer,
    // so it has to outlive the page.
    mSimulation = simulation;
    auto *delegate = new Zuv::Sui::StyledEqTableDelegate(mTable);
    mTable->setItemDelegate(delegate);
    mTable->setModel(mModel);
    // The six relative widths add up to 1: 0.09 + 0.3 + 0.22 + 0.15 + 0.15 + 0.09.
    mTable->setRelativeColumnWidths(mWidths);
    auto *copyPaste = new Zuv::Sui::EqCopyPasteManager(0, repository, mModel, 1, this);
    copyPaste->installOn(mTable);
    // Rows can come and go by insertion, removal or reset, and each may change whether another EQ
    // can be appended, so all three lead to the same check.
    connect(mModel, &QAbstractItemModel::rowsInserted, this, &VirtualMatrixChannelEditor::updateAddEnabled);
    connect(mModel, &QAbstractItemModel::rowsRemoved, this, &VirtualMatrixChannelEditor::updateAddEnabled);
    connect(mModel, &QAbstractItemModel::modelReset, this, &VirtualMatrixChannelEditor::updateAddEnabled);
    connect(mAddEqButton, &QPushButton::clicked, mModel, [this]() { mModel->appendItem(); });
    // Without a simulation the displays stay at "No Signal" and "Off" once a channel is set.
    if (simulation) {
        connect(simulation, &Tebil::ScenarioSimulation::audioSystemChanged, this,
                &VirtualMatrixChannelEditor::updateSignalDisplays);
        connect(simulation, &Tebil::Simulation::inputSignalChanged, this,
                &VirtualMatrixChannelEditor::updateSignalDisplays);
    }
    connect(delegate, &Zuv::Sui::StyledEqTableDelegate::elementHovered, this,
            &VirtualMatrixChannelEditor::eqElementHovered);
}

void VirtualMatrixChannelEditor::updateAddEnabled()
{
    mAddEqButton->setEnabled(mModel->canAppendItem());
}

void VirtualMatrixChannelEditor::setChannel(Tebil::VirtualMatrixObject *owner, const Tebik::TIAddr &channel)
{
    // The channel number is the index of the last address element: an address ending in index 3
    // gives channel 3. An empty address gives -1, which updateSignalDisplays() takes as no
    // channel.
    const int index = channel.isEmpty() ? -1 : channel.last().index;
    // Setting the same owner and channel again does nothing, so the table keeps its state.
    if (owner == mOwner && index == mChannel)
        return;
    mOwner = owner;
    mChannel = index;
    if (!owner)
        return;
    mModel->setPreset(owner->dspPreset(), channel);
    updateSignalDisplays();
}

void VirtualMatrixChannelEditor::updateSignalDisplays()
{
    // The simulation's signals are connected in init() and may arrive before a channel is set.
    if (mChannel < 0)
        return;
    // The optional is tested, not the number: a voltage of 0 is still shown as a voltage, and only
    // a missing one switches to the "No Signal" page.
    const std::optional<double> voltage = mSimulation ? mSimulation->systemInputVoltage(mChannel) : std::nullopt;
    if (voltage) {
        mVoltageStack->setCurrentIndex(0);
        mVoltageDisplay->setValue(*voltage);
    } else {
        mVoltageStack->setCurrentIndex(1);
    }
    // A missing level is set to the minimum, -999, which the box shows as "Off".
    const std::optional<double> level = mSimulation ? mSimulation->digitalSignalLevel(mChannel) : std::nullopt;
    mDigitalSignalBox->setValue(level ? *level : mDigitalSignalBox->minimum());
}

VmPresetEditor::VmPresetEditor(QWidget *parent)
    : DeviceEditorPane(parent)
    , mLayout(new QVBoxLayout(this))
    , mToolBox(new QToolBox(this))
{
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->addWidget(mToolBox);
}

VmPresetEditor::~VmPresetEditor() = default;

void VmPresetEditor::init(Tebil::Simulation *simulation, Tebil::ScenarioDbManager *manager)
{
    mSimulation = simulation;
    mManager = manager;
    // Without a manager rebuild() is never deferred, the page titles are empty, and the channels
    // come from the object's own preset.
    if (!manager)
        return;
    connect(manager, &Tebil::ScenarioDbContext::transitionFinished, this, [this]() {
        if (mRebuildPending) {
            // The flag is cleared before the call because rebuild() may set it again if another
            // transition is under way. Clearing it afterwards would lose that request.
            mRebuildPending = false;
            rebuild();
        }
    });
    if (Tebil::AutoEqsModel *autoEqs = manager->autoEqsModel()) {
        connect(autoEqs, &Tebil::AbstractPersistentObjectsModel::objectChanged, this,
                [this](int, const QString &field) {
                    // The page titles are made of these names, so changes of other fields need no
                    // rebuild.
                    if (field == QLatin1String("name"))
                        rebuild();
                });
    }
}

void VmPresetEditor::setObject(Tebil::DeviceObject *object)
{
    DeviceEditorPane::setObject(object);
    // A device of another kind, or none, casts to null and leads to an empty tool box.
    setVirtualMatrix(qobject_cast<Tebil::VirtualMatrixObject *>(object));
}

void VmPresetEditor::setVirtualMatrix(Tebil::VirtualMatrixObject *object)
{
    if (object == mObject)
        return;
    // Drops every connection from the old preset to this editor, which would otherwise go on
    // rebuilding pages for a matrix no longer shown. The QPointer covers a preset that has been
    // deleted since.
    if (mConnectedPreset)
        disconnect(mConnectedPreset, nullptr, this, nullptr);
    mConnectedPreset = nullptr;
    mObject = object;
    if (object) {
        if (Tebik::DPreset *preset = object->dspPreset()) {
            mConnectedPreset = preset;
            connect(preset, &Tebik::DPreset::structureChanged, this,
                    [this](const Tebik::TIAddr &parent, Tebik::ChangeType, const Tebik::TIAddr &) {
                        // The address must be exactly "device". Changes reported under any other
                        // parent leave the pages as they are, along with the page the user has
                        // open.
                        if (parent == Tebik::TIAddr{QStringLiteral("device")})
                            rebuild();
                    });
            connect(preset, &Tebik::DPreset::presetChanged, this, &VmPresetEditor::rebuild);
        }
    }
    rebuild();
}

Tebik::EqTableModel *VmPresetEditor::currentEqModel() const
{
    const int index = mToolBox->currentIndex();
    // Tool box and mPages are filled in step, so one index serves both. It is -1 while the box is
    // empty, and the result is then null.
    return index >= 0 && index < mPages.size() ? mPages.at(index)->model() : nullptr;
}

void VmPresetEditor::rebuild()
{
    // During a transition the request is only noted. However many arrive, transitionFinished runs
    // a single rebuild.
    if (mManager && mManager->transitionDepth() > 0) {
        mRebuildPending = true;
        return;
    }
    auto *box = new QToolBox(this);
    // replaceWidget() hands back the layout item of the old box and leaves it to the caller, hence
    // the delete. It frees the item only, not the box.
    delete mLayout->replaceWidget(mToolBox, box, Qt::FindChildrenRecursively);
    mToolBox->hide();
    // Deletion waits for the event loop, since signal handlers of the old box or its pages may
    // still be running; hiding it takes it off the screen at once.
    mToolBox->deleteLater();
    mToolBox = box;
    // The old pages belong to the old box, because addItem() reparents them, and they die with it.
    // The list must not keep pointers to them.
    mPages.clear();
    if (!mObject)
        return;

    Tebil::VirtualMatrixPresetObject *presetObject =
        mManager ? Tebil::virtualMatrixPresetObjectOf(mManager->presetsModel()) : nullptr;
    // The scenario's preset object decides which channels are listed, with the object's own preset
    // as the fallback. The EQ data of a page comes from the object's dspPreset() through
    // setChannel().
    Tebik::DPreset *preset = presetObject ? presetObject->preset() : mObject->dspPreset();
    const QList<Tebik::TIAddr> channels =
        preset ? preset->addresses(Tebik::TIBAList{QStringLiteral("device"), QStringLiteral("output"),
                                                   Tebik::TIBA::Wildcard()})
               : QList<Tebik::TIAddr>();
    for (const Tebik::TIAddr &channel : channels) {
        auto *page = new VirtualMatrixChannelEditor(this);
        page->init(mManager ? mManager->configRepo() : nullptr, mSimulation);
        page->setChannel(mObject, channel);
        connect(page, &VirtualMatrixChannelEditor::eqElementHovered, this, &DeviceEditorPane::eqElementHovered);
        mToolBox->addItem(page, QIcon(), virtualMatrixChannelName(mManager, channel.last().index));
        mPages << page;
    }
    showPagesWhole(mToolBox);
    // Connected only after the pages are in: QToolBox emits currentChanged when its first page is
    // added, at which point mPages does not hold that page yet. The two calls below make up for
    // that first signal.
    connect(mToolBox, &QToolBox::currentChanged, this, [this]() {
        updatePageIcons();
        Q_EMIT currentEqChanged();
    });
    updatePageIcons();
    Q_EMIT currentEqChanged();
}

void VmPresetEditor::updatePageIcons()
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    // The icons are static, so the first call loads them for all editors and they stay for the
    // rest of the run. The style instance has to exist by then for them to show.
    static const QIcon up = style ? style->icon(QStringLiteral("chevron-up"), 1, QString()) : QIcon();
    static const QIcon down = style ? style->icon(QStringLiteral("chevron-down"), 1, QString()) : QIcon();
    for (int i = 0; i < mToolBox->count(); ++i)
        mToolBox->setItemIcon(i, i == mToolBox->currentIndex() ? up : down);
}

} // namespace Zuv::Dad
