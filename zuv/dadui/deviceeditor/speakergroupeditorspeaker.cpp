/*
 * Builds a form for what the members of a speaker group have in common and chooses which stacked
 * page each part of it shows. The constructor must run buildForm first, because the bindings and
 * connections after it use the widgets created there. setObject and setGroup exchange the group
 * and subscribe to its signals; updateUi then reads the group, picks the rigging editor by system
 * category and refreshes the bound fields through the connector. Where members differ, a sync
 * button leads to a dialog, or for the stereo pair to a direct write. The group is held in a
 * QPointer, so each entry point checks it for null.
 */
#include "zuv/dadui/deviceeditor/speakergroupeditorspeaker.h"

#include "zuv/dad/rigging/systemsetuplistmodel.h"
#include "zuv/dadui/deviceeditor/clustercomponenteditor.h"
#include "zuv/dadui/deviceeditor/deviceactionmanager.h"
#include "zuv/dadui/deviceeditor/singlespeakereditor.h"
#include "zuv/dadui/deviceeditor/speakergroupsync.h"
#include "zuv/dadui/rigging/riggablespeakereditor.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include "tebik/widgets/containers/flexiblesizestackedwidget.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/placeholdercombobox.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QDebug>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

// Gives an empty icon when there is no style instance; the buttons then show their text alone.
QIcon groupSpeakerLinkIcon()
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? style->icon(QStringLiteral("link-alt"), 0, QString()) : QIcon();
}

// The page is created without a parent. The caller has to add it to a stack, which takes
// ownership.
QWidget *groupSpeakerPage(const char *name)
{
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

//! A page holding one widget without margins.
QWidget *groupSpeakerPage(const char *name, QWidget *content)
{
    QWidget *page = groupSpeakerPage(name);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return page;
}

QLabel *groupSpeakerLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The limits passed in are whole numbers, so the rounding to the given decimals leaves them
// unchanged.
QDoubleSpinBox *groupStereoBox(const char *name, double low, double high, double step, int decimals,
                               const QString &suffix, QWidget *parent)
{
    auto *box = new Tebik::CautiousDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    box->setSuffix(suffix);
    return box;
}

// Tells whether a changed group column can move the stereo pair. "calc.mbrs.ls.pos_x" loses its
// ten-character prefix and matches as "ls.pos_x"; "calc.mbrs.ls.pos_z" does not match, as height
// plays no part in the pair; a bare "ls.pos_x" already fails at the prefix.
bool isGroupStereoColumn(const QString &column)
{
    static const QString prefix = QStringLiteral("calc.mbrs.");
    if (!column.startsWith(prefix))
        return false;
    // Refers into column without copying, so it must not outlive it.
    const QStringRef key = column.midRef(prefix.size());
    return key == QLatin1String("ls.pos_x") || key == QLatin1String("ls.pos_y") || key == QLatin1String("ls.dir_phi");
}

} // namespace

SpeakerGroupEditorSpeaker::SpeakerGroupEditorSpeaker(DeviceActionManager *actions, Tebil::ScenarioDbManager *manager,
                                                     QWidget *parent)
    : DeviceEditorPane(parent)
    , mSetupModel(new SystemSetupListModel(manager ? manager->speakerLibrary() : nullptr, this))
    , mConnector(new WidgetModelConnector(this))
{
    buildForm();
    mRiggableEditor->setDeviceActionManager(actions);
    mClusterEditor->setDeviceActionManager(actions);
    if (actions) {
        // The rigging editors keep plain pointers: they must not ask a manager that went first.
        connect(actions, &QObject::destroyed, this, [this] {
            mRiggableEditor->setDeviceActionManager(nullptr);
            mClusterEditor->setDeviceActionManager(nullptr);
        });
    }

    // The last two numbers are pages of mZStack in the order buildForm adds them: 0 holds the box,
    // 1 the sync button. Reordering the pages means changing them here too.
    bindSyncedDoubleSpinBox(mConnector, QStringLiteral("calc.mbrs.ls.pos_z"), mZBox, mZStack, 0, 1);
    mConnector->bindReadOnlyLineEdit(QStringLiteral("calc.mbrs.calc.system_type_name"), mSystemType);
    mConnector->bindComboBox(QStringLiteral("calc.mbrs.calc.base_setup"), mSetupBox);
    mConnector->bindDoubleSpinBox(QStringLiteral("calc.stereo.x"), mXMid);
    mConnector->bindDoubleSpinBox(QStringLiteral("calc.stereo.y"), mYMid);
    mConnector->bindDoubleSpinBox(QStringLiteral("calc.stereo.d"), mDistance);
    mConnector->bindDoubleSpinBox(QStringLiteral("calc.stereo.phi"), mPhi);
    mConnector->bindDoubleSpinBox(QStringLiteral("calc.stereo.alpha"), mAlpha);

    // The dialog gets the key without the "calc." that the binding of the same value carries.
    connect(mSyncZ, &QPushButton::clicked, this, [this] { openSync(QStringLiteral("mbrs.ls.pos_z")); });
    connect(mSyncRigging, &QPushButton::clicked, this, [this] { openSync(QStringLiteral("rigging")); });
    connect(mSyncStereo, &QPushButton::clicked, this, &SpeakerGroupEditorSpeaker::positionAsStereoPair);

    // No group is set yet, so this leaves the new page disabled.
    updateUi();
}

