/*
 * Builds a form for mute, solo and subsystem of one speaker group and keeps it in step with that
 * group. The constructor lays out and wires the widgets; setObject narrows a device to a group,
 * and setGroup subscribes to its change signals and ends in updateUi. Values come from the group
 * through updateUi and go back through writeFlag, the reset handler and the connector's combo box
 * binding. Two flags separate these directions: mRefreshing marks widget changes made by updateUi,
 * mWriting marks group changes made by writeFlag.
 */
#include "zuv/dadui/deviceeditor/speakergroupeditorsimulation.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"

#include "tebik/widgets/inputs/placeholdercombobox.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStackedWidget>

namespace Zuv::Dad {

namespace {

Q_LOGGING_CATEGORY(lcGroupSimulation, "zuv.dad.groupsimulation")

const QString groupSimulationMuteKey = QStringLiteral("calc.mbrs.ls.is_mute");
const QString groupSimulationSoloKey = QStringLiteral("calc.mbrs.ls.is_solo");
const QString groupSimulationSubsystemKey = QStringLiteral("calc.mbrs.ls.auto_eq_id");

} // namespace

SpeakerGroupEditorSimulation::SpeakerGroupEditorSimulation(Tebil::ScenarioDbManager *manager, QWidget *parent)
    : DeviceEditorPane(parent)
    , mAutoEqs(manager ? manager->autoEqsModel() : nullptr)
    , mConnector(new WidgetModelConnector(this))
    , mStack(new QStackedWidget(this))
    , mReset(new QPushButton(tr("Reset Solo/Mute State")))
    , mMute(new QPushButton(tr("M")))
    , mSolo(new QPushButton(tr("S")))
    , mSubsystem(new Tebik::PlaceholderComboBox(this))
    , mAutoEq(new QPushButton(tr("Auto EQ..."), this))
{
    setObjectName(QStringLiteral("Zuv__Dad__SpeakerGroupEditorSimulation"));
    resize(400, 241);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    auto *stateLabel = new QLabel(tr("Speaker State"), this);
    stateLabel->setObjectName(QStringLiteral("labelSimState"));
    mStack->setObjectName(QStringLiteral("simStateStack"));
    mStack->setSizePolicy(QSizePolicy::Preferred, mStack->sizePolicy().verticalPolicy());
    auto *resetPage = new QWidget;
    resetPage->setObjectName(QStringLiteral("pageSimStateReset"));
    auto *resetLayout = new QHBoxLayout(resetPage);
    resetLayout->setContentsMargins(0, 0, 0, 0);
    mReset->setObjectName(QStringLiteral("resetSimStateButton"));
    resetLayout->addWidget(mReset);
    auto *muteSoloPage = new QWidget;
    muteSoloPage->setObjectName(QStringLiteral("pageSimMuteSolo"));
    auto *muteSoloLayout = new QHBoxLayout(muteSoloPage);
    muteSoloLayout->setContentsMargins(0, 0, 0, 0);
    muteSoloLayout->addStretch();
    mMute->setObjectName(QStringLiteral("muteButton"));
    mMute->setProperty("muteButton", true);
    mMute->setToolTip(tr("Toggle Mute"));
    mSolo->setObjectName(QStringLiteral("soloButton"));
    mSolo->setProperty("soloButton", true);
    mSolo->setToolTip(tr("Toggle Solo"));
    // As wide as the letter and the style's padding: a fixed pixel width left the padding no room for it.
    for (QPushButton *button : {mMute, mSolo}) {
        button->setCheckable(true);
        muteSoloLayout->addWidget(button);
    }
    // The order is fixed: updateUi picks pages by number, 0 for the reset button and 1 for the
    // mute and solo buttons.
    mStack->addWidget(resetPage);
    mStack->addWidget(muteSoloPage);
    mStack->setCurrentIndex(1);
    grid->addWidget(stateLabel, 0, 0);
    grid->addWidget(mStack, 0, 1);

    auto *subsystemLabel = new QLabel(tr("Subsystem"), this);
    subsystemLabel->setObjectName(QStringLiteral("labelSubSystem"));
    mSubsystem->setObjectName(QStringLiteral("subsystemSelector"));
    mSubsystem->setPlaceholderText(tr("Speakers in Different Subsystems"));
    // Without a manager there is no subsystem model; the combo box then stays without one and
    // requestAutoEq does nothing.
    if (mAutoEqs) {
        mSubsystem->setModel(mAutoEqs);
        mSubsystem->setModelColumn(1);
    }
    grid->addWidget(subsystemLabel, 1, 0);
    grid->addWidget(mSubsystem, 1, 1);
    mAutoEq->setObjectName(QStringLiteral("autoEqButton"));
    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
        mAutoEq->setIcon(style->icon(QStringLiteral("auto-eq"), 0, QString()));
    grid->addWidget(mAutoEq, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);

    mConnector->bindComboBox(groupSimulationSubsystemKey, mSubsystem);
    // Mute and solo bypass the connector: writeFlag has to tell a user's click from a setChecked
    // in updateUi, since both emit toggled.
    connect(mMute, &QPushButton::toggled, this, [this](bool on) { writeFlag(groupSimulationMuteKey, on); });
    connect(mSolo, &QPushButton::toggled, this, [this](bool on) { writeFlag(groupSimulationSoloKey, on); });
    connect(mReset, &QPushButton::clicked, this, [this]() {
        if (!mGroup)
            return;
        // These writes leave mWriting false, unlike those in writeFlag, so a change signal from
        // the group runs updateUi in full and can bring page 1 back.
        mGroup->setValue(groupSimulationSoloKey, false);
        mGroup->setValue(groupSimulationMuteKey, false);
    });
    connect(mAutoEq, &QPushButton::clicked, this, &SpeakerGroupEditorSimulation::requestAutoEq);
}

SpeakerGroupEditorSimulation::~SpeakerGroupEditorSimulation() = default;

// A device that is not a speaker group becomes null in the cast, which disables the page.
void SpeakerGroupEditorSimulation::setObject(Tebil::DeviceObject *object)
{
    DeviceEditorPane::setObject(object);
    setGroup(qobject_cast<Tebil::SpeakerGroupObject *>(object));
}

void SpeakerGroupEditorSimulation::setGroup(Tebil::SpeakerGroupObject *group)
{
    // Null is let through even when mGroup is already null: the QPointer clears itself when the
    // group is destroyed, and the page must still be disabled then.
    if (group == mGroup && group)
        return;
    mConnector->setObject(group);
    // Otherwise a group no longer shown would go on refreshing this page.
    if (mGroup)
        disconnect(mGroup, nullptr, this, nullptr);
    mGroup = group;
    if (group) {
        connect(group, &Tebil::SpeakerGroupObject::memberChanged, this,
                [this](Tebil::LoudspeakerSystemObject *, const QString &field) {
                    // Members report their own field names, so these lack the "calc.mbrs." prefix
                    // of the group keys above.
                    if (field == QLatin1String("ls.is_mute") || field == QLatin1String("ls.is_solo")
                        || field == QLatin1String("ls.auto_eq_id"))
                        updateUi();
                });
        connect(group, &Tebil::AbstractPersistentObject::somethingChanged, this,
                &SpeakerGroupEditorSimulation::updateUi);
    }
    updateUi();
}

// Ignores toggles caused by updateUi, which would write a value just read back into the group.
// Change signals sent during setValue stop at the mWriting check in updateUi, so the page cannot
// switch under the user's click; the button already shows the new state.
void SpeakerGroupEditorSimulation::writeFlag(const QString &key, bool on)
{
    if (mRefreshing || !mGroup)
        return;
    mWriting = true;
    mGroup->setValue(key, on);
    mWriting = false;
}

void SpeakerGroupEditorSimulation::updateUi()
{
    // A null or empty group leaves the widgets with their last contents, only disabled.
    if (!mGroup || mGroup->isEmpty()) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    if (mWriting)
        return;
    const QVariant mute = mGroup->value(groupSimulationMuteKey);
    const QVariant solo = mGroup->value(groupSimulationSoloKey);
    const QVariant subsystem = mGroup->value(groupSimulationSubsystemKey);
    mRefreshing = true;
    // An invalid value means the group has no single state to show. If mute is true but solo is
    // invalid, page 0 offers the reset, while the hidden mute button is still set to checked.
    mStack->setCurrentIndex(mute.isValid() && solo.isValid() ? 1 : 0);
    if (mute.isValid())
        mMute->setChecked(mute.toBool());
    if (solo.isValid())
        mSolo->setChecked(solo.toBool());
    // Auto EQ works on one subsystem, so it needs a valid common id.
    mAutoEq->setEnabled(subsystem.isValid());
    mConnector->updateWidgets();
    mRefreshing = false;
}

void SpeakerGroupEditorSimulation::requestAutoEq()
{
    if (!mGroup || !mAutoEqs)
        return;
    // The id is turned into a model row and the row into an object; if that yields nothing, the
    // failure is only logged and no dialog is requested.
    const QVariant id = mGroup->value(groupSimulationSubsystemKey);
    Tebil::AutoEqObject *object = mAutoEqs->autoEqObjectAt(mAutoEqs->rowOfId(id.toInt()));
    if (object)
        Q_EMIT autoEqDialogRequestedFor(object);
    else
        qCCritical(lcGroupSimulation) << "Auto EQ for id" << id << "not found";
}

} // namespace Zuv::Dad
