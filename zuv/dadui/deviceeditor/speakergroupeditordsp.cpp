/*
 * Edits the input signal processing that the members of a speaker group share: beam filters, gain,
 * FIR filters and parametric EQ. For beam, gain and EQ a stack switches between the normal view,
 * used while the members agree, and a button that opens the sync dialog for that parameter.
 * `setGroup()` attaches the pane to a group and listens to its changes; those lead to
 * `updateUi()`, which derives visibility and stack pages from the group's calculated values. Links
 * in the FIR texts lead to the Auto EQ dialog or the simulation tab.
 */
#include "zuv/dadui/deviceeditor/speakergroupeditordsp.h"

#include "zuv/dadui/curvefunctions.h"
#include "zuv/dadui/deviceeditor/speakergroupsync.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"

#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/eq/styledeqtabledelegate.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/tables/fixedrelativecolumnsizetableview.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

Q_LOGGING_CATEGORY(lcGroupDsp, "zuv.dad.groupdsp")

const QString groupDspSubsystemKey = QStringLiteral("calc.mbrs.ls.auto_eq_id");

// Without a style instance the buttons get an empty icon and show just their text.
QIcon groupDspIcon(const QString &name)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? style->icon(name, 0, QString()) : QIcon();
}

//! A page of a stack holding one widget without margins.
QWidget *stackPage(const char *name, QWidget *content)
{
    // Created without a parent: the layout makes the content a child of the page, and the stack
    // takes the page when it is added. Deleting the stack thus deletes everything in it.
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return page;
}

} // namespace

