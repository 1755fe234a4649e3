/*
 * Keeps one meter column per component channel next to a shared scale and mirrors the columns in
 * the footer's output buttons. setChannel has to come first; rebuild then matches the number of
 * columns to the preset and ends in updateOutputs, which binds names, addresses and mute editors.
 * updateMutes relies on those addresses and on one flag per column. The footer's buttons follow
 * the meters through alignFooter, called after relabelling and whenever the grid moves or resizes.
 */
#include "zuv/zlinecon/dashboard/outputmetergrid.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/da/mutestates.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"
#include "zuv/zlinecon/dashboard/channelfooterwidget.h"
#include "zuv/zlinecon/dashboard/outputmeters.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ZlineCon {

namespace {

const QString GridMuteTag = QStringLiteral("mute");
constexpr int GridColumnMinimumWidth = 41;
constexpr int GridMuteButtonSize = 21;
constexpr int FooterButtonOffset = 10;

//! Taken once and shared by every grid: the style's icons do not change while the program runs.
const QIcon &gridMuteIcon()
{
    static const QIcon icon = Tebik::GlobalStyleParams::instance()->muteIcon();
    return icon;
}

int gridPx(int n)
{
    return Tebik::UiScale::px(n);
}

} // namespace

OutputMeterGridWidget::OutputMeterGridWidget(QWidget *parent)
    : QWidget(parent)
    , mLayout(new QGridLayout(this))
    , mScale(new LogicalChannelOutputMeterScaleWidget(this))
{
    // Grid column 0 holds the scale, so the meter at index k stands in grid column k + 1. Row 0
    // takes the spare height, and row 1 holds the mute buttons if they are shown.
    mLayout->setHorizontalSpacing(gridPx(4));
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->setRowStretch(0, 1);
    mLayout->addWidget(mScale, 0, 0);
}

OutputMeterGridWidget::~OutputMeterGridWidget()
{
    // Without mute buttons a column's box joins no layout, so no parent deletes it.
    for (const Column &column : qAsConst(mColumns)) {
        if (!column.box->parent())
            delete column.box;
    }
}

// Only stores its arguments; widgets appear with the next rebuild. The footer may be null, in
// which case labels and alignment are skipped.
void OutputMeterGridWidget::setChannel(Tebik::DPreset *preset, Tebik::TIAddr channel, ChannelFooterWidget *footer,
                                       bool withMuteButtons)
{
    mPreset = preset;
    mChannel = std::move(channel);
    mFooter = footer;
    mWithMuteButtons = withMuteButtons;
}

void OutputMeterGridWidget::rebuild(const Tebik::XoverPresetInfoProvider &infos)
{
    if (!mPreset || !mPreset->contains(mChannel))
        return;
    const QMap<int, Tebik::TIAddr> outputs = Tebil::Amp2::componentChannelOutputs(*mPreset, mChannel);
    const int count = outputs.size();
    // Columns are reused and only the difference is removed or added at the end, so a rebuild with
    // an unchanged count creates no meter.
    while (mColumns.size() > count) {
        const Column column = mColumns.takeLast();
        mLayout->removeWidget(column.meter);
        mLayout->removeItem(column.box);
        delete column.meter;
        delete column.muteButton;
        delete column.box;
        delete column.connector;
        // The grid layout keeps a column's minimum width after its content is gone. Going from 4
        // columns to 3, the size is now 3 and grid column 4 is reset, which frees its space.
        mLayout->setColumnMinimumWidth(mColumns.size() + 1, 0);
    }
    while (mColumns.size() < count) {
        const int k = mColumns.size();
        Column column;
        column.connector = new Tebik::UiPresetConnector(mPreset, this);
        column.meter = new LogicalChannelOutputMeterWidget(this);
        column.meter->attachScale(mScale);
        column.muteButton = new QPushButton(gridMuteIcon(), QString(), this);
        column.muteButton->setCheckable(true);
        column.muteButton->setProperty("ziz4_style", QStringLiteral("mute"));
        column.muteButton->setFixedSize(gridPx(GridMuteButtonSize), gridPx(GridMuteButtonSize));
        column.connector->connectEditor(column.muteButton, Tebik::TIAddr{GridMuteTag});
        // The button is captured and its column looked up on each toggle, because the local column
        // ends with this pass of the loop. toggled also fires when the connector changes the
        // state, so the tooltip follows changes made elsewhere.
        connect(column.muteButton, &QPushButton::toggled, this, [this, button = column.muteButton] {
            for (const Column &shown : qAsConst(mColumns)) {
                if (shown.muteButton == button)
                    updateMuteToolTip(shown);
            }
        });
        column.box = new QVBoxLayout;
        column.box->setAlignment(Qt::AlignCenter);
        column.box->setSpacing(gridPx(2));
        column.box->addWidget(column.muteButton);
        mLayout->addWidget(column.meter, 0, k + 1);
        // Without mute buttons the hidden button still exists, so the code for mutes and tooltips
        // needs no special case; its box stays without a parent and is left to the destructor.
        if (mWithMuteButtons)
            mLayout->addLayout(column.box, 1, k + 1);
        else
            column.muteButton->hide();
        mLayout->setColumnMinimumWidth(k + 1, gridPx(GridColumnMinimumWidth));
        mColumns.append(column);
    }
    updateOutputs(Tebil::xoverPresetInfoOfChannel(*mPreset, mChannel, infos), outputs);
}

