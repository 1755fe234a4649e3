#pragma once

#include "tebik/preset/tree/tiaddr.h"
#include "tebik/widgets/eq/eqgui.h"

#include <QBrush>
#include <QColor>
#include <QPointer>

#include <memory>

class QAbstractItemView;
class QMenu;

namespace Tebik {
class Filter;
} // namespace Tebik

namespace Tebil::Cus {
class DeviceWatcher;
struct CusValueAddress;
} // namespace Tebil::Cus

namespace ZlineCon {

/*!
 * The EQ plot of a live amplifier channel. Custom controls on the device may
 * add parametric EQ bands to the channel; the display mode decides whether
 * the main curve shows the channel's own bands, the custom-control EQ alone,
 * or both, and whether a second "Total" curve overlays the combination.
 */
class YurelEqGui : public Tebik::EqGui
{
    Q_OBJECT
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QBrush fontBackground READ fontBackground WRITE setFontBackground)

public:
    enum DisplayMode { Overlay = 0, Local = 1, External = 2, Total = 3 };

    explicit YurelEqGui(QWidget *parent = nullptr);
    ~YurelEqGui() override;

    //! The EQ table of the same tab, one band per column, and the channel's address.
    void setTableView(QAbstractItemView *view, const Tebik::TIAddr &channel);
    //! Not owned; it outlives the plot.
    void setDeviceWatcher(Tebil::Cus::DeviceWatcher *watcher);
    void setDisplayMode(int mode);
    int displayMode() const { return mMode; }

    QColor fontColor() const;
    void setFontColor(const QColor &color);
    QBrush fontBackground() const;
    void setFontBackground(const QBrush &brush);

    Tebik::CurvePlotCurve *totalCurve() const { return mTotalCurve; }
    const Tebik::TIAddr &channelAddress() const { return mChannel; }
    //! The cached custom-control EQ of the channel, null when none acts on it.
    const Tebik::Filter *cusConFilter() const { return mCusConFilter.get(); }

    //! The context menu: the bands' actions, then the plot's own actions.
    QMenu *createContextMenu(QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    std::unique_ptr<Tebik::Filter> extraFilter() const override;
    void curvesUpdated() override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void rebuildCusConFilter();
    void applyDisplayMode();
    void updateTotalCurve();
    void onCusConValuesChanged(const Tebil::Cus::CusValueAddress &address);
    void onCusConDefinitionsChanged();

    QPointer<QObject> mTableObject;
    Tebik::TIAddr mChannel;
    QPointer<Tebil::Cus::DeviceWatcher> mWatcher;
    int mMode = Overlay;
    std::unique_ptr<Tebik::Filter> mCusConFilter;
    Tebik::EqGuiPlotPicker *mPlotPicker;
    Tebik::CurvePlotCurve *mTotalCurve;
};

} // namespace ZlineCon
