#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace Tebik {

class AbstractRequest;
class DPreset;
class PresetListSyncer;

/*!
 * Copies the presets of a device into the application before a firmware
 * update and writes them back afterwards: the preset in the live slot and
 * every preset of the device's list. All requests come from the device's
 * preset list syncer. The downloaded presets are children of the backup.
 */
class PresetBackup : public QObject
{
    Q_OBJECT

public:
    explicit PresetBackup(QObject *parent = nullptr);
    ~PresetBackup() override;

    //! The live slot, then each listed preset in list order, one after the other. Component 254: the first list.
    void download(PresetListSyncer *syncer, quint8 component);
    /*!
     * Submits the live preset, overwrites the listed presets position by
     * position and stores the rest in free slots, all at once. The first
     * failure aborts the others.
     */
    void restore(PresetListSyncer *syncer);
    bool isEmpty() const { return !mActivePreset && mRemaining == 0; }

    const QList<DPreset *> &presets() const { return mPresets; }
    DPreset *activePreset() const { return mActivePreset; }
    int total() const { return mTotal; }
    //! -1 after a failed restore.
    int remaining() const { return mRemaining; }

Q_SIGNALS:
    void downloadFinished();
    void downloadFailed();
    void restoreFinished();
    void restoreFailed();
    void operationProgressed(double progress);

private:
    void downloadNext();
    //! The preset of a finished retrieval, now owned by the backup; null when it brought none.
    DPreset *takePreset(AbstractRequest *request);
    void reportProgress(double requestProgress);
    void watchRestoreRequest(AbstractRequest *request);
    void onRestoreFinished();
    void onRestoreFailed(int reason);
    void failRestore();

    QPointer<PresetListSyncer> mSyncer;
    quint8 mComponent = 0;
    int mRemaining = 0;
    int mTotal = 0;
    QList<DPreset *> mPresets;
    DPreset *mActivePreset = nullptr;
    QList<QPointer<AbstractRequest>> mRunningRequests;
};

} // namespace Tebik
