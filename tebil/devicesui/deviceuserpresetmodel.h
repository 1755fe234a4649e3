#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/device/requests/abstractrequest.h"
#include "tebik/config/xoverpresetid.h"
#include "tebil/devpresets/userpresets/abstractuserpresetlibitf.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>

#include <functional>

namespace Tebik {
class Device;
class DeviceConfigRepo;
class DeviceErrorCode;
class DPreset;
class PresetListSyncer;
} // namespace Tebik

namespace Tebil {

class PresetFinderFactory;
class SyncManagerAmp2;
class SyncManagerBase;
class UserPresetMimeData;

/*!
 * The user presets stored on one device as a table: name (with the number of
 * its fallback presets), base preset, status and a menu button. The rows
 * follow the device's list as its preset list syncer reads it, changing only
 * what changed, so selections, open editors and the rows' actions survive a
 * refresh. Every row carries its own actions (recall, move, rename, delete,
 * copy). The model renames presets by editing, stores the device's current
 * preset through a pending "new preset" row, reorders presets by drag and
 * drop and copies presets from other devices or from local libraries.
 *
 * Each device operation is announced with startedSending and ends with
 * finishedSending or with failedSending and an HTML explanation.
 */
class DeviceUserPresetModel : public QAbstractTableModel, public AbstractUserPresetLibItf
{
    Q_OBJECT
    Q_INTERFACES(Tebil::AbstractUserPresetLibItf)

public:
    enum PendingRowState {
        NoPendingRow = 0,
        PendingRowEditing = 1, //!< the "new preset" row waits for its name
        PendingRowSubmitted = 2, //!< stays until the device's list shows presets again
    };
    Q_ENUM(PendingRowState)

    //! The roles of the general table delegate and of the user preset table views.
    enum Role {
        CellKindRole = 512,
        MenuActionsRole = 513, //!< the menu button's actions
        RowActionsRole = 517, //!< the row's actions for a context menu
        DeletableRole = 524,
    };

    /*!
     * Installs on a device of the second amplifier family the crossover
     * presets a stored user preset needs and the device lacks. The upload
     * runs alongside and reports its own failures.
     */
    using CrossoverInstaller = std::function<void(const QList<Tebik::XoverPresetId> &needed,
                                                  PresetFinderFactory *finderFactory, SyncManagerAmp2 *manager)>;

    //! The manager, the repository and the finder factory must outlive the model.
    DeviceUserPresetModel(SyncManagerBase *manager, const Tebik::DeviceConfigRepo *configRepo,
                          PresetFinderFactory *finderFactory, QObject *parent);
    ~DeviceUserPresetModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    //! Removes the pending row while it still waits for its name.
    void revert() override;

    // AbstractUserPresetLibItf
    void deletePresets(const QList<int> &rows) override;
    QString libraryTitle() const override;
    bool canDeletePresets(const QModelIndexList &selection) const override;

    //! Shows the "new preset" row (once) and returns its index in column 0.
    QModelIndex addPendingRow();
    //! The first row holding idx; the number of rows when none does.
    int rowOf(Tebik::PresetInfoList::Index idx) const;
    //! False for second-generation amplifiers with legacy firmware: they can neither drag nor edit presets.
    bool deviceSupportsFeature() const;
    //! Renaming is offered only on single-channel devices.
    bool isSingleChannelDevice() const;
    //! Fallback mapping entries whose preset is not in the list.
    int orphanedFallbackCount() const;

    int pendingRowState() const { return mPendingRowState; }
    QString statusText() const { return mStatusText; }

    /*!
     * The installer of needed crossover presets for copies onto the second
     * amplifier family; without one the user presets are stored alone.
     */
    static void setCrossoverInstaller(CrossoverInstaller installer);

Q_SIGNALS:
    void startedSending(QString what);
    void finishedSending();
    void failedSending(QString explanation);
    void presetRenameRequested(Tebik::PresetInfoList::Index idx);
    void presetDeleteRequested(Tebik::PresetInfoList::Index idx);

private:
    using ActionPtr = QSharedPointer<QAction>;

    struct PresetRow
    {
        Tebik::PresetInfoList::Index index;
        QString name;
        QString baseName;
        QList<ActionPtr> rowActions;
        int state = 0;
        int fallbackCount = 0;
        ActionPtr copySeparator;
        ActionPtr deleteSeparator;
        ActionPtr deleteAction;
        ActionPtr copyAction;
    };

    void refresh();
    PresetRow makeRow(Tebik::PresetInfoList::Index idx, bool withBaseName);
    void applyMatchingBlocks(const QList<Tebik::PresetInfoList::Index> &oldKeys,
                             const QList<Tebik::PresetInfoList::Index> &newKeys, bool withBaseName);
    int countFallbacks(Tebik::PresetInfoList::Index idx) const;
    bool isPendingRow(int row) const;

    // Row actions.
    void createActions(PresetRow &row);
    void renewActionTexts(PresetRow &row) const;
    void updateActionStates(PresetRow &row, bool first, bool last, bool reorder, bool rename) const;
    QList<QAction *> rowActionList(const PresetRow &row) const;
    QList<QAction *> menuList(const PresetRow &row) const;
    void recall(Tebik::PresetInfoList::Index idx);
    void moveUp(Tebik::PresetInfoList::Index idx);
    void moveDown(Tebik::PresetInfoList::Index idx);
    void swapRows(int r);
    void copyToClipboard(Tebik::PresetInfoList::Index idx);

    // Shared steps.
    void announce(const QString &what);
    void finishOperation();
    //! Connects the request's end to finishedSending or to a failure report about \a what.
    void followRequest(Tebik::AbstractRequest *request, const QString &what);
    void reportFailure(const QString &what, int reason, const Tebik::DeviceErrorCode &code,
                       Tebik::Device *device);
    //! The position bytes of the rows in row order; false, reported, when a row lies outside the user area.
    bool positionOrder(QList<int> &order, bool &upFlag);
    Tebik::AbstractRequest *sendOrder(const QList<int> &order, bool upFlag);
    void storeNewPreset(const QString &name);

    // Drag and drop and copying.
    bool movePresets(const UserPresetMimeData *data, int row);
    bool copyPresets(const UserPresetMimeData *data);
    void writeReadPreset(Tebik::AbstractRequest *read, Tebik::PresetInfoList::Index idx, const QString &name);
    Tebik::AbstractRequest *storePresetObject(const Tebik::DPreset *preset);
    Tebik::AbstractRequest *storeBinaryPreset(QList<QByteArray> images, bool up, const QString &name);
    void trackTransfer(Tebik::AbstractRequest *request);
    void abortPendingTransfers();
    void failTransfer(const QString &what, int reason, const Tebik::DeviceErrorCode &code, Tebik::Device *device);
    QStringList rowNames() const;

    Tebik::PresetListSyncer *syncer;
    SyncManagerBase *manager;
    QList<PresetRow> rows;
    const Tebik::DeviceConfigRepo *configRepo;
    PresetFinderFactory *finderFactory;
    QList<QPointer<Tebik::AbstractRequest>> pendingTransfers;
    QString mStatusText;
    int mPendingRowState = NoPendingRow;
};

} // namespace Tebil
