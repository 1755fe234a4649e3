/*
 * Builds the bar of controls that renames the device, recalls, stores, deletes, imports and
 * exports its presets and picks the sample rate. User actions run through the sync manager or its
 * preset list syncer, and what the device reports comes back as signals that refill the selector,
 * the name field and the menu. Requests answer later, so their outcome is reported from lambdas
 * connected to them. Two flags keep the paths apart: mNamingNewPreset marks that the selector has
 * given way to a name field, and mUpdatingSampleRate marks a change of the rate selector that came
 * from the preset and not from the user.
 */
#include "zuv/zlinecon/toolbar.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/binpreset/presetlookups.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/presetxmlreader.h"
#include "tebik/config/uniquename.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/freeslotsource.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/presetuploadscheduler.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/filenames.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/inputs/lineedit.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/savefiledialog.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/widgetteardown.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devconfig/inputselection.h"
#include "tebil/devices/presetlisttext.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devpresets/userpresets/userpresetnamevalidator.h"
#include "tebil/zlinecon/userpresetimport.h"
#include "tebil/zlinecon/xoverpresetfindertexts.h"
#include "zuv/devicetable/devicetoolprompts.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QSettings>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace ZlineCon {

namespace {

using Tebik::UiScale;

// Written without the dot: the file dialogs' filters put "*." before it themselves.
const QString toolbarUserPresetSuffix = QStringLiteral("tvdp");
//! A user preset's kind: its bank is below 16.
constexpr int toolbarUserPresetKind = 2;
//! Erasing addresses every component.
constexpr quint8 toolbarAllComponents = 255;

// The start path for a file dialog: the one stored under the key, or the user's documents folder
// as long as nothing has been stored there. Exporting and importing presets share one key, so each
// starts where the other last ended.
QString toolbarSettingsPath(const char *key)
{
    return QSettings()
        .value(QLatin1String(key), Tebik::existingUserFolder(QStandardPaths::DocumentsLocation))
        .toString();
}

QIcon toolbarIcon(const char *name, int variant)
{
    // Icons come from the application's style; without one the actions stay text only.
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style->iconProvider() ? style->icon(QString::fromLatin1(name), variant) : QIcon();
}

// The address of a value directly below the preset's device node: the tag "name" gives the two
// steps device, name.
Tebik::TIAddr toolbarDeviceAddr(const char *tag)
{
    return Tebik::TIAddr{QStringLiteral("device"), QString::fromLatin1(tag)};
}

} // namespace

