#pragma once

#include "zuv/dadui/sync/syncdirectiondialog.h"

namespace Tebil {
class MappedAmplifier;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * Sync directions of a first-generation amplifier: name, audio settings,
 * input and master gain. Instead of a simple page it offers to fetch the
 * device's state again once the link was lost.
 */
class DadSyncDialog : public SyncDirectionDialog
{
    Q_OBJECT

public:
    DadSyncDialog(Tebil::MappedAmplifier *mapped, QWidget *parent = nullptr);

    //! Transfers the chosen directions when ReadyToSync; closes in every state.
    void accept() override;

    //! Master gains as the dialog shows them.
    static QString gainText(double gain);

protected:
    void updateItems() override;
    void applySyncState(Tebil::Dad::SyncState state) override;

private:
    Tebil::MappedAmplifier *amplifier() const;
    void refetch();

    ItemRow mNameRow;
    ItemRow mAudioRow;
    ItemRow mInputRow;
    ItemRow mGainRow;
    QPushButton *mRefetch;
    QPushButton *mOkay;
};

} // namespace Zuv::Dad
