#pragma once

#include "tebik/widgets/overlays/glassoverlay.h"
#include "tebik/widgets/plots/plotcontrol.h"

#include <QModelIndex>
#include <QWidget>

class QComboBox;
class QSortFilterProxyModel;

namespace Tebik {
class EmptyRoomHint;
class RowWiseHoverTableView;
} // namespace Tebik

namespace Tebil {
class DeviceObject;
class ListenerObjectsModel;
class ListenerPosition;
class LoudspeakerSystemObject;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class DelayAlignmentModel;
class DelayAlignmentPlot;

//! The strip over the delay-alignment plot that chooses the listener position and the reference speaker.
class DelayAlignmentControls : public Tebik::PlotControl
{
    Q_OBJECT

public:
    DelayAlignmentControls(Tebil::ScenarioDbManager *manager, QWidget *parent);

    Tebil::ListenerPosition *currentListener() const;
    Tebil::LoudspeakerSystemObject *currentSource() const;
    QComboBox *listenerSelector() const { return mListenerSelector; }
    QComboBox *sourceSelector() const { return mSourceSelector; }

Q_SIGNALS:
    void listenerSelected(Tebil::ListenerPosition *pos);
    void sourceSelected(Tebil::LoudspeakerSystemObject *lss);

private:
    QComboBox *mListenerSelector;
    QComboBox *mSourceSelector;
};

//! Covers the tab while the scenario has no listener position and offers to add one.
class DelayAlignmentGlassOverlay : public Tebik::GlassOverlay
{
    Q_OBJECT

public:
    DelayAlignmentGlassOverlay(Tebil::ListenerObjectsModel *listeners, QWidget *parent);

    void addListenerPosition();

Q_SIGNALS:
    void listenerCreated(Tebil::ListenerPosition *obj);

private:
    Tebil::ListenerObjectsModel *mListeners;
};

/*!
 * The "Delay Alignment" tab: the plot of arrival times and levels beside
 * the table of the sources that belong with the reference, the hovered
 * row's bar highlighted.
 */
class DelayAlignmentWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DelayAlignmentWidget(Tebil::ScenarioDbManager *manager, QWidget *parent = nullptr);
    ~DelayAlignmentWidget() override;

    DelayAlignmentModel *model() const { return mModel; }
    DelayAlignmentPlot *plot() const { return mPlot; }
    Tebik::RowWiseHoverTableView *table() const { return mTable; }
    DelayAlignmentControls *controls() const { return mControls; }
    DelayAlignmentGlassOverlay *overlay() const { return mOverlay; }

Q_SIGNALS:
    void deviceDoubleClicked(Tebil::DeviceObject *obj);
    void listenerCreated(Tebil::ListenerPosition *obj);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    //! The canvas at the least as wide as the selectors in its corner, with their margin on both sides.
    void fitCanvasToControls();
    void onListenerSelected();
    void onSourceSelected(Tebil::LoudspeakerSystemObject *source);
    void onHoveredRowChanged(int row);
    void onTableDoubleClicked(const QModelIndex &index);
    void updateHints();

    DelayAlignmentPlot *mPlot = nullptr;
    Tebik::RowWiseHoverTableView *mTable = nullptr;
    DelayAlignmentControls *mControls = nullptr;
    DelayAlignmentGlassOverlay *mOverlay = nullptr;
    DelayAlignmentModel *mModel = nullptr;
    QSortFilterProxyModel *mProxy = nullptr;
    //! Over the plot while no sound of the reference reaches the listener.
    Tebik::EmptyRoomHint *mSilenceHint = nullptr;
    //! Below the table's rows: the sources it leaves out.
    Tebik::EmptyRoomHint *mOthersHint = nullptr;
};

} // namespace Dad
} // namespace Zuv