// The order matters. The form and the actions come first, as everything after them uses their
// widgets. The selector is filled before its index signal is connected, so the first fill cannot
// recall a preset on the device. The three calls at the end bring name, menu and sample rate to
// the current state, since the signals connected before them report only later changes.
Toolbar::Toolbar(Tebik::DPreset *livePreset, Tebil::SyncManagerAmp2 *syncManager,
                 const Tebik::DeviceConfigRepo *repository, QAction *deviceTableAction, QWidget *parent)
    : QWidget(parent)
    , mLivePreset(livePreset)
    , mSyncManager(syncManager)
    , mRepository(repository)
{
    buildForm();
    buildActions();
    mPresetNameValidator = new Tebil::UserPresetNameValidator(this);
    mPresetNameEdit->setValidator(mPresetNameValidator);
    mDeviceNameValidator = new Tebil::DeviceStringValidator(this);
    mDeviceNameValidator->setupForDevice(Tebik::typeIdV4T176M1, 0);
    mDeviceNameEdit->setValidator(mDeviceNameValidator);
    // The check is given the validator itself, so it judges a name by the preset list set on that
    // validator further down, not by a copy of the list.
    Tebik::repolishOnValidation(mPresetNameEdit, [validator = mPresetNameValidator](const QString &name) {
        return validator->refusal(name);
    });
    Tebik::repolishOnValidation(mDeviceNameEdit, [](const QString &name) {
        return Tebil::deviceNameRefusal(name, Tebil::DeviceNameKind::Device);
    });
    mPresetStack->setCurrentWidget(mSelectorPage);

    setFixedHeight(UiScale::px(53));
    fitNameFields();

    Tebik::Device *device = mSyncManager->device();
    Tebik::PresetListSyncer *syncer = device->presetListSyncer();
    mPresetNameValidator->setPresetList(syncer);
    buildMenu(deviceTableAction);
    fillSampleRates();
    refillPresetSelector();

    connect(device, &Tebik::Device::deviceDataChanged, this, &Toolbar::resetDeviceName);
    // A device may come without a preset list syncer. The bar then still works for the name and
    // the sample rate, and the methods that need the list test for null again.
    if (syncer) {
        connect(syncer, &Tebik::PresetListSyncer::activePresetReferenceChanged, this, [this] {
            refillPresetSelector();
            updateActions();
        });
        connect(syncer, &Tebik::PresetListSyncer::retrievedPresetList, this, &Toolbar::refillPresetSelector);
    }
    connect(mPresetSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Toolbar::recallPreset);
    // Each change of the link state can enable or grey menu entries. Falling out of sync also
    // refills the selector, so that it is rebuilt from the device's list and does not keep an
    // entry picked before.
    connect(mSyncManager, &Tebil::AbstractSyncManager::linkStateChanged, this, [this] {
        updateActions();
        if (mSyncManager->overallLinkState() == Tebil::AbstractSyncManager::OutOfSync)
            refillPresetSelector();
    });
    connect(mSaveToNew, &QAction::triggered, this, &Toolbar::beginSaveToNew);
    // QLineEdit emits editingFinished for the Return key and also when the field loses focus, so
    // leaving the name field stores the preset just as Return does. Only the cancel signal below
    // drops the name.
    connect(mPresetNameEdit, &QLineEdit::editingFinished, this, &Toolbar::finishSaveToNew);
    connect(mPresetNameEdit, &Tebik::LineEdit::editingCancelled, this, &Toolbar::cancelSaveToNew);
    connect(mDeviceNameEdit, &QLineEdit::editingFinished, this, &Toolbar::submitDeviceName);
    connect(mDeviceNameEdit, &Tebik::LineEdit::editingCancelled, this, &Toolbar::resetDeviceName);
    connect(mDelete, &QAction::triggered, this, &Toolbar::deleteUserPreset);
    connect(mRevert, &QAction::triggered, this, &Toolbar::revertPreset);
    connect(mOverwrite, &QAction::triggered, this, &Toolbar::overwriteUserPreset);
    connect(mExportPreset, &QAction::triggered, this, &Toolbar::exportPreset);
    connect(mImportPreset, &QAction::triggered, this, &Toolbar::importPreset);
    connect(mExportList, &QAction::triggered, this, &Toolbar::exportPresetList);
    // The sample rate can be chosen only while the device node has no input child, so a child
    // added or removed directly below that node calls for a new check. Structure changes deeper in
    // the tree or elsewhere are passed over.
    connect(mLivePreset, &Tebik::DPreset::structureChanged, this,
            [this](const Tebik::TIAddr &parentAddr, Tebik::ChangeType, const Tebik::TIAddr &) {
                if (!parentAddr.isEmpty() && parentAddr.last().tag == QLatin1String("device"))
                    updateSampleRateSelector();
            });
    connect(mLivePreset, &Tebik::DPreset::presetChanged, this, &Toolbar::updateSampleRateSelector);
    connect(mLivePreset, &Tebik::DPreset::valueChanged, this, &Toolbar::onPresetValueChanged);

    resetDeviceName();
    updateActions();
    updateSampleRateSelector();
}

// The detaching belongs in this body and not later: the base class destructor deletes the child
// editors, and by then the members that the connected slots read are already gone.
Toolbar::~Toolbar()
{
    // A name being edited must not be submitted by the focus loss of the
    // window's teardown.
    Tebik::detachFromDescendants(this);
}

