#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/config/xoverpresetid.h"
#include "tebik/device/requests/abstractrequest.h"
#include "tebik/device/device.h"
#include "tebik/preset/util/exception.h"
#include "tebil/devpresets/lists/presetfinder.h"

#include <QFuture>
#include <QFutureInterface>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <memory>
#include <variant>

namespace Tebik {
class DPreset;
class DeviceData;
class PresetListSyncer;
} // namespace Tebik

namespace Tebil {

class AbstractPresetDb;
class AbstractDddPresetDb;
class PresetListSqlModel;
class ProjectSettings;
class SyncManagerAmp2;
class SyncManagerBase;
class UploadPrompt;
class VendorInformation;
struct UninstalledInputRef;

//! The identity of a crossover preset: preset name, component and product line.
using FullId = Tebik::XoverPresetId;

//! Thrown inside the crossover preset upload when it would overwrite a preset of the factory banks.
class ConflictsPreinstalledException : public Tebik::Exception
{
public:
    ConflictsPreinstalledException();
    void raise() const override;
    ConflictsPreinstalledException *clone() const override;

    //! The display names of the presets that meet pre-installed ones, for the user's message.
    QStringList presetNames;
};

//! What goes to the device of a crossover preset upload.
struct XoverUploadPlan
{
    bool go = true;
    //! Database preset ids (rows) that are not sent.
    QSet<int> skip;
    //! Database preset id -> device index it is written to.
    QHash<int, Tebik::PresetInfoList::Index> overwrite;
};

/*!
 * Carries out one upload to one device: a Designer project or device
 * definition data with its identity entries, the crossover presets of a
 * database, or the crossover presets user presets need. Each upload is an
 * object that owns itself; its entry point returns a future that finishes
 * when the upload ends, also when the parent is deleted first (then it is
 * cancelled). Of all failures of one upload the user sees the first only.
 *
 * The parent is the QObject parent and the parent of every box the upload
 * shows; it is a widget in the application, but the device layer knows it as
 * a QObject only.
 */
class ProjectDeviceUploader : public QObject
{
    Q_OBJECT

public:
    enum FailurePhase {
        CheckDeviceState = 0,
        DeleteOldPresets = 1,
        UploadPreset = 2,
        UpdateModelIdentification = 3,
        RefreshPresetList = 4,
        RecallFirstPreset = 5,
    };

    using FailureFlag = std::shared_ptr<bool>;
    using PresetProvider = std::function<std::variant<std::unique_ptr<Tebik::DPreset>, int>(const FullId &)>;

    //! Devices keep at most this many factory presets: position 255 is the live slot.
    static constexpr int MaxProjectPresets = 255;

    ProjectDeviceUploader(std::shared_ptr<AbstractPresetDb> projectDb, SyncManagerBase *syncManager,
                          QObject *parentWidget);
    ~ProjectDeviceUploader() override;

    static QFuture<void> uploadProject(std::shared_ptr<AbstractPresetDb> projectDb, SyncManagerBase *syncManager,
                                       const VendorInformation &vendors, bool fullProject, QObject *parentWidget);
    static QFuture<void> startUpload(std::shared_ptr<AbstractPresetDb> projectDb, SyncManagerAmp2 *syncManager,
                                     QMap<QString, QString> brandMap, QObject *parentWidget);
    static QFuture<void> uploadPresets(std::shared_ptr<AbstractPresetDb> projectDb, const QList<int> &ids,
                                       SyncManagerAmp2 *syncManager, QMap<QString, QString> brandMap,
                                       QObject *parentWidget);
    static QFuture<void> uploadUserPresets(const QList<FullId> &needed, PresetProvider provider,
                                           SyncManagerAmp2 *syncManager, QMap<QString, QString> brandMap,
                                           QObject *parentWidget);
    //! The presets a finder finds; where it finds none, its reason as a number.
    static PresetProvider presetProvider(PresetFinder finder);

    QFuture<void> future();
    void finish();
    void reportFailure(int phase, const QString &presetName, const Tebik::AbstractRequest *request,
                       Tebik::AbstractRequest::FailureReason reason);

    // Checks before a project upload.
    bool checkProjectUpload(const FailureFlag &failed);
    bool checkDddUpload(const FailureFlag &failed, const VendorInformation &vendors);
    static QStringList removedFactoryPresetNames(const QList<Tebik::PresetInfoList::Entry> &list,
                                                 const PresetListSqlModel *model);
    bool deleteUserPresets(const FailureFlag &failed);

    bool confirmDeleteUserPresets(const QStringList &removed);
    bool confirmDddDeletesUserPresets();
    bool confirmModelIdChange();
    bool confirmGenericTypeProject();
    bool confirmIncompatiblePresets(const QList<UninstalledInputRef> &incompatibilities);

