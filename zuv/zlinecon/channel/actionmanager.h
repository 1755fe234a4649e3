#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>

class QAction;
class QWidget;

namespace Tebik {
class DeviceConfigRepo;
class DPreset;
} // namespace Tebik

namespace Tebil {
class SpeakerLibrary;
struct SpeakerPresetUploadRecord;
class SyncManagerAmp2;
class XoverPresetListModel;
} // namespace Tebil

namespace ZlineCon {

class ChannelDialogs;

//! The commands of one channel slot and their menu.
struct ChannelActions
{
    QAction *deleteChannelAction = nullptr;
    QAction *copySettingsAction = nullptr;
    QAction *pasteSettingsAction = nullptr;
    QAction *saveChannelAction = nullptr;
    QAction *loadChannelAction = nullptr;
    QAction *duplicateChannelAction = nullptr;
    //! Copy, paste, separator, save, load, separator, delete, duplicate.
    QList<QAction *> menuActions;
};

/*!
 * The per-channel commands of the line controller: copy a channel's
 * settings, paste them selectively, save a channel as a channel preset file,
 * load one into a channel, delete and duplicate a channel, and create a new
 * channel from a channel preset file. Every command edits a copy of the live
 * preset, which takes the copy over in one step before the sync manager
 * submits it; a cancelled or failed command changes nothing.
 */
class ActionManager : public QObject
{
    Q_OBJECT

public:
    //! The settings key of the last channel preset file saved or loaded.
    static const QString ChannelPresetPathKey;

    //! Nothing is owned; parentWindow parents the dialogs and the manager.
    ActionManager(Tebil::SyncManagerAmp2 *syncManager, const Tebik::DeviceConfigRepo *repository,
                  Tebil::XoverPresetListModel *xoverPresetModel, Tebil::SpeakerLibrary *speakerLibrary,
                  QWidget *parentWindow);
    ~ActionManager() override;

    //! Not owned; without dialogs, paste and output arrangement end as cancelled.
    void setChannelDialogs(ChannelDialogs *dialogs) { mDialogs = dialogs; }

    //! The channel's menu list; empty for an address outside the table.
    QList<QAction *> actionsFor(const Tebik::TIAddr &channel) const;
    QAction *copyAction(const Tebik::TIAddr &channel) const;
    QAction *pasteAction(const Tebik::TIAddr &channel) const;
    //! Null for an address outside the table.
    const ChannelActions *channelActions(const Tebik::TIAddr &channel) const;
    int channelSlots() const { return mActions.size(); }

    //! The channel preset the user picked and read, with its path; (null, empty) otherwise.
    std::pair<std::unique_ptr<Tebik::DPreset>, QString> chooseChannelPresetFile();
    //! The new channel's address, or an empty address when nothing was created.
    Tebik::TIAddr addChannelFromPreset(const Tebik::DPreset &channelPreset);

Q_SIGNALS:
    //! A channel was created with its outputs muted; the user has to be told, or it stays silent unnoticed.
    void channelStartsMuted(const Tebik::TIAddr &channel);

private:
    void copySettings(const Tebik::TIAddr &channel);
    void pasteSettings(const Tebik::TIAddr &channel);
    void saveChannel(const Tebik::TIAddr &channel);
    void loadChannel(const Tebik::TIAddr &channel);
    void deleteChannel(const Tebik::TIAddr &channel);
    void duplicateChannel(const Tebik::TIAddr &channel);

    void applySettings(const QString &title, const Tebik::DPreset &source, const Tebik::TIAddr &sourceAddress,
                       const Tebik::TIAddr &target, const QString &sourceName);
    Tebik::TIAddr addChannelFrom(const Tebik::DPreset &source, const Tebik::TIAddr &sourceAddress);
    Tebik::TIAddr applySpeakerPreset(const Tebik::DPreset &source, const Tebik::TIAddr &sourceAddress,
                                     Tebik::DPreset &work, const Tebik::TIAddr &target);
    //! Starts the upload of a speaker preset of the local library; nothing waits for it.
    void uploadSpeakerPreset(const Tebil::SpeakerPresetUploadRecord &record);
    //! The number of speaker channels of the source channel's speaker preset; 0 when it is not known.
    int speakerChannelCount(const Tebik::DPreset &source, const Tebik::TIAddr &sourceAddress) const;
    //! The live preset takes work over and the device gets it.
    void takeOverAndSubmit(const Tebik::DPreset &work);

    void updatePasteActions();
    void updateDuplicateActions();

    Tebil::SyncManagerAmp2 *mSyncManager;
    QPointer<Tebik::DPreset> mLivePreset;
    const Tebik::DeviceConfigRepo *mRepository;
    QPointer<Tebil::XoverPresetListModel> mXoverPresetModel;
    QPointer<Tebil::SpeakerLibrary> mSpeakerLibrary;
    QPointer<QWidget> mParentWindow;
    ChannelDialogs *mDialogs = nullptr;
    QHash<Tebik::TIAddr, ChannelActions> mActions;
};

} // namespace ZlineCon