// Lays out one grid: the labels in row 1, the controls in row 2, and stretching spacers in rows 0
// and 3 that keep both centred. The widgets made here are children of the toolbar or of a stack
// page, so Qt deletes them with it. No signal is connected here; the constructor does that once
// the widgets hold their first values.
void Toolbar::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZlineCon__Toolbar"));
    setWindowTitle(tr("Form"));
    resize(601, 87);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(3);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addItem(new QSpacerItem(20, 3, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0, 1, 5);

    auto *deviceLabel = new QLabel(tr("Device Name"), this);
    deviceLabel->setObjectName(QStringLiteral("label"));
    deviceLabel->setProperty("ziz4_style", QStringLiteral("secondary"));
    auto *presetLabel = new QLabel(tr("Device preset"), this);
    presetLabel->setObjectName(QStringLiteral("label_2"));
    presetLabel->setProperty("ziz4_style", QStringLiteral("secondary"));
    grid->addWidget(deviceLabel, 1, 0);
    grid->addWidget(presetLabel, 1, 2);

    mDeviceNameEdit = new Tebik::LineEdit(this);
    mDeviceNameEdit->setObjectName(QStringLiteral("deviceNameEdit"));
    grid->addWidget(mDeviceNameEdit, 2, 0);
    grid->addItem(new QSpacerItem(6, 20, QSizePolicy::Maximum, QSizePolicy::Minimum), 2, 1);

    // Selector and name field share this one cell as two pages, so naming a new preset replaces
    // the selector in place and leaves the rest of the row where it is.
    mPresetStack = new QStackedWidget(this);
    mPresetStack->setObjectName(QStringLiteral("presetStack"));
    mSelectorPage = new QWidget(mPresetStack);
    mSelectorPage->setObjectName(QStringLiteral("page"));
    auto *selectorLayout = new QVBoxLayout(mSelectorPage);
    selectorLayout->setObjectName(QStringLiteral("verticalLayout"));
    selectorLayout->setContentsMargins(0, 0, 0, 0);
    mPresetSelector = new QComboBox(mSelectorPage);
    mPresetSelector->setObjectName(QStringLiteral("presetSelector"));
    // The size hint follows the listed names, which change with the device's list.
    mPresetSelector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    selectorLayout->addWidget(mPresetSelector);
    mPresetStack->addWidget(mSelectorPage);
    mNamingPage = new QWidget(mPresetStack);
    mNamingPage->setObjectName(QStringLiteral("page_2"));
    auto *namingLayout = new QVBoxLayout(mNamingPage);
    namingLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    namingLayout->setContentsMargins(0, 0, 0, 0);
    mPresetNameEdit = new Tebik::LineEdit(mNamingPage);
    mPresetNameEdit->setObjectName(QStringLiteral("presetNameEdit"));
    // QLineEdit applies this limit to text set by code as well, so a name proposed by
    // beginSaveToNew is cut to 23 characters too.
    mPresetNameEdit->setMaxLength(23);
    namingLayout->addWidget(mPresetNameEdit);
    mPresetStack->addWidget(mNamingPage);
    grid->addWidget(mPresetStack, 2, 2);

    mPresetMenuButton = new QPushButton(this);
    mPresetMenuButton->setObjectName(QStringLiteral("presetMenuButton"));
    mPresetMenuButton->setProperty("ziz4_style", QStringLiteral("text"));
    grid->addWidget(mPresetMenuButton, 2, 3);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 4);
    mSampleRateSelector = new QComboBox(this);
    mSampleRateSelector->setObjectName(QStringLiteral("srSelector"));
    grid->addWidget(mSampleRateSelector, 2, 5);
    grid->addItem(new QSpacerItem(20, 3, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0, 1, 5);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(3, 1);

    // The preset name field comes last in the chain although it shares a cell with the selector.
    // Only one page of the stack is visible at a time, and Tab passes over hidden widgets.
    setTabOrder(mDeviceNameEdit, mPresetSelector);
    setTabOrder(mPresetSelector, mPresetMenuButton);
    setTabOrder(mPresetMenuButton, mPresetNameEdit);
}

// The actions are children of the toolbar and not of the menu, and must exist before buildMenu and
// updateActions run, as both use them without a test for null.
void Toolbar::buildActions()
{
    const auto action = [this](const QString &text, const char *icon) {
        auto *a = new QAction(text, this);
        if (icon)
            a->setIcon(toolbarIcon(icon, 1));
        return a;
    };
    mSaveToNew = action(tr("Save to New User Preset"), "circle-add");
    mRevert = action(tr("Revert to this Preset"), "arrow-back-up");
    // A picture means one job across the application's menus: the device menu's uploads show the tablet, its
    // vendor data is sent and its firmware comes down the arrow, and the array designer's resets show the erase
    // key, which a preset's deletion must not share.
    mOverwrite = action(tr("Overwrite this User Preset"), "save");
    // Not the add sign's circle with its bar taken away: in one column of small pictures the two read as one.
    mDelete = action(tr("Delete this User Preset"), "trash");
    // Every entry of the menu has a picture, as the device table's entry it ends with has one.
    mExportPreset = action(tr("Export Current Preset to File..."), "export");
    mImportPreset = action(tr("Import Preset from File..."), "file-import");
    mExportList = action(tr("Export List to Textfile..."), "list");
}