// Extrapolates from the current columns. With 2 columns built, 5 asked for, a column of 41 and a
// spacing of 4, it adds 3 * 45 = 135; a smaller count than built subtracts in the same way.
int OutputMeterGridWidget::minimumWidthFor(int columns) const
{
    // Each column is as wide as its minimum: the meters are narrower.
    const int column = gridPx(GridColumnMinimumWidth) + mLayout->horizontalSpacing();
    return minimumSizeHint().width() + (columns - int(mColumns.size())) * column;
}

void OutputMeterGridWidget::updateOutputs(const Tebik::XoverPresetInfoProvider::Info &info,
                                          const QMap<int, Tebik::TIAddr> &outputs)
{
    const bool named = mColumns.size() == info.channelCategories.size();
    QStringList labels;
    mNames.clear();
    for (int k = 0; k < mColumns.size(); ++k) {
        const Column &column = mColumns.at(k);
        const QString name =
            named ? Tebil::speakerChannelCategoryName(info.channelCategories.at(k)) : QStringLiteral("???");
        const Tebik::TIAddr address = outputs.value(k);
        // Indices count from zero, so index 0 reads "OUT 1". A component channel without an output
        // has an empty address and reads "OFF".
        labels << (address.isEmpty() ? tr("OFF") : tr("OUT %1").arg(address.last().index + 1));
        mNames << name;
        column.meter->setOutputAddress(address);
        column.meter->setComponentName(name);
        // The new base address has to be set before the refresh, or the button would load the mute
        // of the previous output.
        column.connector->setBaseAddress(address);
        column.connector->refreshAll();
        updateMuteToolTip(column);
    }
    if (mFooter)
        mFooter->setOutputButtons(labels);
    // setOutputButtons has just created new buttons without a position.
    alignFooter();
}

void OutputMeterGridWidget::updateMutes(const QList<bool> &flags)
{
    if (flags.size() != mColumns.size()) {
        // The channel's structure is changing: nothing can be muted per output until it settles.
        for (const Column &column : qAsConst(mColumns)) {
            column.muteButton->setEnabled(false);
            column.muteButton->setProperty("extMute", true);
            // No flags at all draws the meters as muted; a wrong number of flags, such as 2 for 3
            // columns, draws them as unmuted.
            column.meter->setMuted(flags.isEmpty());
            updateMuteToolTip(column);
        }
        return;
    }
    for (int k = 0; k < mColumns.size(); ++k) {
        const Column &column = mColumns.at(k);
        column.muteButton->setEnabled(true);
        column.muteButton->setProperty("extMute", flags.at(k));
        const Tebik::TIAddr &output = column.meter->outputAddress();
        const Tebik::TIAddr mute = output.isEmpty() ? Tebik::TIAddr() : output.child(GridMuteTag);
        // The tests run from left to right, so the value is read only if its node exists. No
        // output or no mute node counts as muted.
        const bool own = mute.isEmpty() || !mPreset->contains(mute) || mPreset->value(mute).toBool();
        // The meter shows muted for either reason, while the button keeps them apart: its checked
        // state is the output's own mute, extMute the flag passed in.
        column.meter->setMuted(own || flags.at(k));
        updateMuteToolTip(column);
    }
}

void OutputMeterGridWidget::updateMuteToolTip(const Column &column)
{
    QPushButton *button = column.muteButton;
    const Tebik::TIAddr &output = column.meter->outputAddress();
    QString tip;
    // Reads the enabled and checked states and extMute back from the button, so it has to run
    // after they are set. The disabled state goes first because the output address may be out of
    // date then.
    if (!button->isEnabled())
        tip = tr("The outputs of this channel are changing: their mutes wait until they settle.");
    else if (output.isEmpty())
        tip = tr("No output plays this way: there is nothing to mute.");
    else
        tip = Tebil::Amp2::outputMuteToolTip(tr("OUT %1").arg(output.last().index + 1), button->isChecked(),
                                             button->property("extMute").toBool());
    button->setToolTip(tip);
}

QString OutputMeterGridWidget::channelMuteToolTip(const Tebil::Amp2::MuteStates &states)
{
    // Tested first, so a channel without outputs is not described as muted.
    if (states.outputMutes().isEmpty())
        return tr("No output plays this channel: there is nothing to mute.");
    // A channel the wizard adds has its outputs muted, so that it sounds only when the user wants it.
    if (states.areAllOutputsMuted())
        return tr("Muted: every output of this channel is muted, so it plays nowhere. A channel that is added "
                  "starts so, to sound only once it is unmuted. Click to unmute its outputs.");
    if (!states.areNoOutputsMuted())
        return tr("Some outputs of this channel are muted. Click to mute them all.");
    return tr("Click to mute every output of this channel.");
}

void OutputMeterGridWidget::updateMonitoring(const Tebik::MonitoringData &data)
{
    for (const Column &column : qAsConst(mColumns))
        column.meter->updateMonitoring(data);
}

// The footer's buttons are placed by global x, so a move without a resize also shifts where they
// belong.
void OutputMeterGridWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    alignFooter();
}

void OutputMeterGridWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    alignFooter();
}

void OutputMeterGridWidget::alignFooter()
{
    if (!mFooter)
        return;
    QList<int> positions;
    // Grid and footer are separate widgets with their own coordinates, so the positions are passed
    // as global x and the footer maps them back. The offset starts each button slightly left of
    // its meter.
    for (const Column &column : qAsConst(mColumns))
        positions << column.meter->mapToGlobal(QPoint(0, 0)).x() - gridPx(FooterButtonOffset);
    mFooter->positionOutputButtons(positions);
}

} // namespace ZlineCon