SpeakerGroupEditorSpeaker::~SpeakerGroupEditorSpeaker() = default;

// Creates and arranges the widgets without reading any group. The page indices set here are only
// starting values; updateUi and the connector choose the real ones later.
void SpeakerGroupEditorSpeaker::buildForm()
{
    setObjectName(QStringLiteral("Zuv__Dad__SpeakerGroupEditorSpeaker"));
    resize(429, 380);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setColumnStretch(1, 1);
    // Looked up once, when the first page is built, and shared by later ones.
    static const QIcon link = groupSpeakerLinkIcon();

    // Height: the common z, or the sync button while the members differ.
    mZStack = new QStackedWidget(this);
    mZStack->setObjectName(QStringLiteral("zStack"));
    QWidget *zPage = groupSpeakerPage("editorZPage");
    auto *zRow = new QHBoxLayout(zPage);
    zRow->setContentsMargins(0, 0, 0, 0);
    QLabel *zLabel = groupSpeakerLabel("label", tr("z = "), zPage);
    zLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mZBox = new Tebik::CautiousDoubleSpinBox(zPage);
    mZBox->setObjectName(QStringLiteral("zBox"));
    mZBox->setRange(-100, 100);
    mZBox->setSingleStep(0.1);
    mZBox->setDecimals(2);
    mZBox->setSuffix(QStringLiteral(" m"));
    // Narrow, but never narrower than the longest value it can show: its size hint, which follows the font and
    // padding the style gives it when it is shown ("-100.00 m" was cut in the width measured before that).
    mZBox->setSizePolicy(QSizePolicy::Fixed, mZBox->sizePolicy().verticalPolicy());
    mZBox->setMinimumWidth(75);
    zRow->addWidget(zLabel, 1);
    zRow->addWidget(mZBox);
    mSyncZ = new QPushButton(link, tr("Sync z..."));
    mSyncZ->setObjectName(QStringLiteral("syncZButton"));
    mZStack->addWidget(zPage);
    mZStack->addWidget(groupSpeakerPage("syncZPage", mSyncZ));
    mZStack->setCurrentIndex(0);
    grid->addWidget(groupSpeakerLabel("label_2", tr("Height"), this), 0, 0);
    grid->addWidget(mZStack, 0, 1);

    mSystemType = new QLineEdit(this);
    mSystemType->setObjectName(QStringLiteral("systemTypeDisplay"));
    mSystemType->setReadOnly(true);
    mSystemType->setPlaceholderText(tr("Group Contains Different Types"));
    grid->addWidget(groupSpeakerLabel("label_4", tr("System Type"), this), 1, 0);
    grid->addWidget(mSystemType, 1, 1);

    mSetupLabel = groupSpeakerLabel("setupLabel", tr("Setup"), this);
    mSetupBox = new Tebik::PlaceholderComboBox(this);
    mSetupBox->setObjectName(QStringLiteral("setupBox"));
    mSetupBox->setPlaceholderText(tr("Speakers Using Different Setups"));
    // The model already exists, since the constructor's initializer list creates it before the
    // body calls buildForm. updateUi fills it for the system type at hand.
    mSetupBox->setModel(mSetupModel);
    grid->addWidget(mSetupLabel, 2, 0);
    grid->addWidget(mSetupBox, 2, 1);

    // Rigging: the editor of the members' category, or the sync button while their rigging differs.
    // Sized by the page shown: a sync button takes no more room than it needs.
    mRiggingStack = new Tebik::FlexibleSizeStackedWidget(this);
    mRiggingStack->setObjectName(QStringLiteral("riggingStack"));
    mSyncRigging = new QPushButton(link, tr("Sync Rigging..."));
    mSyncRigging->setObjectName(QStringLiteral("syncRiggingButton"));
    mSyncRiggingPage = groupSpeakerPage("syncRiggingPage", mSyncRigging);
    mRiggableEditor = new Dad::RiggableSpeakerEditor;
    mRiggableEditor->setObjectName(QStringLiteral("riggableSpeakerEditor"));
    mClusterEditor = new Dad::ClusterComponentEditor;
    mClusterEditor->setObjectName(QStringLiteral("clusterEditor"));
    mSingleEditor = new Dad::SingleSpeakerEditor;
    mSingleEditor->setObjectName(QStringLiteral("singleSpeakerEditor"));
    // updateUi selects these pages by widget, not by index, so their order is free, unlike that of
    // mZStack.
    mRiggingStack->addWidget(mSyncRiggingPage);
    mRiggingStack->addWidget(mRiggableEditor);
    mRiggingStack->addWidget(mClusterEditor);
    mRiggingStack->addWidget(mSingleEditor);
    mRiggingStack->setCurrentIndex(0);
    grid->addWidget(mRiggingStack, 3, 0, 1, 2);

    // The stereo pair.
    mStereoStack = new Tebik::FlexibleSizeStackedWidget(this);
    mStereoStack->setObjectName(QStringLiteral("stereoStack"));
    mSyncStereo = new QPushButton(link, tr("Position as Stereo Pair"));
    mSyncStereo->setObjectName(QStringLiteral("syncStereoButton"));
    mSyncStereoPage = groupSpeakerPage("pageSyncStereo", mSyncStereo);
    mStereoEditorPage = groupSpeakerPage("pageStereoEditor");
    auto *stereoGrid = new QGridLayout(mStereoEditorPage);
    stereoGrid->setContentsMargins(0, 0, 0, 0);
    QLabel *heading = groupSpeakerLabel("label_3", tr("<h3>Stereo Positioning</h3>"), mStereoEditorPage);
    heading->setProperty("ziz4_style", QStringLiteral("heading"));
    stereoGrid->addWidget(heading, 0, 0, 1, 2);
    mXMid = groupStereoBox("xMidBox", -500, 500, 0.1, 2, QStringLiteral(" m"), mStereoEditorPage);
    mYMid = groupStereoBox("yMidBox", -500, 500, 0.1, 2, QStringLiteral(" m"), mStereoEditorPage);
    mDistance = groupStereoBox("dBox", -500, 500, 0.1, 2, QStringLiteral(" m"), mStereoEditorPage);
    mPhi = groupStereoBox("phiBox", 0, 360, 1, 1, QStringLiteral("\u00B0"), mStereoEditorPage);
    mAlpha = groupStereoBox("alphaBox", -180, 180, 1, 1, QStringLiteral("\u00B0"), mStereoEditorPage);
    // Each label is paired with its box, and the pairs are in display order. The loop below puts
    // them under the heading in row 0, so the first pair lands in row 1 and the fifth in row 5.
    const std::pair<QLabel *, QDoubleSpinBox *> stereoRows[] = {
        {groupSpeakerLabel("label_5", tr("x<sub>mid</sub> = "), mStereoEditorPage), mXMid},
        {groupSpeakerLabel("label_6", tr("y<sub>mid</sub> = "), mStereoEditorPage), mYMid},
        {groupSpeakerLabel("label_7", tr("d = "), mStereoEditorPage), mDistance},
        {groupSpeakerLabel("label_8", tr("\u03C6<sub>axis</sub> = "), mStereoEditorPage), mPhi},
        {groupSpeakerLabel("label_9", tr("\u0251 = "), mStereoEditorPage), mAlpha}};
    int row = 1;
    for (const auto &[label, box] : stereoRows) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        stereoGrid->addWidget(label, row, 0);
        stereoGrid->addWidget(box, row, 1);
        ++row;
    }
    stereoGrid->setColumnStretch(1, 1);
    mStereoStack->addWidget(mSyncStereoPage);
    mStereoStack->addWidget(mStereoEditorPage);
    mStereoStack->setCurrentIndex(1);
    grid->addWidget(mStereoStack, 4, 0, 1, 2);
    // Rows 0 to 4 hold the form; this empty row takes the spare height and keeps the form at the
    // top.
    grid->setRowStretch(5, 1);
    // The size hint changes with the page shown, so the surrounding layout has to be told to ask
    // for it again after each switch.
    for (QStackedWidget *stack : {mRiggingStack, mStereoStack})
        connect(stack, &QStackedWidget::currentChanged, stack, &QWidget::updateGeometry);
}