// Neither adding an action to a menu nor setting a menu on a button passes on ownership: the menu
// belongs to the toolbar, and the device table action stays with whoever made it. That action may
// be null; the menu then ends in a separator, which QMenu hides by default.
void Toolbar::buildMenu(QAction *deviceTableAction)
{
    mPresetMenuButton->setIcon(toolbarIcon("menu", 0));
    mPresetMenuButton->setText(QString());
    auto *menu = new QMenu(this);
    // Menus do not show the tool tips of their actions by default. Without this the reasons that
    // updateActions gives for greyed entries would never be seen.
    menu->setToolTipsVisible(true);
    menu->addActions({mSaveToNew, mRevert, mOverwrite, mDelete});
    menu->addSeparator();
    menu->addActions({mExportPreset, mImportPreset, mExportList});
    menu->addSeparator();
    if (deviceTableAction)
        menu->addAction(deviceTableAction);
    mPresetMenuButton->setMenu(menu);
}

// Each entry carries its rate in hertz as a double, and that is the value onSampleRateSelected
// writes into the preset. The signal is connected last because adding the first entry moves the
// current index from -1 to 0: connected earlier, that would set the live preset to 48000 and
// submit it.
void Toolbar::fillSampleRates()
{
    mSampleRateSelector->addItem(sampleRateName(1), 48000.0);
    mSampleRateSelector->addItem(sampleRateName(3), 96000.0);
    Tebik::setUseData(mSampleRateSelector);
    connect(mSampleRateSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Toolbar::onSampleRateSelected);
}

// The selector's size hint follows its entries, so the widths are fitted again after each fill.
void Toolbar::refillPresetSelector()
{
    Zuv::Sui::fillPresetLibComboBox(mSyncManager->device(), mPresetSelector);
    fitNameFields();
}

// Takes the largest of three widths and gives it to all the fields. With px(200) at 200, a
// selector hint of 180 and a device name needing 230, each becomes 230 wide. It measures the text
// now in the device name field, so call it after that text is set.
void Toolbar::fitNameFields()
{
    // 200 px holds the usual names; a preset or the device named as long as the device allows widens the fields
    // rather than losing an end, and the name fields keep one width so switching to renaming does not move the
    // layout.
    const int width = std::max({UiScale::px(200), mPresetSelector->sizeHint().width(),
                                Tebik::lineEditWidthShowing(mDeviceNameEdit, mDeviceNameEdit->text())});
    for (QWidget *w : {static_cast<QWidget *>(mPresetSelector), static_cast<QWidget *>(mPresetNameEdit),
                       static_cast<QWidget *>(mDeviceNameEdit), static_cast<QWidget *>(mPresetStack)})
        w->setFixedWidth(width);
}

// Works out all conditions anew from the sync manager, the syncer and mNamingNewPreset, and keeps
// nothing between calls. It must therefore run after each change to one of them; code that sets
// mNamingNewPreset calls it right afterwards.
void Toolbar::updateActions()
{
    const Tebik::PresetListSyncer *syncer = mSyncManager->device()->presetListSyncer();
    const std::optional<Tebik::PresetInfoList::Index> active =
        syncer ? syncer->activeIndex() : std::optional<Tebik::PresetInfoList::Index>();
    const bool s = mSyncManager->overallLinkState() == Tebil::AbstractSyncManager::InSync && !mNamingNewPreset;
    // Without a syncer there is no active index, so the && stops before the null pointer is used.
    // An active preset that is not in the device's list gives a negative position and counts as
    // none. The next line leans on this one in the same way before it reads the kind.
    const bool k = active && syncer->presetInfoList().indexOf(*active) >= 0;
    const bool u = k && active->isOfKind(toolbarUserPresetKind);
    const bool m = syncer && syncer->activeDirty();
    // An unknown count (negative) is not "none left": the device decides when it is asked.
    const bool f = Tebik::freeUserPresetSlots(syncer) != 0;
    // A greyed entry says why in its tool tip; the first reason that holds is the one the user acts on first.
    const QString waiting = mNamingNewPreset ? tr("The new preset is being named: finish or cancel that first.")
                                             : tr("Waits until the device is in sync.");
    const QString noSlot = tr("The device has no free user preset slot: delete a user preset first.");
    const QString unchanged = tr("The active preset has no unsaved changes.");
    const QString notUser = tr("No user preset is active.");
    // An empty reason means enabled, so each condition needs a text that is not empty, and the
    // order of the pairs decides which text is shown. In sync with an unchanged user preset
    // active, Overwrite passes the first two conditions, fails the third and is greyed with "no
    // unsaved changes", while Delete passes both of its own and is enabled.
    const auto offer = [](QAction *action, const QList<std::pair<bool, QString>> &conditions) {
        QString reason;
        for (const auto &condition : conditions) {
            if (!condition.first) {
                reason = condition.second;
                break;
            }
        }
        action->setEnabled(reason.isEmpty());
        action->setToolTip(reason);
    };
    offer(mSaveToNew, {{s, waiting}, {f, noSlot}});
    offer(mRevert, {{s, waiting}, {k, tr("No preset of the device's list is active.")}, {m, unchanged}});
    offer(mOverwrite, {{s, waiting}, {u, notUser}, {m, unchanged}});
    offer(mDelete, {{s, waiting}, {u, notUser}});
    // Exporting reads the live preset, so it waits for the sync but needs no free slot. The list
    // export has no condition at all: without a syncer it is given an empty list.
    offer(mExportPreset, {{s, waiting}});
    offer(mImportPreset, {{s, waiting}, {f, noSlot}});
}

