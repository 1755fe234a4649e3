/*
 * Shows the level of one channel as a main bar with a thinner bar for each output routed from it.
 * A new address, a new manager or a changed preset leads to rebuild(), which decides whether the
 * meter is enabled, matches the number of output bars to the routing, reserves their height, and
 * then places and colours them. Monitoring data take a separate path: showMonitoringData() sets
 * values on the bars that rebuild() left in place. The bars are children of the widget but not
 * part of its layout, so an event filter on the scale moves them along with it.
 */
#include "zuv/cuscon/cusconmeterwidget.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/da/mutestates.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/protocol/v2/channelinputlevels.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/widgets/plots/curveplot.h"
#include "tebik/widgets/plots/levelmeter.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebil/devices/syncmanageramp2.h"

#include <QEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>

#include <cmath>

namespace {

// The scale and the bars share these two limits, so a bar's end lines up with the mark of its
// level.
constexpr double MeterFloor = -60.0;
constexpr double MeterCeiling = 0.0;

using Tebik::UiScale;

int cornerRadius()
{
    // Without style parameters the bars get square corners.
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? style->defaultCornerRadius() : 0;
}

QwtScaleDraw *makeScaleDraw()
{
    // The scale widget takes ownership of this object in setScaleDraw(), so nothing here deletes
    // it.
    return new Tebik::DecibelScaleDraw;
}

//! A dB level that a bar can show: anything not finite shows as the floor.
double shownLevel(double db)
{
    return std::isfinite(db) ? db : MeterFloor;
}

} // namespace

CusConMeterWidget::CusConMeterWidget(QWidget *parent)
    : QWidget(parent)
    , mScale(new QwtScaleWidget(QwtScaleDraw::TopScale, this))
    , mMainBar(new Tebik::LevelMeter(this))
    , mSpacer(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed))
{
    QwtLinearScaleEngine engine(10);
    mScale->setScaleDraw(makeScaleDraw());
    // At most 7 major steps over 60 dB: 60 / 7 is about 8.6, which the engine rounds up to 10,
    // giving marks at -60, -50 and so on up to 0.
    mScale->setScaleDiv(engine.divideScale(MeterFloor, MeterCeiling, 7, 5));
    mScale->setMargin(0);
    // The layout moves and resizes the scale on its own; without the filter the bars would stay at
    // their old place.
    mScale->installEventFilter(this);

    mMainBar->setOrientation(Qt::Horizontal);
    mMainBar->setRange(MeterFloor, MeterCeiling);
    mMainBar->flatFirstHalf = true;
    mMainBar->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    mMainBar->setCornerRadius(cornerRadius());
    mMainBar->setMuteStyle(false);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mScale);
    // The layout owns the spacer from here on; mSpacer is kept so that rebuild() can change its
    // height.
    layout->addItem(mSpacer);
    setEnabled(false);
    rebuild();
}

CusConMeterWidget::~CusConMeterWidget() = default;

void CusConMeterWidget::setAddress(const Tebik::TIAddr &address)
{
    mAddress = address;
    rebuild();
}

void CusConMeterWidget::setSyncManager(Tebil::SyncManagerAmp2 *manager)
{
    if (manager == mSyncManager)
        return;
    if (mSyncManager)
        disconnect(mSyncManager, nullptr, this, nullptr);
    // The preset is remembered apart from the manager, so its signals can be cut even when the old
    // manager is already gone.
    if (mConnectedPreset)
        disconnect(mConnectedPreset, nullptr, this, nullptr);
    mSyncManager = manager;
    mConnectedPreset = manager ? manager->preset() : nullptr;
    if (manager) {
        connect(manager, &Tebil::SyncManagerAmp2::xoverPresetInfoListChanged, this, &CusConMeterWidget::rebuild);
        if (mConnectedPreset) {
            // A changed preset may route other outputs, so everything is rebuilt; a single changed
            // value matters here only if it is a mute.
            connect(mConnectedPreset, &Tebik::DPreset::presetChanged, this, &CusConMeterWidget::rebuild);
            connect(mConnectedPreset, &Tebik::DPreset::valueChanged, this, [this](const Tebik::TIAddr &addr) {
                // The test for an empty address comes first, as last() needs an element.
                if (!addr.isEmpty() && addr.last().tag == QLatin1String("mute"))
                    updateMuteStyles();
            });
        }
    }
    rebuild();
}

Tebik::DPreset *CusConMeterWidget::livePreset() const
{
    return mSyncManager ? mSyncManager->preset() : nullptr;
}

