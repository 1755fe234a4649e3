#pragma once

#include "zuv/dadui/sync/syncdirectiondialog.h"

namespace Tebil {
class MappedAmplifier2;
class MappedSpeaker;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * Sync directions of a second-generation amplifier: name and audio
 * settings, and the preset library, which always goes from the DAD when the
 * device's is outdated. Custom controls that differ are named with the
 * submission that mends them, since no sync transfers them. A submission
 * that erases the device's controllers first asks as the main window's erase
 * does; the dialog stays while it runs, closes when it is through, and says
 * why when it cannot start or fails. Opens on the item page.
 */
class DadSyncAmp2Dialog : public SimpleSyncDirectionDialog
{
    Q_OBJECT

public:
    DadSyncAmp2Dialog(Tebil::MappedAmplifier2 *mapped, QWidget *parent = nullptr);

protected:
    void updateItems() override;
    void performSync(bool nameFromDevice, bool audioFromDevice) override;
    bool syncFromDeviceAllowed() const override;
    void applySyncState(Tebil::Dad::SyncState state) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Tebil::MappedAmplifier2 *amplifier() const;
    void fitCusConNote();
    void submitCusCons();
    void cusConSubmissionEnded(bool succeeded, const QString &failure);
    void showCusConsNotSubmitted(const QString &reason);

    ItemRow mPresetLibRow;
    QLabel *mCusConNote = nullptr;
    QPushButton *mCusConSubmit = nullptr;
    //! A submission this dialog started is running.
    bool mSubmitting = false;
};

//! Sync directions of a beam-steered speaker: name and audio settings. Opens on the simple page.
class DadSyncSpeakerDialog : public SimpleSyncDirectionDialog
{
    Q_OBJECT

public:
    DadSyncSpeakerDialog(Tebil::MappedSpeaker *mapped, QWidget *parent = nullptr);

protected:
    void updateItems() override;
    void performSync(bool nameFromDevice, bool audioFromDevice) override;
    bool syncFromDeviceAllowed() const override;

private:
    Tebil::MappedSpeaker *speaker() const;
};

//! The device's active preset as the dialogs name it.
QString deviceActivePresetText(const Tebil::AbstractMappedDevice *mapped);

} // namespace Zuv::Dad