// Runs when the selector's index changes, so the box already shows the new entry when the question
// appears. That is why declining must refill the selector: returning alone would leave an entry
// shown that was not recalled.
void Toolbar::recallPreset(int i)
{
    const Tebik::PresetListSyncer *syncer = mSyncManager->device()->presetListSyncer();
    if (syncer && syncer->activeDirty()) {
        QMessageBox box(QMessageBox::Question, tr("Discard Changes to Current Preset?"),
                        tr("Switching Preset will irrevocably discard the unsaved changes made to the current preset."),
                        QMessageBox::Discard | QMessageBox::Cancel, this);
        box.button(QMessageBox::Discard)->setText(tr("Switch Preset and Discard Changes"));
        // Ties the box to its size hint, so it follows the longer button text set above.
        box.layout()->setSizeConstraint(QLayout::SetFixedSize);
        // Only the Discard button goes on. Cancel, Escape and closing the box all count as
        // declining.
        if (Tebik::Prompt::instance().exec(box) != box.button(QMessageBox::Discard)) {
            refillPresetSelector();
            return;
        }
    }
    qDebug() << "Recalling preset" << i << "...";
    recallIndexAt(i);
}

// Recalls the preset behind a position of the selector and returns the request, so that a caller
// can connect to its end, or null if nothing was sent. Position -1, an emptied selector, has no
// item data and ends at the first test. Failures are already reported from here; callers need to
// add only what they do on success.
Tebik::AbstractRequest *Toolbar::recallIndexAt(int i)
{
    // The item's own Index: entries left out of the selector must not shift what a position recalls.
    const QVariant data = mPresetSelector->itemData(i);
    if (!data.canConvert<Tebik::PresetInfoList::Index>())
        return nullptr;
    Tebik::AbstractRequest *request = mSyncManager->recallPresetByIndex(data.value<Tebik::PresetInfoList::Index>());
    if (!request)
        return nullptr;
    connect(request, &Tebik::AbstractRequest::failed, this,
            [this, request](Tebik::AbstractRequest::FailureReason reason) { showRecallError(request, reason); });
    return request;
}

// Shows a message for a rejected request or an error. Other reasons for failure pass without one.
void Toolbar::showRecallError(const Tebik::AbstractRequest *request, Tebik::AbstractRequest::FailureReason reason)
{
    if (reason == Tebik::AbstractRequest::Rejected || reason == Tebik::AbstractRequest::Error)
        Zuv::Sui::showPresetRecallError(this, request, reason);
}

// Recalls the entry the selector already shows. It calls recallIndexAt directly, as choosing the
// same entry again would emit no index change, and as recallPreset would first ask about the very
// changes this action is meant to drop.
void Toolbar::revertPreset()
{
    const Tebik::PresetListSyncer *syncer = mSyncManager->device()->presetListSyncer();
    // The name is taken before the request goes out and copied into the lambda: the selector may
    // have been refilled by the time the request finishes.
    const QVariant data = mPresetSelector->currentData();
    const QString name = syncer && data.canConvert<Tebik::PresetInfoList::Index>()
                             ? syncer->presetInfoList().name(data.value<Tebik::PresetInfoList::Index>())
                             : QString();
    Tebik::AbstractRequest *request = recallIndexAt(mPresetSelector->currentIndex());
    if (!request)
        return;
    // Only the "*" went from the preset's name otherwise: nothing said the stored settings came back.
    connect(request, &Tebik::AbstractRequest::finished, this, [this, name] {
        Tebik::showStatusMessage(this, tr("Reverted to the stored preset \"%1\".").arg(name));
    });
}

