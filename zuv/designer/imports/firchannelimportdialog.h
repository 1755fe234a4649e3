#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QDialog>

class PresetFirChannelModel;
class QDialogButtonBox;
class QListView;

namespace Tebik {
class DPreset;
}
namespace Tebil {
class PresetListSqlModel;
}

/*!
 * Chooses an output channel of a project preset whose FIR taps are to be
 * copied: the project's presets beside the channels of the selected one. OK
 * is possible only while an importable channel is selected.
 */
class FirChannelImportDialog : public QDialog
{
    Q_OBJECT

public:
    //! \a presets is not owned and must outlive the dialog.
    FirChannelImportDialog(Tebil::PresetListSqlModel *presets, QWidget *parent = nullptr);
    ~FirChannelImportDialog() override;

    //! The cached preset of the first selected preset row; null without one. Owned by the list model.
    Tebik::DPreset *selectedPreset() const;
    //! /device/output[i]/fir of the first selected channel row i; meaningful only while one is selected.
    Tebik::TIAddr selectedFirAddress() const;

    PresetFirChannelModel *channelModel() const { return mChannels; }

private:
    void updateOkButton();

    Tebil::PresetListSqlModel *mPresets;
    PresetFirChannelModel *mChannels;
    QListView *mPresetList;
    QListView *mChannelList;
    QDialogButtonBox *mButtonBox;
};
