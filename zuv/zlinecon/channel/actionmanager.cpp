/*
 * Builds the menu actions for every input slot of a device and carries out the commands behind
 * them. Commands that change channels edit a clone of the live preset and pass it to
 * takeOverAndSubmit at the end, so nothing is assigned when a step before that is cancelled or
 * fails. Paste and load meet in applySettings, while duplicate and addChannelFromPreset meet in
 * addChannelFrom. Both routes use applySpeakerPreset, which can move the channel to another input,
 * so later steps must use the address it returns. Clipboard and preset signals keep the paste and
 * duplicate actions enabled or disabled.
 */
#include "zuv/zlinecon/channel/actionmanager.h"

#include "tebil/zlinecon/speakerpresetlibraryupload.h"

#include "zuv/zlinecon/channel/channeldialogs.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/config/presetxmlreader.h"
#include "tebik/device/device.h"
#include "tebik/preset/device/identitystrings.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/filenames.h"
#include "tebil/db/dbmanager.h"
#include "tebil/devices/projectdeviceuploader.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devpresets/lists/speakerpresetupload.h"
#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/savefiledialog.h"
#include "tebik/widgets/tables/logicalchannelmimedata.h"

#include <QAction>
#include <QClipboard>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

namespace ZlineCon {

const QString ActionManager::ChannelPresetPathKey = QStringLiteral("channelPresetPath");

ChannelDialogs::~ChannelDialogs() = default;

namespace {

// A file is accepted by chooseChannelPresetFile only if its preset reports this configuration
// type.
constexpr int ChannelPresetType = 4003;
constexpr int Unrouted = 255;

const QString DeviceTag = QStringLiteral("device");
const QString InputTag = QStringLiteral("input");
const QString OutputTag = QStringLiteral("output");
const QString InputRefTag = QStringLiteral("input-ref");
const QString MuteTag = QStringLiteral("mute");
const QString NameTag = QStringLiteral("name");

//! The channel values a new channel takes over from its source.
const char *const CopiedValueTags[] = {"name",         "colour",    "gain",           "delay192",
                                       "bypass-delay", "bypass-eq", "phase-inversion", "inputtype"};

QString channelPresetFilter()
{
    return ActionManager::tr("Channel Presets (*.%1)").arg(Tebik::channelPresetSuffix);
}

// Starts at the documents folder until a load or save has succeeded; from then on the setting
// holds the full path of that file, not just its folder.
QString lastChannelPresetPath()
{
    return QSettings()
        .value(ActionManager::ChannelPresetPathKey,
               Tebik::existingUserFolder(QStandardPaths::DocumentsLocation))
        .toString();
}

int outputCount(const Tebik::DPreset &preset)
{
    return preset.childCount(Tebik::TIAddr{DeviceTag}, OutputTag);
}

//! Mutes every output the channel feeds.
void muteOutputsOf(Tebik::DPreset &preset, const Tebik::TIAddr &channel)
{
    const int index = channel.last().index;
    for (int k = 0; k < outputCount(preset); ++k) {
        const Tebik::TIAddr output = Tebik::deviceOutputAddr(k);
        // An output's input-ref holds the index of the channel that feeds it. For channel index 2,
        // every output with the value 2 is muted and the others keep their state.
        if (preset.value(output.child(InputRefTag)).toInt() == index)
            preset.setValue(output.child(MuteTag), true);
    }
}

} // namespace

ActionManager::ActionManager(Tebil::SyncManagerAmp2 *syncManager, const Tebik::DeviceConfigRepo *repository,
                             Tebil::XoverPresetListModel *xoverPresetModel, Tebil::SpeakerLibrary *speakerLibrary,
                             QWidget *parentWindow)
    : QObject(parentWindow)
    , mSyncManager(syncManager)
    , mLivePreset(syncManager->preset())
    , mRepository(repository)
    , mXoverPresetModel(xoverPresetModel)
    , mSpeakerLibrary(speakerLibrary)
    , mParentWindow(parentWindow)
{
    // Uses the largest possible number of inputs, not the present one, so a channel added later
    // already has its actions.
    const int slots = mLivePreset->description()->maxChildren(DeviceTag, InputTag);
    for (int i = 0; i < slots; ++i) {
        const Tebik::TIAddr channel = Tebik::deviceInputAddr(i);
        ChannelActions a;
        const auto make = [this, &channel](const QString &text, void (ActionManager::*operation)(const Tebik::TIAddr &)) {
            auto *action = new QAction(text, this);
            // channel is captured by value here because the connection outlives this pass of the
            // loop. The outer lambda may hold a reference, since it is called only within the
            // pass.
            connect(action, &QAction::triggered, this, [this, channel, operation] { (this->*operation)(channel); });
            return action;
        };
        const auto separator = [this] {
            auto *action = new QAction(this);
            action->setSeparator(true);
            return action;
        };
        a.deleteChannelAction = make(tr("Delete Channel"), &ActionManager::deleteChannel);
        a.copySettingsAction = make(tr("Copy Settings"), &ActionManager::copySettings);
        a.pasteSettingsAction = make(tr("Paste Settings..."), &ActionManager::pasteSettings);
        a.saveChannelAction = make(tr("Save Channel as file..."), &ActionManager::saveChannel);
        a.loadChannelAction = make(tr("Load channel from file..."), &ActionManager::loadChannel);
        a.duplicateChannelAction = make(tr("Duplicate Channel"), &ActionManager::duplicateChannel);
        // The order here is the order in the menu. The list shares the action objects with the
        // named members, and the manager owns them all as their parent.
        a.menuActions = {a.copySettingsAction, a.pasteSettingsAction, separator(),
                         a.saveChannelAction,  a.loadChannelAction,   separator(),
                         a.deleteChannelAction, a.duplicateChannelAction};
        mActions.insert(channel, a);
    }
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ActionManager::updatePasteActions);
    connect(mLivePreset, &Tebik::DPreset::presetChanged, this, &ActionManager::updateDuplicateActions);
    connect(mLivePreset, &Tebik::DPreset::structureChanged, this, &ActionManager::updateDuplicateActions);
    // The signals report only later changes, so the initial states are computed once here.
    updatePasteActions();
    updateDuplicateActions();
}