// Tests only that there is an active preset. That it is a user preset is ensured by the condition
// updateActions puts on the menu entry, so a new caller has to check the kind first.
void Toolbar::deleteUserPreset()
{
    Tebik::PresetListSyncer *syncer = mSyncManager->device()->presetListSyncer();
    if (!syncer || !syncer->activeIndex())
        return;
    syncer->createPresetSlotRequest(*syncer->activeIndex(), false, toolbarAllComponents);
}

// The flag goes up before updateActions, which reads it to grey the entries that must wait for the
// name. The naming page is shown before the field is given focus, since a hidden widget cannot
// take it, and the proposed name is selected last so that typing replaces it.
void Toolbar::beginSaveToNew()
{
    mNamingNewPreset = true;
    mPresetStack->setCurrentWidget(mNamingPage);
    updateActions();
    mPresetNameEdit->setText(mSyncManager->newUserPresetName());
    mPresetNameEdit->setFocus();
    mPresetNameEdit->selectAll();
}

// Can be called twice for one name: Return ends the editing, and hiding the page then takes the
// focus from the field, which may emit editingFinished again. The flag is cleared before the page
// changes, so the second call returns at once and the preset is stored once. The text is still in
// the hidden field when it is read.
void Toolbar::finishSaveToNew()
{
    if (!mNamingNewPreset)
        return;
    mNamingNewPreset = false;
    mPresetStack->setCurrentWidget(mSelectorPage);
    updateActions();
    try {
        mSyncManager->storeUserPreset(mPresetNameEdit->text());
    } catch (const Tebik::SchedulePresetIdxFailed &e) {
        qWarning().noquote() << "Saving a new user preset failed:" << e.message();
        Tebik::Prompt::instance().critical(
            this, tr("Error Saving Preset"),
            tr("The device \"%1\" has no free slot for another user preset.").arg(mSyncManager->device()->name()));
    }
}

// Index and name are read before the save, because the messages come later, when another preset
// may be active. Without a request nothing was sent, and no message follows.
void Toolbar::overwriteUserPreset()
{
    const Tebik::PresetListSyncer *syncer = mSyncManager->device()->presetListSyncer();
    const std::optional<Tebik::PresetInfoList::Index> index = syncer ? syncer->activeIndex() : std::nullopt;
    const QString name = index ? syncer->presetInfoList().name(*index) : QString();
    Tebik::AbstractRequest *request = mSyncManager->saveActivePreset();
    if (!request)
        return;
    // Only the "*" went from the preset's name otherwise: nothing said the device took it.
    connect(request, &Tebik::AbstractRequest::finished, this, [this, name] {
        Tebik::showStatusMessage(this, tr("The user preset \"%1\" is overwritten.").arg(name));
    });
    connect(request, &Tebik::AbstractRequest::failed, this, [this, name] {
        Tebik::showStatusMessage(this, tr("The user preset \"%1\" could not be overwritten.").arg(name));
    });
}

void Toolbar::cancelSaveToNew()
{
    // Must be cleared before the page changes. Hiding the name field can emit editingFinished, and
    // with the flag still set finishSaveToNew would store the name just cancelled.
    mNamingNewPreset = false;
    mPresetStack->setCurrentWidget(mSelectorPage);
    updateActions();
}

void Toolbar::submitDeviceName()
{
    const QString name = mSyncManager->device()->name();
    // While a name sent before is on its way, the device still bears the one it replaces: typed back to that,
    // the name is sent all the same, or the one on its way would stay.
    const bool sending =
        mSyncManager->linkState(Tebil::SyncCategory::DeviceData) == Tebil::AbstractSyncManager::Syncing;
    // Leaving the field without a change also ends up here and must not send anything. Take a
    // device named "Amp A" with "Amp B" still being sent: typing "Amp A" again equals the device's
    // present name, but the link state is Syncing, so it is submitted.
    if (mDeviceNameEdit->text() == name && !sending) {
        mDeviceNameEdit->setText(name);
        return;
    }
    mSyncManager->submitName(mDeviceNameEdit->text());
    fitNameFields();
}

// Serves both a cancelled edit and changed device data: in either case the field goes back to the
// name the device object holds.
void Toolbar::resetDeviceName()
{
    mDeviceNameEdit->setText(mSyncManager->device()->name());
    fitNameFields();
}