Tebil::SpeakerGroupObject *SpeakerGroupEditorSpeaker::group() const
{
    return mGroup;
}

QDoubleSpinBox *SpeakerGroupEditorSpeaker::zBox() const
{
    return mZBox;
}

// Takes the last part of a "calc.stereo." key, such as "phi" for "calc.stereo.phi". An unknown key
// gives null.
QDoubleSpinBox *SpeakerGroupEditorSpeaker::stereoBox(const QString &key) const
{
    if (key == QLatin1String("x"))
        return mXMid;
    if (key == QLatin1String("y"))
        return mYMid;
    if (key == QLatin1String("d"))
        return mDistance;
    if (key == QLatin1String("phi"))
        return mPhi;
    if (key == QLatin1String("alpha"))
        return mAlpha;
    return nullptr;
}

// The cast turns any device other than a speaker group into null, and setGroup then treats it as
// no group.
void SpeakerGroupEditorSpeaker::setObject(Tebil::DeviceObject *object)
{
    DeviceEditorPane::setObject(object);
    setGroup(qobject_cast<Tebil::SpeakerGroupObject *>(object));
}

void SpeakerGroupEditorSpeaker::setGroup(Tebil::SpeakerGroupObject *group)
{
    if (group == mGroup)
        return;
    // Drops both subscriptions to the previous group, whose later changes would otherwise still
    // refresh this page.
    if (mGroup)
        disconnect(mGroup, nullptr, this, nullptr);
    mGroup = group;
    if (group) {
        // memberChanged reports single members by their own field names, somethingChanged reports
        // columns of the group. Both are filtered to what can change the choice of pages or the
        // values on them.
        connect(group, &Tebil::SpeakerGroupObject::memberChanged, this,
                [this](Tebil::LoudspeakerSystemObject *, const QString &field) {
                    if (field == QLatin1String("calc.n_components_wo_baseframe")
                        || field == QLatin1String("calc.base_setup") || field == QLatin1String("ls.pos_z"))
                        updateUi();
                });
        connect(group, &Tebil::AbstractPersistentObject::somethingChanged, this, [this](const QString &column) {
            if (column == QLatin1String("aux.members") || column == QLatin1String("calc.rigging")
                || isGroupStereoColumn(column))
                updateUi();
        });
    }
    // The connector needs the new group before updateUi, which ends by refreshing the bound
    // widgets from it.
    mConnector->setObject(group, QString());
    updateUi();
}