void CusConMeterWidget::showMonitoringData(const QList<float> &inputLevels, const QList<float> &outputLevels,
                                           const Tebik::MonitoringData &data)
{
    // A disabled meter keeps the values it showed last.
    if (!mMeterEnabled)
        return;
    // The channel's level words are those of its input type; no device type is known here.
    const double main = inputLevels.size() == 12
                            ? Tebil::channelInputLevel(inputLevels, data, mAddress, Tebik::DeviceSpecMini())
                            : MeterFloor;
    mMainBar->setValue(shownLevel(main));
    for (const OutputBar &bar : qAsConst(mOutputBars)) {
        double level = MeterFloor;
        if (!bar.address.isEmpty()) {
            // The index in the output's own address picks its word, not the position of the bar. A
            // word of 0.5 gives 20 * log10(0.5), about -6 dB; an index outside the list leaves the
            // bar at the floor.
            const int i = bar.address.last().index;
            // A word of zero or below has no level in dB: the bar shows its floor.
            if (i >= 0 && i < outputLevels.size() && outputLevels.at(i) > 0.0f)
                level = shownLevel(20.0f * std::log10(outputLevels.at(i)));
        }
        bar.meter->setValue(level);
    }
}

int CusConMeterWidget::reservedBarHeight() const
{
    // In design pixels, two outputs need 22 + 2 * (1 + 6) + 3 = 39; with no outputs the main bar's
    // 22 are enough and no gap is added.
    int height = UiScale::px(mWidthMainMeter);
    if (!mOutputBars.isEmpty())
        height += UiScale::px(mSpacingOuts + mWidthOutMeter) * int(mOutputBars.size()) + UiScale::px(mSpacingMain);
    return height;
}

void CusConMeterWidget::rebuild()
{
    const Tebik::DPreset *preset = livePreset();
    mMeterEnabled = !mAddress.isEmpty() && preset && preset->contains(mAddress);
    setEnabled(mMeterEnabled);
    // The bars and the reserved height stay as they were until the channel is found again.
    if (!mMeterEnabled)
        return;

    const QList<Tebik::TIAddr> outputs = Tebil::Amp2::channelOutputMap(*preset, mAddress).values();
    // Bars are reused and added or removed at the end, so bar i stands for output i of the list.
    // updateMuteStyles() relies on the same order.
    while (mOutputBars.size() > outputs.size())
        delete mOutputBars.takeLast().meter;
    while (mOutputBars.size() < outputs.size()) {
        auto *meter = new Tebik::LevelMeter(this);
        meter->setOrientation(Qt::Horizontal);
        meter->setRange(MeterFloor, MeterCeiling);
        meter->setThickness(UiScale::px(mWidthOutMeter));
        meter->setCornerRadius(cornerRadius());
        // A child created after its parent was shown stays hidden until it is shown itself.
        meter->show();
        mOutputBars.append({meter, Tebik::TIAddr()});
    }
    for (int i = 0; i < outputs.size(); ++i)
        mOutputBars[i].address = outputs.at(i);

    mSpacer->changeSize(0, reservedBarHeight(), QSizePolicy::Minimum, QSizePolicy::Fixed);
    // A spacer's new size takes effect only once its layout is invalidated.
    layout()->invalidate();
    // Called directly, since a new number of bars need not move the scale and so may bring no
    // event to the filter.
    layoutBars();
    updateMuteStyles();
}

void CusConMeterWidget::layoutBars()
{
    int start = 0;
    int end = 0;
    // The scale insets its first and last mark to leave room for their labels; the bars take the
    // same insets.
    mScale->getBorderDistHint(start, end);
    const QRect scale = mScale->geometry();
    const int x = scale.left() + start;
    const int width = scale.width() + 1 - start - end;
    const int y0 = scale.bottom();
    mMainBar->setGeometry(x, y0, width, UiScale::px(mWidthMainMeter));
    for (int i = 0; i < mOutputBars.size(); ++i) {
        // Output bar 0 starts 3 + 22 = 25 design pixels below the scale's bottom, bar 1 another 6
        // + 1 lower, at 32.
        const int y = y0 + UiScale::px(i * (mWidthOutMeter + mSpacingOuts) + mSpacingMain + mWidthMainMeter);
        mOutputBars.at(i).meter->setGeometry(x, y, width, UiScale::px(mWidthOutMeter));
    }
}

void CusConMeterWidget::updateMuteStyles()
{
    const Tebik::DPreset *preset = livePreset();
    if (!preset || !preset->contains(mAddress))
        return;
    const Tebil::Amp2::MuteStates states = Tebil::Amp2::MuteStates::fromPreset(*preset, mAddress);
    mMainBar->setMuteStyle(states.isChanExplicitlyMuted());
    for (int i = 0; i < mOutputBars.size(); ++i) {
        // An output bar shows as muted when either the channel's mute or the output's own applies;
        // the main bar looks at the channel's explicit mute alone.
        const bool muted = states.channelMutes().value(i) || states.outputMutes().value(i);
        mOutputBars.at(i).meter->setMuteStyle(muted);
    }
}

bool CusConMeterWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mScale && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        layoutBars();
    return QWidget::eventFilter(watched, event);
}