// An unchanged preset is offered under the selector's text and keeps its own name inside the file.
// A changed one is no longer the preset of that name, so "Export from" and the device's name are
// proposed, and the preset in the file is named after the file the user chose.
void Toolbar::exportPreset()
{
    const QString setting = toolbarSettingsPath(UserPresetPathKey);
    const Tebik::PresetListSyncer *syncer = mSyncManager->device()->presetListSyncer();
    const bool modified = syncer && syncer->activeDirty();
    const bool namedBySelector = !modified && !mPresetSelector->currentText().isEmpty();
    const QString base = namedBySelector ? mPresetSelector->currentText()
                                         : tr("Export from %1").arg(mDeviceNameEdit->text());
    const QString proposed = Tebik::sanitizedFilePath(setting, base, toolbarUserPresetSuffix);
    const QString path =
        getSaveFileNameWithSuffix(this, tr("Export User Preset..."), proposed,
                                  tr("User Presets (*.%1);;Binary for Debugging (*.bin)").arg(toolbarUserPresetSuffix));
    if (path.isEmpty())
        return;

    // The export works on a clone, so giving it the file's name leaves the live preset, and with
    // it the device, untouched. For "Club v1.2.tvdp" the complete base name is "Club v1.2": only
    // the last dot and what follows are dropped.
    const std::unique_ptr<Tebik::DPreset> copy = mLivePreset->clone();
    if (!namedBySelector)
        copy->setValue(toolbarDeviceAddr("name"), Tebil::sanitizePresetName(QFileInfo(path).completeBaseName()), false);
    // Stays false both when an exception ends the export and when the binary export reports
    // failure, so one message below covers the two.
    bool written = false;
    try {
        // The ending of the path selects the format, not the filter picked in the dialog.
        if (path.endsWith(QLatin1String(".bin"))) {
            const std::unique_ptr<Tebik::BinaryConverter> converter = Tebik::makeBinaryConverter(mRepository);
            written = Tebik::BinaryConverter::exportToFile(*converter, *copy, path);
        } else {
            copy->save(path);
            written = true;
        }
    } catch (const Tebik::Exception &e) {
        qWarning().noquote() << "Exporting the preset to" << path << "failed:" << e.message();
    }
    if (!written) {
        Tebik::Prompt::instance().critical(this, tr("Error Exporting Preset"),
                                           tr("The preset could not be exported to %1.").arg(path));
        return;
    }
    QSettings().setValue(QLatin1String(UserPresetPathKey), path);
}

// Checks in steps before anything reaches the device: the file must be readable, its configuration
// type must fit the device type, and its speaker presets must be found on this device. Only then
// is the name made unique and the preset submitted.
void Toolbar::importPreset()
{
    const QString path = Tebik::Prompt::instance().getOpenFileName(
        this, tr("Import User Preset..."), toolbarSettingsPath(UserPresetPathKey),
        tr("User Presets (*.%1)").arg(toolbarUserPresetSuffix));
    if (path.isEmpty())
        return;
    std::unique_ptr<Tebik::DPreset> preset;
    try {
        preset = Tebik::readPresetXmlFile(path, mRepository);
    } catch (const Tebik::Exception &e) {
        qWarning().noquote() << "Reading" << path << "failed:" << e.message();
    }
    if (!preset) {
        showImportError(tr("The preset file %1 could not be read.").arg(path));
        return;
    }
    const QString name = Tebik::deviceNameOf(*preset);
    const int deviceType = int(mSyncManager->device()->deviceData().deviceTypeId());
    if (preset->configTypeId() != Tebil::userPresetConfigTypeForDeviceType(deviceType)) {
        showImportError(tr("The preset \"%1\" is not of a supported type.").arg(name));
        return;
    }
    if (!resolveSpeakerPresetRefs(itemsWithPresetId(*preset), mSyncManager->xoverPresetInfoList())) {
        showImportError(tr("The preset \"%1\" refers to a speaker preset that is not found on the device \"%2\".")
                            .arg(name, mSyncManager->device()->name()));
    } else {
        // Stored under a name free among the device's user presets, as a
        // preset copied over from another device is.
        if (const Tebik::PresetListSyncer *syncer = mSyncManager->device()->presetListSyncer()) {
            QStringList names;
            for (const Tebik::PresetInfoList::Entry &entry : syncer->presetInfoList().entries()) {
                // Only user presets count for the comparison, so an equal name on a preset of
                // another kind does not lead to a new one.
                if (entry.index.isOfKind(toolbarUserPresetKind))
                    names.append(entry.name);
            }
            if (names.contains(name))
                preset->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")},
                                 Tebil::uniqueName(name, names, Tebik::DPreset::maxNameLength), false);
        }
        try {
            // The preset is handed over here and must not be used afterwards; the handler below
            // needs only the path.
            mSyncManager->submitUserPreset(std::move(preset));
        } catch (const Tebik::SchedulePresetIdxFailed &e) {
            qWarning().noquote() << "Importing" << path << "failed:" << e.message();
            showImportError(tr("The device \"%1\" has no free slot for another user preset.")
                                .arg(mSyncManager->device()->name()));
        }
    }
    // Also reached when a speaker preset or a free slot was missing, so the next dialog starts at
    // this file again. A file that could not be read or had the wrong type returned earlier and
    // leaves the stored path as it was.
    QSettings().setValue(QLatin1String(UserPresetPathKey), path);
}