// The manager may be null; then there is no Auto EQ model and `requestAutoEq()` does nothing.
SpeakerGroupEditorDsp::SpeakerGroupEditorDsp(Tebil::ScenarioDbManager *manager, QWidget *parent)
    : DeviceEditorPane(parent)
    , mAutoEqs(manager ? manager->autoEqsModel() : nullptr)
    , mEqModel(new Tebik::EqTableModel(this))
    , mConnector(new WidgetModelConnector(this))
    , mBeamLabel(new QLabel(tr("Beamsteering"), this))
    , mBeamStack(new QStackedWidget(this))
    , mGainStack(new QStackedWidget(this))
    , mGainBox(new Tebik::CautiousDoubleSpinBox)
    , mFirLabel(new QLabel(tr("FIR"), this))
    , mResetFir(new QPushButton(tr("Reset FIRs for Group"), this))
    , mNoAutoEq(new QLabel(tr("Auto EQ can't be applied as speakers within this group belong to different "
                              "<a href=\"#\">Simulation Subsystems</a>."),
                           this))
    , mEqStack(new QStackedWidget(this))
    , mSyncEq(new QPushButton(tr("Sync Group EQs...")))
    , mEqTable(new Tebik::FixedRelativeColumnSizeTableView)
{
    setObjectName(QStringLiteral("Zuv__Dad__SpeakerGroupEditorDsp"));
    resize(403, 357);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setVerticalSpacing(3);
    grid->setColumnStretch(0, 1);
    // Static, so the icon is fetched once, when the first pane is built, and shared by later ones.
    static const QIcon link = groupDspIcon(QStringLiteral("link-alt"));

    mBeamLabel->setObjectName(QStringLiteral("beamLabel"));
    mBeamStack->setObjectName(QStringLiteral("beamStack"));
    auto *syncBeam = new QPushButton(link, tr("Sync Beam Filters..."));
    syncBeam->setObjectName(QStringLiteral("syncBeamButton"));
    auto *beamInSync = new QLabel(tr("Beam Filters are in Sync."));
    beamInSync->setObjectName(QStringLiteral("label_2"));
    // The order of adding fixes the page numbers used in `updateUi()`: 0 is the sync button, 1 the
    // message that the filters are in sync.
    mBeamStack->addWidget(stackPage("pageBeamSync", syncBeam));
    mBeamStack->addWidget(stackPage("pageBeamRecompute", beamInSync));
    mBeamStack->setCurrentIndex(0);
    grid->addWidget(mBeamLabel, 0, 0);
    grid->addWidget(mBeamStack, 1, 0);

    auto *gainLabel = new QLabel(tr("Gain"), this);
    gainLabel->setObjectName(QStringLiteral("gainLabel"));
    mGainStack->setObjectName(QStringLiteral("gainStack"));
    mGainBox->setObjectName(QStringLiteral("dspGainBox"));
    mGainBox->setMinimumWidth(200);
    mGainBox->setMaximumWidth(300);
    mGainBox->setDecimals(1);
    mGainBox->setRange(-80, 20);
    mGainBox->setSingleStep(0.1);
    mGainBox->setSuffix(QStringLiteral(" dB"));
    auto *syncGain = new QPushButton(link, tr("Sync Group Gains..."));
    syncGain->setObjectName(QStringLiteral("syncGainButton"));
    // Here the editable box is page 0 and the sync button page 1, the reverse of the beam and EQ
    // stacks, where page 0 holds the button.
    mGainStack->addWidget(stackPage("pageGainBox", mGainBox));
    mGainStack->addWidget(stackPage("pageGainSync", syncGain));
    mGainStack->setCurrentIndex(1);
    grid->addWidget(gainLabel, 2, 0);
    grid->addWidget(mGainStack, 3, 0);

    mFirLabel->setObjectName(QStringLiteral("firLabel"));
    mResetFir->setObjectName(QStringLiteral("resetFirButton"));
    mResetFir->setIcon(groupDspIcon(QStringLiteral("fir-reset")));
    grid->addWidget(mFirLabel, 4, 0, 1, 2);
    mNoAutoEq->setObjectName(QStringLiteral("noAutoEqMsg"));
    mNoAutoEq->setWordWrap(true);
    grid->addWidget(mNoAutoEq, 5, 0, 1, 2);
    // Below its label: the page is as narrow as the editor's column.
    grid->addWidget(mResetFir, 6, 0, 1, 2, Qt::AlignLeft);

    mEqStack->setObjectName(QStringLiteral("eqStack"));
    mSyncEq->setObjectName(QStringLiteral("syncEqButton"));
    mSyncEq->setIcon(link);
    auto *tablePage = new QWidget;
    tablePage->setObjectName(QStringLiteral("pageEqTable"));
    auto *tableLayout = new QVBoxLayout(tablePage);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    auto *heading = new QLabel(tr("Parametric EQ"));
    heading->setObjectName(QStringLiteral("label"));
    mEqTable->setObjectName(QStringLiteral("eqTable"));
    mEqTable->setProperty("hasHeader", true);
    mEqTable->setSizePolicy(QSizePolicy::Expanding, mEqTable->sizePolicy().verticalPolicy());
    setupCompactTableView(mEqTable);
    showEveryRow(mEqTable);
    mEqTable->setModel(mEqModel);
    // A view does not take ownership of its delegate, so the table is also passed as the parent
    // that deletes it.
    mEqTable->setItemDelegate(new Zuv::Sui::StyledEqTableDelegate(mEqTable));
    // The five shares add up to 1: 0.1 + 0.32 + 0.24 + 0.17 + 0.17.
    mEqTable->setRelativeColumnWidths({0.1, 0.32, 0.24, 0.17, 0.17});
    // The editor column is narrow: the group's EQ table fits it by its columns' needs.
    mEqTable->setShrinksToNeeds(true);
    tableLayout->addWidget(heading);
    tableLayout->addWidget(mEqTable);
    tableLayout->addStretch();
    mEqStack->addWidget(stackPage("pageEqSync", mSyncEq));
    mEqStack->addWidget(tablePage);
    mEqStack->setCurrentIndex(1);
    grid->addWidget(mEqStack, 7, 0, 1, 2);
    // The tool box gives the page the column's height: what the rows do not need stays below them, instead of
    // going to the stacks, which a grid lets grow, and spreading the rows apart.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 0, 1, 2);
    grid->setRowStretch(8, 1);

    // Besides the value, the connector is given the stack and its two page numbers, 0 for the box
    // and 1 for the sync button. They must match the order in which the pages were added above,
    // and `updateUi()` therefore does not set this stack itself.
    bindSyncedDoubleSpinBox(mConnector, QStringLiteral("calc.in.gain"), mGainBox, mGainStack, 0, 1);
    // The keys tell the dialog which parameter it is to synchronize.
    connect(syncGain, &QPushButton::clicked, this, [this]() { openSync(QStringLiteral("in.gain")); });
    connect(mSyncEq, &QPushButton::clicked, this, [this]() { openSync(QStringLiteral("in.eq")); });
    connect(syncBeam, &QPushButton::clicked, this, [this]() { openSync(QStringLiteral("beam")); });
    connect(mResetFir, &QPushButton::clicked, this, [this]() {
        // The button can outlive its group, so the pointer is checked at the time of the click.
        if (mGroup)
            mGroup->resetMemberInputFirs();
    });
    // This label contains a link only while the group has one common subsystem; `updateUi()`
    // exchanges the text.
    connect(mFirLabel, &QLabel::linkActivated, this, &SpeakerGroupEditorDsp::requestAutoEq);
    connect(mNoAutoEq, &QLabel::linkActivated, this, &DeviceEditorPane::simulationTabRequested);
}

SpeakerGroupEditorDsp::~SpeakerGroupEditorDsp() = default;

void SpeakerGroupEditorDsp::setObject(Tebil::DeviceObject *object)
{
    DeviceEditorPane::setObject(object);
    setGroup(qobject_cast<Tebil::SpeakerGroupObject *>(object));
}