ActionManager::~ActionManager() = default;

QList<QAction *> ActionManager::actionsFor(const Tebik::TIAddr &channel) const
{
    // An address outside the slots gives an empty list, so a caller needs no check of its own.
    const auto it = mActions.constFind(channel);
    return it == mActions.constEnd() ? QList<QAction *>() : it->menuActions;
}

QAction *ActionManager::copyAction(const Tebik::TIAddr &channel) const
{
    const ChannelActions *a = channelActions(channel);
    return a ? a->copySettingsAction : nullptr;
}

QAction *ActionManager::pasteAction(const Tebik::TIAddr &channel) const
{
    const ChannelActions *a = channelActions(channel);
    return a ? a->pasteSettingsAction : nullptr;
}

const ChannelActions *ActionManager::channelActions(const Tebik::TIAddr &channel) const
{
    // The pointer refers into mActions, which is filled only by the constructor; adding or
    // removing entries later could invalidate it.
    const auto it = mActions.constFind(channel);
    return it == mActions.constEnd() ? nullptr : &it.value();
}

// --- enabled states

void ActionManager::updatePasteActions()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // The cast succeeds only for the kind of object that copySettings places on the clipboard.
    // Plain text from another program, or no data at all, gives null and disables pasting.
    const bool canPaste = qobject_cast<const Tebik::LogicalChannelMimeData *>(data) != nullptr;
    const QString why = canPaste ? QString() : tr("The clipboard holds no channel's settings: copy a channel's first.");
    for (const ChannelActions &a : qAsConst(mActions)) {
        a.pasteSettingsAction->setEnabled(canPaste);
        a.pasteSettingsAction->setToolTip(why);
    }
}