    // Steps of a project upload.
    void deleteOldPresets(const FailureFlag &failed);
    void submitProjectPresets(const FailureFlag &failed);
    void submitVendorExtension(const FailureFlag &failed);
    void submitModelIdentity(const FailureFlag &failed);
    void submitUserSelectMode(const FailureFlag &failed);
    void refreshAndRecallFirst(const FailureFlag &failed);

    // Steps of a crossover preset upload.
    void ensureXoverList(std::function<void()> success,
                         std::function<void(Tebik::AbstractRequest::FailureReason)> failure);
    XoverUploadPlan resolveXoverDuplicates(const Tebik::XoverPresetInfoList &databaseList,
                                           const Tebik::XoverPresetInfoList &deviceList, const QList<int> &ids);
    void submitXoverPresets(const FailureFlag &failed, const XoverUploadPlan &plan, SyncManagerAmp2 *syncManager);
    void uploadBrandMap(const FailureFlag &failed, const QMap<QString, QString> &brandMap);
    void refreshXoverList(const FailureFlag &failed);
    //! The number of presets submitted.
    int submitMissingXoverPresets(const FailureFlag &failed, const QList<FullId> &missing,
                                  const PresetProvider &provider, SyncManagerAmp2 *syncManager);

    bool isDone() const { return mDone; }

    /*!
     * Shows what the upload now does (an empty text shows nothing); once it
     * has run to its end without a failure, \a done is shown.
     */
    void announce(const QString &running, const QString &done);

private:
    enum class Gate { Go, Stop, DeleteUserPresets };

    Gate userPresetGate(bool dddText);
    bool refuseOversizedProject();
    void runXoverUpload(const FailureFlag &failed, const QList<int> *selection, QMap<QString, QString> brandMap,
                        SyncManagerAmp2 *syncManager);
    //! The last step has finished: the announced end unless a failure was reported, then finish().
    void succeed(const FailureFlag &failed);
    //! The crossover list check failed: the phase 0 message, then the end.
    void failCheck(Tebik::AbstractRequest::FailureReason reason);
    /*!
     * Submits to a slot the syncer chooses; null, after reporting it, when no
     * slot is free.
     */
    Tebik::AbstractRequest *submitToFreeSlot(const FailureFlag &failed, const Tebik::DPreset *preset,
                                             const QString &name);
    void watchFailure(Tebik::AbstractRequest *request, const FailureFlag &failed, int phase,
                      const QString &presetName);
    void watchIdentityFailure(Tebik::AbstractRequest *request, const FailureFlag &failed, const char *logText);
    void track(Tebik::AbstractRequest *request, double weight);
    void showCritical(const QString &title, const QString &text, bool closeButton);
    bool ask(int icon, const QString &title, const QString &text, const QString &acceptText,
             bool cancelIsDefault);
    ProjectSettings *settings() const;
    QString deviceName() const;
    int rowCount() const;

    QObject *mParentWidget;
    std::shared_ptr<AbstractPresetDb> mProjectDb;
    PresetListSqlModel *mPresetModel;
    SyncManagerBase *mSyncManager;
    //! Weak: an upload that outlives its device must not touch it.
    QPointer<Tebik::Device> mDevice;
    Tebik::PresetListSyncer *mPresetListSyncer;
    QFutureInterface<void> mPromise;
    bool mDone = false;
    bool mPromiseFinished = false;
    //! The user accepted deleting every user preset; done once all checks said go.
    bool mDeleteUserPresets = false;
    //! A project preset that could not even be converted; reported after the sequence is queued.
    std::optional<QString> mUnsentPreset;
    //! What the user is told when the upload has run to its end; empty before announce().
    QString mDoneText;
    std::shared_ptr<UploadPrompt> mPrompt;
};

//! Whether the device's firmware should be updated before a project of these settings goes to it.
bool isFirmwareTooOldForProject(const Tebik::DeviceData &data, const ProjectSettings *settings);

/*!
 * Gives the device an empty model identity, then the generic device type of
 * the amplifier-module platform. Failures are shown in boxes with \a parent
 * as their parent and as context of the connections.
 */
void resetDeviceToGeneric(Tebik::Device *device, QObject *parent);

//! The vendor extension entry (tag 2, 18 bytes).
QByteArray vendorExtensionEntry(quint32 hardwareFlags, quint16 deviceType, quint16 serial, quint8 vendorId);
//! The user selection mode entry (tag 12, 6 bytes).
QByteArray userSelectionModeEntry(bool fullUserSelection);
//! The brand key of a product line: its text up to the last ".", or all of it.
QString brandKeyOf(const QString &productLine);

} // namespace Tebil
