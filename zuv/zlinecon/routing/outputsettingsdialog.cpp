/*
 * Edits the output assignment on clones of the live preset, so nothing is written back until Save.
 * The constructor clones the preset, removes the clone's unreferenced inputs and loads the table
 * from it. accept() repeats clone and removal, lets the table write its edits into the fresh
 * clone, reorders the inputs, then assigns the result to the live preset and pushes it.
 * newChannelAddress() reads the order that accept() records, so it returns an empty address until
 * a save has happened.
 */
#include "zuv/zlinecon/routing/outputsettingsdialog.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebil/devices/presetprovider.h"
#include "zuv/zlinecon/routing/outputconfigurationwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ZlineCon {

OutputSettingsDialog::OutputSettingsDialog(Tebil::PresetProvider *provider,
                                           const Tebik::XoverPresetInfoProvider &infos,
                                           const Tebik::TIAddr &channel, QWidget *parent)
    : QDialog(parent)
    , mProvider(provider)
    , mWidget(new OutputConfigurationWidget(this))
    , mSave(new QPushButton(tr("Save"), this))
    , mChannel(channel)
{
    using Tebik::UiScale;
    setWindowTitle(tr("Output Settings"));
    setFixedSize(UiScale::size(QSize(650, 400)));
    auto *cancel = new QPushButton(tr("Cancel"), this);
    mSave->setProperty("ziz4_style", QStringLiteral("accent"));
    mSave->setDefault(true);
    mSave->setFixedWidth(UiScale::px(95));
    cancel->setFixedWidth(UiScale::px(80));

    // A device without channels would show only the output headers: the note says why and what fills the table.
    auto *emptyNote = new QLabel(tr("No channel is on the device yet, so there is nothing to assign to its outputs. "
                                    "Add a channel in the line controller (\"Add channel\") or recall a preset "
                                    "that has channels: each channel then has a row here."),
                                 this);
    emptyNote->setObjectName(QStringLiteral("emptyNote"));
    emptyNote->setWordWrap(true);
    emptyNote->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mWidget);
    layout->addWidget(emptyNote);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(mSave);
    layout->addLayout(buttons);

    connect(mSave, &QPushButton::clicked, this, &OutputSettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &OutputSettingsDialog::reject);
    // Connected before load(), so a change signalled while the table fills also reaches the Save
    // button.
    connect(mWidget, &OutputConfigurationWidget::configurationChanged, this,
            [this] { mSave->setEnabled(mWidget->isValid()); });

    // Without a provider or a preset the table is never loaded; Save stays off and only Cancel is
    // left.
    Tebik::DPreset *live = mProvider ? mProvider->preset() : nullptr;
    if (!live) {
        mSave->setEnabled(false);
        return;
    }
    // Watches the live preset, not the clone: once the preset changes, the loaded rows may no
    // longer match it. Closing a visible QDialog ends in reject(), so nothing is written.
    connect(live, &Tebik::DPreset::presetChanged, this, &QWidget::close);
    const std::unique_ptr<Tebik::DPreset> work = live->clone();
    // Removing inputs moves the later ones down, so the channel needs its address in the clone
    // too: with one unused slot below it, index 2 becomes 1.
    mCompactedChannel = Tebil::removeUnreferencedInputs(*work, mChannel);
    mWidget->load(*work, infos);
    if (mWidget->assignments().isEmpty()) {
        // Nothing to assign: the table would stand as an empty pane, so the dialog is the note and its buttons.
        if (Tebik::deviceOutputCount(*work) == 0)
            emptyNote->setText(Tebil::Amp2::noOutputsText());
        emptyNote->show();
        mWidget->hide();
        const int width = UiScale::px(650);
        // With the table hidden, only the wrapped note and the buttons count, and the note's
        // height depends on the width; hence the height is asked for that width.
        setFixedSize(width, heightForWidth(width));
    }
    if (!mCompactedChannel.isEmpty())
        mWidget->setHighlightedChannel(mCompactedChannel);
}

OutputSettingsDialog::~OutputSettingsDialog() = default;

void OutputSettingsDialog::accept()
{
    Tebik::DPreset *live = mProvider ? mProvider->preset() : nullptr;
    if (!live)
        return;
    // Our own assignment below must not close the dialog.
    disconnect(live, nullptr, this, nullptr);
    // The constructor's clone is gone by now. Cloning and compacting the same way again gives the
    // input indices that the table was loaded with.
    const std::unique_ptr<Tebik::DPreset> work = live->clone();
    Tebil::removeUnreferencedInputs(*work, mChannel);
    mWidget->apply(*work);
    // Must follow apply(), since it works on the new assignments. Entry p of the order is the
    // compacted index of the input that now sits at position p.
    mChannelOrder = Tebil::alignInputsToOutputs(*work);
    live->assign(*work, false);
    mProvider->pushPreset();
    QDialog::accept();
}

Tebik::TIAddr OutputSettingsDialog::newChannelAddress(const Tebik::TIAddr &channel) const
{
    // The order lists indices of the compacted copy: the dialog's own channel is translated
    // through its compacted address, since unused slots below it were removed.
    int index = channel.isEmpty() ? -1 : channel.last().index;
    if (!mChannelOrder.isEmpty() && channel == mChannel && !mCompactedChannel.isEmpty())
        index = mCompactedChannel.last().index;
    // With an order of {2, 0, 1}, compacted index 2 is found at position 0. An index of -1, from
    // an empty address, is never found and gives an empty result.
    const int position = mChannelOrder.indexOf(index);
    return position < 0 ? Tebik::TIAddr() : Tebik::deviceInputAddr(position);
}

} // namespace ZlineCon