// Giving the same group again changes nothing. Null passes the check, so that the connector is
// detached and the pane disabled even if no group was set before.
void SpeakerGroupEditorDsp::setGroup(Tebil::SpeakerGroupObject *group)
{
    if (group == mGroup && group)
        return;
    // Removes both connections made below, the lambda's included, since it has this pane as its
    // context object. Otherwise the former group would keep triggering updates.
    if (mGroup)
        disconnect(mGroup, nullptr, this, nullptr);
    mGroup = group;
    if (group) {
        // Of the members' changes, just those of the user preset matter here; filtering by field
        // avoids a refresh for the others.
        connect(group, &Tebil::SpeakerGroupObject::memberChanged, this,
                [this](Tebil::LoudspeakerSystemObject *, const QString &field) {
                    if (field == QLatin1String("dsp.user_preset"))
                        updateUi();
                });
        connect(group, &Tebil::AbstractPersistentObject::somethingChanged, this, &SpeakerGroupEditorDsp::updateUi);
        // The table edits the group's own preset, at the address of the device input.
        mEqModel->setPreset(group->groupPreset(), Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("input")});
    }
    mConnector->setObject(group);
    updateUi();
}

// The model counts as current only while the table page is the one on display; with the sync
// button in front or without EQ bands the result is null. `isVisibleTo()` ignores whether the pane
// itself is hidden, so the answer does not depend on the pane being on screen.
Tebik::EqTableModel *SpeakerGroupEditorDsp::currentEqModel() const
{
    return mEqStack->currentIndex() == 1 && mEqStack->isVisibleTo(this) ? mEqModel : nullptr;
}

void SpeakerGroupEditorDsp::updateUi()
{
    // An empty group is treated like none: the pane is disabled and no values are read from it.
    if (!mGroup || mGroup->isEmpty()) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    const int bands = mGroup->eqBandCount();
    const bool fir = mGroup->allMembersHaveInputFir();
    const bool array = mGroup->mayBeDisplayedInPlot();

    mBeamStack->setVisible(array);
    mBeamLabel->setVisible(array);
    // The calculated state is true when the beam filters agree. An invalid value converts to false
    // and so brings up the sync button.
    if (array)
        mBeamStack->setCurrentIndex(mGroup->value(QStringLiteral("calc.beam_sync_state")).toBool() ? 1 : 0);

    mEqStack->setVisible(bands > 0);
    if (bands > 0) {
        // The table is offered while the members' EQs agree. If they differ, one table could not
        // represent them all, so the button replaces it and names the band count: with 16 bands it
        // reads "Sync 16 EQs in Group...".
        if (mGroup->value(QStringLiteral("calc.eq_sync_state")).toBool()) {
            mEqStack->setCurrentIndex(1);
        } else {
            mEqStack->setCurrentIndex(0);
            mSyncEq->setText(tr("Sync %1 EQs in Group...").arg(bands));
        }
    }

    mFirLabel->setVisible(fir);
    mResetFir->setVisible(fir);
    if (fir) {
        // The group has a valid value here when its members share one subsystem id. Then the FIR
        // label gets its Auto EQ link and the explanation is hidden; otherwise the label is plain
        // text and the explanation with the link to the simulation tab appears.
        const bool oneSubsystem = mGroup->value(groupDspSubsystemKey).isValid();
        mNoAutoEq->setVisible(!oneSubsystem);
        mFirLabel->setText(oneSubsystem ? tr("FIR (set via <a href=\"#\">Auto EQ</a>)") : tr("FIR"));
    } else {
        // Has to be hidden explicitly: it may still be visible from a group whose members had FIR
        // filters in different subsystems.
        mNoAutoEq->setVisible(false);
    }

    // Load the bound values first, so that listeners to the signal find the pane in its final
    // state.
    mConnector->updateWidgets();
    Q_EMIT uiStateChanged();
}

// Runs the dialog modally and returns when it is closed. Nothing is refreshed here; the group's
// own change signals take care of that.
void SpeakerGroupEditorDsp::openSync(const QString &key)
{
    SpeakerGroupSyncParamDialog dialog(mGroup, key, this);
    dialog.exec();
}

void SpeakerGroupEditorDsp::requestAutoEq()
{
    if (!mAutoEqs)
        return;
    // The id is read again at the click instead of being stored with the link, so it is the
    // group's present one. It is translated in two steps, from id to model row and from row to
    // object.
    const QVariant id = mGroup ? mGroup->value(groupDspSubsystemKey) : QVariant();
    // An invalid id skips the lookup, because converting it would give 0, which could be mistaken
    // for a real id. Both this case and a failed lookup end in the log message below, without a
    // dialog.
    Tebil::AutoEqObject *object = id.isValid() ? mAutoEqs->autoEqObjectAt(mAutoEqs->rowOfId(id.toInt())) : nullptr;
    if (object)
        Q_EMIT autoEqDialogRequestedFor(object);
    else
        qCCritical(lcGroupDsp) << "Auto EQ for id" << id << "not found";
}

} // namespace Zuv::Dad