void Toolbar::showImportError(const QString &text)
{
    Tebik::Prompt::instance().critical(this, tr("Error Importing Preset"), text);
}

void Toolbar::exportPresetList()
{
    const QString proposed = Tebik::sanitizedFilePath(
        toolbarSettingsPath(CsvReportPathKey), QStringLiteral("presetlist_%1").arg(mDeviceNameEdit->text()),
        QStringLiteral("csv"));
    const QString path = getSaveFileNameWithSuffix(this, tr("Export Preset List as Textfile (CSV)..."), proposed,
                                                   tr("Plain Text (*.csv)"));
    if (path.isEmpty())
        return;
    // Written beside the target and renamed over it: a failed write leaves the old file, never half a list.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        Tebik::Prompt::instance().critical(this, tr("Failed Exporting Preset List"),
                                           tr("The file \"%1\" could not be opened for writing.").arg(path));
        return;
    }
    const Tebik::PresetListSyncer *syncer = mSyncManager->device()->presetListSyncer();
    const Tebik::PresetInfoList list = syncer ? syncer->presetInfoList() : Tebik::PresetInfoList();
    Tebik::writePresetListText(list, &file);
    // Flushing brings out write errors that would otherwise still sit in the buffer. Cancelling
    // makes the commit below return false, so both kinds of failure end in the same message and
    // the target is not replaced.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
    }
    if (!file.commit()) {
        Tebik::Prompt::instance().critical(this, tr("Failed Exporting Preset List"),
                                           tr("The file \"%1\" could not be written.").arg(path));
        return;
    }
    // Keeps only the folder, as the file name is made anew from the device's name each time.
    QSettings().setValue(QLatin1String(CsvReportPathKey), QFileInfo(path).absolutePath());
}

// Writes the chosen rate into the live preset first and then submits. The guard keeps out index
// changes made by syncSampleRate: without it, a rate arriving with a preset would be submitted
// straight back.
void Toolbar::onSampleRateSelected()
{
    if (mUpdatingSampleRate)
        return;
    mLivePreset->setValue(toolbarDeviceAddr("samplerate"), mSampleRateSelector->currentData(), false);
    mSyncManager->presetSubmit(0);
}

// With no input child the selector is enabled and has no tool tip; with one or more it is greyed
// and the tip says why. The shown rate is brought up to date in both cases, so a greyed selector
// still tells the current one.
void Toolbar::updateSampleRateSelector()
{
    const bool choosable =
        mLivePreset->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input")) == 0;
    mSampleRateSelector->setEnabled(choosable);
    mSampleRateSelector->setToolTip(
        choosable ? QString()
                  : tr("The sample rate is chosen while the device has no channel: delete the channels to change it."));
    syncSampleRate();
}

void Toolbar::syncSampleRate()
{
    // Set for this scope only and put back to its earlier value on leaving it, even by an
    // exception. A flag left standing would make onSampleRateSelected ignore the user's choices
    // from then on.
    const QScopedValueRollback<bool> updating(mUpdatingSampleRate, true);
    Tebik::setEditorValue(mSampleRateSelector, Tebik::sampleRateOf(mLivePreset));
}

// Called for each changed value of the live preset, so it filters by the last step of the address.
// A new rate does not alter the number of inputs, so only the shown entry is updated and not
// whether it can be chosen.
void Toolbar::onPresetValueChanged(const Tebik::TIAddr &addr)
{
    if (!addr.isEmpty() && addr.last().tag == QLatin1String("samplerate"))
        syncSampleRate();
}

} // namespace ZlineCon