void ActionManager::updateDuplicateActions()
{
    if (!mLivePreset)
        return;
    const int free = Tebil::Amp2::countUnroutedEntries(*mLivePreset);
    for (auto it = mActions.cbegin(); it != mActions.cend(); ++it) {
        // The need differs by channel, while the free count is shared. With 1 free output, a
        // channel that feeds 2 is disabled and one that feeds 1 stays enabled; a channel without
        // outputs always fits.
        const int needed = Tebil::routedOutputCount(*mLivePreset, it.key());
        const bool fits = free >= needed;
        it->duplicateChannelAction->setEnabled(fits);
        it->duplicateChannelAction->setToolTip(
            fits ? QString()
                 : tr("A copy needs as many free outputs as this channel uses (%1); the device has %2 free.")
                       .arg(needed)
                       .arg(free));
    }
}

// --- commands

void ActionManager::copySettings(const Tebik::TIAddr &channel)
{
    qDebug() << "copying" << channel.toString();
    auto *data = new Tebik::LogicalChannelMimeData(*mLivePreset, channel);
    // The text gives programs that cannot read the channel data something to paste. Passing both
    // values to a single arg call keeps a "%1" inside a channel name from being replaced.
    data->setText(QStringLiteral("<Channel %1: %2>")
                      .arg(Tebil::Amp2::routingSourceName(mLivePreset, channel),
                           mLivePreset->value(channel.child(NameTag)).toString()));
    // The clipboard takes ownership of data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

void ActionManager::pasteSettings(const Tebik::TIAddr &channel)
{
    qDebug() << "pasting" << channel.toString();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    const auto *channelData = qobject_cast<const Tebik::LogicalChannelMimeData *>(data);
    // Checked again although the action is disabled without channel data, because this method
    // reads the clipboard anew when it runs.
    if (!channelData || !channelData->preset()) {
        qDebug() << "Erroneous paste, formats:" << (data ? data->formats() : QStringList());
        return;
    }
    // The clipboard may change while the dialog runs.
    const std::unique_ptr<Tebik::DPreset> source = channelData->preset()->clone();
    applySettings(tr("Paste Settings..."), *source, channelData->channelAddr(), channel,
                  QStringLiteral("clipboard"));
}

// Returns the preset with its path, or a null preset on cancel or error. The user has already been
// told about an error, so callers simply stop.
std::pair<std::unique_ptr<Tebik::DPreset>, QString> ActionManager::chooseChannelPresetFile()
{
    const QString path = Tebik::Prompt::instance().getOpenFileName(mParentWindow, tr("Load Channel Preset..."),
                                                                   lastChannelPresetPath(), channelPresetFilter());
    if (path.isEmpty())
        return {nullptr, QString()};
    std::unique_ptr<Tebik::DPreset> preset = Tebik::readPresetXmlFile(path, mRepository);
    if (!preset) {
        Tebik::Prompt::instance().critical(mParentWindow, tr("Error Loading Channel Preset"),
                                           tr("The preset file %1 could not be read.").arg(path));
        return {nullptr, QString()};
    }
    // Callers read the channel from input 0, so a preset without that input is refused just like
    // one of another type.
    if (!preset->contains(Tebik::deviceInputAddr(0)) || preset->configTypeId() != ChannelPresetType) {
        Tebik::Prompt::instance().critical(mParentWindow, tr("Error Loading Channel Preset"),
                                           tr("The preset file %1 is not a Channel Preset.").arg(path));
        return {nullptr, QString()};
    }
    // Stored only once the file is accepted, so a wrong choice does not change where the next
    // dialog opens.
    QSettings().setValue(ChannelPresetPathKey, path);
    return {std::move(preset), path};
}

void ActionManager::loadChannel(const Tebik::TIAddr &channel)
{
    const auto [preset, path] = chooseChannelPresetFile();
    if (!preset)
        return;
    // A channel preset holds its channel at input 0, whichever slot it is loaded into.
    applySettings(tr("Load Settings from %1...").arg(QFileInfo(path).fileName()), *preset,
                  Tebik::deviceInputAddr(0), channel, path);
}

void ActionManager::saveChannel(const Tebik::TIAddr &channel)
{
    const QString setting = lastChannelPresetPath();
    const Tebik::TIAddr nameAddr = channel.child(NameTag);
    // Indices count from 0 but the fallback name from 1, so index 0 becomes "Channel 1".
    const QString base = mLivePreset->contains(nameAddr) ? mLivePreset->value(nameAddr).toString()
                                                          : QStringLiteral("Channel %1").arg(channel.last().index + 1);
    const QString proposed = Tebik::sanitizedFilePath(setting, base, Tebik::channelPresetSuffix);
    const QString path =
        getSaveFileNameWithSuffix(mParentWindow, tr("Save Channel Preset..."), proposed, channelPresetFilter());
    if (path.isEmpty())
        return;
    qDebug() << "Saving channel" << channel.toString() << "to" << path;
    try {
        // The extraction runs inside the try block too. Only PresetSaveFailed is turned into a
        // message; other exceptions pass on to the caller.
        const std::unique_ptr<Tebik::DPreset> channelPreset =
            Tebil::extractChannelPreset(*mLivePreset, channel, mRepository);
        channelPreset->save(path);
    } catch (const Tebik::PresetSaveFailed &e) {
        Tebik::Prompt::instance().critical(mParentWindow, tr("Error Saving Channel Preset"),
                                           tr("The preset could not be exported to %1.").arg(path));
        qWarning() << "Failed saving channel:" << e.what();
        return;
    }
    QSettings().setValue(ChannelPresetPathKey, path);
}

void ActionManager::deleteChannel(const Tebik::TIAddr &channel)
{
    QMessageBox box(QMessageBox::Question, tr("Apply Changes?"),
                    tr("Delete Channel \"%1\"?").arg(mLivePreset->value(channel.child(NameTag)).toString()),
                    QMessageBox::NoButton, mParentWindow);
    // The channel's name is shown as it is, never as markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton *remove = box.addButton(tr("Delete"), QMessageBox::AcceptRole);
    remove->setProperty("ziz4_style", QStringLiteral("destructive"));
    box.addButton(QMessageBox::Cancel);
    // Deletion needs exactly this button; any other outcome leaves the channel alone.
    if (Tebik::Prompt::instance().exec(box) != remove)
        return;
    const std::unique_ptr<Tebik::DPreset> work = mLivePreset->clone();
    Tebil::resetChannel(*work, channel);
    // Aligning can renumber the inputs. The returned order is not needed here, because no address
    // is used afterwards.
    Tebil::alignInputsToOutputs(*work);
    takeOverAndSubmit(*work);
}

void ActionManager::duplicateChannel(const Tebik::TIAddr &channel)
{
    // The live preset serves as the source itself. This works because addChannelFrom edits a clone
    // and assigns it only after the last read from the source.
    addChannelFrom(*mLivePreset, channel);
}

Tebik::TIAddr ActionManager::addChannelFromPreset(const Tebik::DPreset &channelPreset)
{
    return addChannelFrom(channelPreset, Tebik::deviceInputAddr(0));
}

// --- shared steps

int ActionManager::speakerChannelCount(const Tebik::DPreset &source, const Tebik::TIAddr &sourceAddress) const
{
    // A count of 0 means that no speaker can be resolved, be it for lack of a model or of channel
    // categories. applySettings then only withholds the speaker preset, whereas addChannelFrom
    // gives up.
    if (!mXoverPresetModel)
        return 0;
    return int(Tebil::xoverPresetInfoOfChannel(source, sourceAddress, *mXoverPresetModel).channelCategories.size());
}

// Asks which parts of the source to take, applies them to a clone of the live preset and submits
// it. source is only read, and target must be a channel of the live preset.
void ActionManager::applySettings(const QString &title, const Tebik::DPreset &source,
                                  const Tebik::TIAddr &sourceAddress, const Tebik::TIAddr &target,
                                  const QString &sourceName)
{
    const int k = speakerChannelCount(source, sourceAddress);
    // State 0 means the speaker preset can be applied, 1 that the source has none to offer and 2
    // that outputs are short. A source with k = 2 gives 2 when the target cannot get two outputs.
    const int speakerState = k == 0 ? 1 : (Tebil::hasEnoughFreeOutputs(*mLivePreset, target, k) ? 0 : 2);
    if (!mDialogs) {
        qWarning() << "No paste dialog installed; nothing is applied to" << target.toString();
        return;
    }
    const std::optional<ChannelDialogs::PasteChoices> choices =
        mDialogs->choosePasteSettings(title, speakerState, mParentWindow);
    if (!choices)
        return;

    const std::unique_ptr<Tebik::DPreset> work = mLivePreset->clone();
    if (choices->eq) {
        qDebug() << "Copying EQs" << target.toString() << "from" << sourceName;
        Tebil::copyEqBandsFrom(source, sourceAddress, *work, target);
    }
    qDebug() << "Copying" << target.toString() << "///" << choices->tags << "from" << sourceName;
    for (const QString &tag : choices->tags) {
        const Tebik::TIAddr from = sourceAddress.child(tag);
        // A value is copied only where both presets have it; otherwise the target keeps what it
        // had.
        if (source.contains(from) && work->contains(target.child(tag)))
            work->setValue(target.child(tag), source.value(from));
    }
    // Tracks where the channel ends up, since applying a speaker preset may move it. Muting by
    // target afterwards could hit the outputs of a different channel.
    Tebik::TIAddr result = target;
    // The dialog keeps the speaker preset off unless it can be applied.
    if (choices->speakerPreset && speakerState == 0) {
        qDebug() << "Copying Speaker Preset to" << target.toString() << "from" << sourceName;
        result = applySpeakerPreset(source, sourceAddress, *work, target);
    }
    // An empty address means that the speaker step was cancelled or impossible. The clone is
    // dropped as a whole, along with the EQ bands and values already copied into it.
    if (result.isEmpty()) {
        qDebug() << "applySettings cancelled";
        return;
    }
    if (choices->muteAfterPasting)
        muteOutputsOf(*work, result);
    takeOverAndSubmit(*work);
}

// Returns the channel's address in work after the speaker preset is applied, or an empty address
// when it is not. The direct copy is tried first; if that fails, the user arranges the outputs in
// a dialog. Callers must discard work on an empty address.
Tebik::TIAddr ActionManager::applySpeakerPreset(const Tebik::DPreset &source, const Tebik::TIAddr &sourceAddress,
                                                Tebik::DPreset &work, const Tebik::TIAddr &target)
{
    if (mXoverPresetModel) {
        // Without a record there is nothing to upload and the copy goes ahead directly.
        if (const auto record = Tebil::speakerPresetUploadRecord(source, sourceAddress, *mXoverPresetModel))
            uploadSpeakerPreset(*record);
    }
    if (mXoverPresetModel && Tebil::copyChannelSpeakerPreset(source, sourceAddress, work, target, *mXoverPresetModel)) {
        const QList<int> order = Tebil::alignInputsToOutputs(work);
        // A position in order is the new index and the value there the former one. With order 0,
        // 2, 1 and a target at index 2, p is 1 and the channel is now input 1. If the index is not
        // listed, the channel has no new place and the result is empty.
        const int p = order.indexOf(target.last().index);
        return p < 0 ? Tebik::TIAddr() : Tebik::deviceInputAddr(p);
    }
    if (!mDialogs || !mXoverPresetModel) {
        qWarning() << "No output dialog installed; the speaker preset is not applied to" << target.toString();
        return {};
    }
    return mDialogs->arrangeOutputs(work, *mXoverPresetModel, target, mParentWindow);
}

// Adds a channel built from sourceAddress and returns its final address, or an empty one if any
// step fails. The input is chosen first, then filled, then given its speaker preset; only a
// complete channel is submitted.
Tebik::TIAddr ActionManager::addChannelFrom(const Tebik::DPreset &source, const Tebik::TIAddr &sourceAddress)
{
    const std::unique_ptr<Tebik::DPreset> work = mLivePreset->clone();
    const QList<Tebik::TIAddr> unused = Tebil::unreferencedInputAddresses(*work);
    Tebik::TIAddr target;
    // An input that no output refers to is reused before the device is given another one.
    // Resetting it keeps remains of its former settings from mixing with the copied ones.
    if (!unused.isEmpty()) {
        target = unused.first();
        Tebil::resetChannel(*work, target);
    } else {
        const Tebik::TIAddr device{DeviceTag};
        const int n = work->childCount(device, InputTag);
        // Asked before the count is raised, so a full device is left by a return instead of an
        // attempt to exceed its limit.
        if (!work->item(device)->canAddChild(InputTag)) {
            qWarning() << "No room for another channel on" << mSyncManager->device()->identityString();
            return {};
        }
        work->setChildCount(device, InputTag, n + 1);
        // The existing n inputs have the indices 0 to n - 1, so the new one is n: with 4 inputs it
        // is index 4.
        target = Tebik::deviceInputAddr(n);
    }
    Tebik::copyChildren(source, sourceAddress, *work, target, QStringLiteral("eq"));
    Tebik::copyChildren(source, sourceAddress, *work, target, QStringLiteral("speaker-preset-ref"));
    QList<Tebik::TIAddr> values;
    for (const char *tag : CopiedValueTags) {
        const Tebik::TIAddr relative{QString::fromLatin1(tag)};
        // Tags that the source lacks are left out, so the new channel keeps its own value for
        // them. The addresses are relative because they are applied to both the source and the
        // target channel.
        if (source.contains(sourceAddress + relative))
            values.append(relative);
    }
    Tebik::copyValuesBetween(source, sourceAddress, *work, target, values);

    const int k = speakerChannelCount(source, sourceAddress);
    // A new channel is not created without its speaker, unlike a paste, which can go on without
    // it. Returning here also drops the input added above, since it exists only in the clone.
    if (k == 0) {
        Tebik::Prompt::instance().critical(
            mParentWindow, tr("Speaker Preset Not Available"),
            tr("The channel preset you are trying to load uses a speaker that is not available."));
        return {};
    }
    // Tested against work rather than the live preset, because the target may be an input that
    // only the clone has.
    if (!Tebil::hasEnoughFreeOutputs(*work, target, k)) {
        Tebik::Prompt::instance().critical(mParentWindow, tr("Not Enough Outputs"),
                                           tr("There are not enough outputs available to load this channel preset."));
        return {};
    }
    // The address is replaced because aligning or arranging the outputs may have moved the
    // channel; muting, the signal and the return value all depend on the new one.
    target = applySpeakerPreset(source, sourceAddress, *work, target);
    if (target.isEmpty())
        return {};
    // A new channel always starts muted.
    muteOutputsOf(*work, target);
    takeOverAndSubmit(*work);
    // Emitted after the live preset has taken over the clone, so a receiver can look the channel
    // up there.
    Q_EMIT channelStartsMuted(target);
    return target;
}

void ActionManager::uploadSpeakerPreset(const Tebil::SpeakerPresetUploadRecord &record)
{
    uploadLibrarySpeakerPreset(mSpeakerLibrary, mSyncManager, record, mParentWindow);
}

void ActionManager::takeOverAndSubmit(const Tebik::DPreset &work)
{
    // The live preset is the one obtained from the sync manager in the constructor, so it must
    // hold the edits before presetSubmit is called.
    mLivePreset->assign(work);
    mSyncManager->presetSubmit(0);
}

} // namespace ZlineCon
