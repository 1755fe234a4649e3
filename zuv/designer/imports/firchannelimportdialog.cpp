#include "zuv/designer/imports/firchannelimportdialog.h"

#include "tebil/designer/presetfirchannelmodel.h"
#include "tebil/db/models/presetlistsqlmodel.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>

namespace {

//! The first selected row of a list view, -1 without one.
int firstSelectedRow(const QListView *view)
{
    const QModelIndexList rows = view->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

} // namespace

FirChannelImportDialog::FirChannelImportDialog(Tebil::PresetListSqlModel *presets, QWidget *parent)
    : QDialog(parent)
    , mPresets(presets)
    , mChannels(new PresetFirChannelModel(this))
    , mPresetList(new QListView(this))
    , mChannelList(new QListView(this))
    , mButtonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("FirChannelImportDialog"));
    setWindowTitle(tr("Import FIR from Preset / Channel..."));
    resize(400, 300);

    auto *layout = new QGridLayout(this);
    auto *presetLabel = new QLabel(tr("Preset"), this);
    presetLabel->setObjectName(QStringLiteral("label"));
    auto *channelLabel = new QLabel(tr("Channel"), this);
    channelLabel->setObjectName(QStringLiteral("label_2"));
    layout->addWidget(presetLabel, 0, 0);
    layout->addWidget(channelLabel, 0, 1);

    mPresetList->setObjectName(QStringLiteral("presetList"));
    mPresetList->setModel(mPresets);
    mPresetList->setModelColumn(Tebil::PresetListSqlModel::NameColumn);
    layout->addWidget(mPresetList, 1, 0);
    mChannelList->setObjectName(QStringLiteral("channelList"));
    mChannelList->setModel(mChannels);
    layout->addWidget(mChannelList, 1, 1);

    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(mButtonBox, 3, 0, 1, 2);

    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mPresetList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        mChannels->setPreset(selectedPreset());
        updateOkButton();
    });
    connect(mChannelList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FirChannelImportDialog::updateOkButton);
    updateOkButton();
}

FirChannelImportDialog::~FirChannelImportDialog() = default;

Tebik::DPreset *FirChannelImportDialog::selectedPreset() const
{
    const int row = firstSelectedRow(mPresetList);
    // The placeholder row of a preset being added has no cached preset yet.
    if (row < 0 || row >= mPresets->presetCount())
        return nullptr;
    return mPresets->parsedPreset(row);
}

Tebik::TIAddr FirChannelImportDialog::selectedFirAddress() const
{
    return PresetFirChannelModel::firAddress(firstSelectedRow(mChannelList));
}

void FirChannelImportDialog::updateOkButton()
{
    mButtonBox->button(QDialogButtonBox::Ok)->setEnabled(mChannelList->selectionModel()->hasSelection());
}