// Settles the rigging page first, then the stereo pair, then the setup row, and refreshes the
// bound widgets last. A null or empty group stops it at once and leaves the old contents disabled.
void SpeakerGroupEditorSpeaker::updateUi()
{
    Tebil::SpeakerGroupObject *group = mGroup;
    if (!group || group->isEmpty()) {
        setEnabled(false);
        return;
    }
    setEnabled(true);

    const Tebil::SpeakerSystemDescription description = group->systemDescription();
    // An empty id means there is no one system description for the group. Rigging, stereo pair and
    // setup are then all hidden, while height and system type stay.
    const bool known = !description.id().isEmpty();
    const int category = int(description.systemCategory());
    // A group with a unique id keeps its rigging and setup visible but locked; height and stereo
    // pair stay editable.
    const bool locked = group->hasUniqueId();
    const QVariant base = group->value(QStringLiteral("calc.mbrs.calc.base_setup"));
    mRiggingStack->setEnabled(!locked);

    bool stereo = false;
    bool riggingShown = false;
    if (known && base.isValid()) {
        const QVariant rigging = group->value(QStringLiteral("calc.rigging"));
        // An invalid rigging value means the members differ. The stereo part needs common rigging
        // and exactly two members: a group of three with equal rigging gets the rigging editor but
        // no stereo part.
        stereo = rigging.isValid() && group->memberCount() == 2;
        riggingShown = true;
        if (rigging.isValid()) {
            // Each known category gives the group to the editor it shows and null to the other
            // two, so that hidden editors do not keep working on it. Category 4, for example,
            // shows the cluster editor and clears the riggable and the single one.
            switch (category) {
            case 0:
            case 3:
                mRiggingStack->setCurrentWidget(mRiggableEditor);
                mRiggableEditor->setObject(group);
                mClusterEditor->setObject(nullptr);
                mSingleEditor->setObject(nullptr);
                break;
            case 1:
            case 4:
                mRiggingStack->setCurrentWidget(mClusterEditor);
                mClusterEditor->setObject(group);
                mRiggableEditor->setObject(nullptr);
                mSingleEditor->setObject(nullptr);
                break;
            case 2:
                mRiggingStack->setCurrentWidget(mSingleEditor);
                mSingleEditor->setObject(group);
                mRiggableEditor->setObject(nullptr);
                mClusterEditor->setObject(nullptr);
                break;
            default:
                qWarning() << "SpeakerGroupEditorSpeaker for unknown SystemCategory" << category;
                // Hides the whole stack, as no editor fits. The stereo part is not affected,
                // because it was decided before the switch.
                riggingShown = false;
                break;
            }
        } else {
            mRiggingStack->setCurrentWidget(mSyncRiggingPage);
            mRiggableEditor->setObject(nullptr);
            mClusterEditor->setObject(nullptr);
            mSingleEditor->setObject(group);
        }
    }
    mRiggingStack->setVisible(riggingShown);
    if (!riggingShown) {
        mClusterEditor->setObject(nullptr);
        mRiggableEditor->setObject(nullptr);
    }

    mStereoStack->setVisible(stereo);
    if (stereo) {
        // Without a valid splay the two members do not form a symmetric pair, so the button that
        // makes them one is shown instead of the fields.
        const bool splayDefined = group->value(QStringLiteral("calc.stereo.alpha")).isValid();
        mStereoStack->setCurrentWidget(splayDefined ? mStereoEditorPage : mSyncStereoPage);
    }

    // Category 2 has no setup row, even when the system is known.
    const bool setupShown = known && category != 2;
    mSetupBox->setVisible(setupShown);
    mSetupLabel->setVisible(setupShown);
    mSetupBox->setEnabled(!locked);
    {
        // New rows can move the combo box's current index, which must not pass for a choice by the
        // user. The block ends with this scope, before the connector refreshes the box.
        const QSignalBlocker blocker(mSetupBox);
        mSetupModel->setSystemDescription(description);
    }
    // Comes after the model change, so that the setup box looks for the group's setup among the
    // new rows.
    mConnector->updateWidgets();
}

// The dialog is modal and its result is not used; the page follows its edits through the group's
// change signals.
void SpeakerGroupEditorSpeaker::openSync(const QString &key)
{
    if (!mGroup)
        return;
    SpeakerGroupSyncParamDialog dialog(mGroup, key, this);
    dialog.exec();
}

void SpeakerGroupEditorSpeaker::positionAsStereoPair()
{
    if (!mGroup)
        return;
    // A splay of zero is the starting point of the pair. "calc.stereo.alpha" is not among the
    // columns setGroup reacts to, so the switch to the editor page is made by the direct updateUi
    // call.
    mGroup->setValue(QStringLiteral("calc.stereo.alpha"), 0.0);
    updateUi();
}

void SpeakerGroupEditorSpeaker::registerInDeviceEditor()
{
    // The lambda captures nothing; the action manager and the scenario manager come from the
    // environment each time a page is made.
    registerFactory(GroupSpeakerEditor, [](const DeviceEditorEnvironment &environment, QWidget *parent) {
        return new SpeakerGroupEditorSpeaker(environment.actionManager, environment.manager, parent);
    });
}

} // namespace Zuv::Dad
