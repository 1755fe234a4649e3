#pragma once

#include "tebik/preset/signal/din.h"
#include "tebik/widgets/eq/eqgui.h"
#include "tebik/widgets/plots/plotcontrol.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/synchronizer.h"
#include "tebil/simulation/simulation.h"

#include <QColor>
#include <QBrush>
#include <QList>
#include <QPointer>
#include <qwt_interval.h>

#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QwtPlotItem;

namespace Tebik {
class AxisAdjuster;
class CurvePlotCurve;
class EmptyRoomHint;
class Filter;
class HideableLegend;
class TargetResponse;
} // namespace Tebik


namespace Zuv {
namespace Dad {

class ListenerCurve;
class MappingProgressIndicator;
class Spectrum;

//! The band-type box in the spectrum view's top-left corner.
class SpectrumControls : public Tebik::PlotControl
{
    Q_OBJECT

public:
    explicit SpectrumControls(QWidget *parent);

    //! Empty when no item is current.
    std::optional<Tebik::Din::BandType> bandType() const;
    void setBandTypeEnabled(bool enabled);
    QComboBox *bandTypeBox() const { return mBandTypeBox; }

Q_SIGNALS:
    void bandTypeSelected(std::optional<Tebik::Din::BandType> bandType);

private:
    QComboBox *mBandTypeBox;
};

/*!
 * The "Spectrum" tab: the simulated spectrum of every listener object as one
 * curve, beside the edited EQ, the FIR response of the edited channel and the
 * target response; the SPL range of the left axis is stored with the
 * scenario; the curves are exported through the context menu.
 */
class Spectrum : public Tebik::EqGui
{
    Q_OBJECT
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QBrush fontBackground READ fontBackground WRITE setFontBackground)
    Q_PROPERTY(QColor firCurveColor READ firCurveColor WRITE setFirCurveColor)
    Q_PROPERTY(QColor trCurveColor READ trCurveColor WRITE setTrCurveColor)

public:
    //! One curve updater per listener object, keyed by the object.
    class ListenerMap : public Tebil::SynchronizedMap<Tebil::ListenerObject, ListenerCurve>
    {
    public:
        explicit ListenerMap(Spectrum *view);
        ListenerCurve *createItem(Tebil::ListenerObject *object) override;
        void updateItem(Tebil::ListenerObject *object, ListenerCurve *item) override;
        void remove(QObject *object) override;
        void redraw() override;
        //! The updaters in map order.
        QList<ListenerCurve *> curves() const;

    private:
        Spectrum *mView;
    };

    Spectrum(Tebil::ScenarioDbManager *manager, Tebil::Simulation *simulation, bool withSpkExport,
             QWidget *parent = nullptr);
    ~Spectrum() override;

    //! The FIR curve shows the filter's magnitude; empty hides it.
    void setFirResponse(const std::shared_ptr<Tebik::Filter> &response);
    void setTargetResponse(std::unique_ptr<Tebik::TargetResponse> response);

    //! An updater's state changed: the export actions follow.
    void curveStateChanged();
    //! The updaters whose listener object inherits the class, in map order.
    QList<ListenerCurve *> curvesOfKind(const QMetaObject &kind) const;

    Tebil::Simulation *simulation() const { return mSimulation; }
    Tebil::ScenarioDbManager *scenarioDbManager() const { return mManager; }
    MappingProgressIndicator *progressIndicator() const { return mProgress; }
    std::optional<Tebik::Din::BandType> bandType() const { return mBandType; }
    SpectrumControls *controls() const { return mControls; }
    Tebik::AxisAdjuster *axisAdjuster() const { return mAxisAdjuster; }
    Tebik::HideableLegend *legend() const { return mLegend; }
    Tebik::CurvePlotCurve *firCurve() const { return mFirCurve; }
    Tebik::CurvePlotCurve *targetCurve() const { return mTargetCurve; }
    QAction *csvAction() const { return mCsvAction; }
    QAction *spkAction() const { return mSpkAction; }
    QAction *areasSpkAction() const { return mAreasSpkAction; }
    QAction *positionsSpkAction() const { return mPositionsSpkAction; }
    QAction *firSpkAction() const { return mFirSpkAction; }
    //! The picker's text at a point (frequency, left-axis level).
    QString pickerText(const QPointF &point) const;

    QColor fontColor() const { return mFontColor; }
    void setFontColor(const QColor &colour);
    QBrush fontBackground() const { return mFontBackground; }
    void setFontBackground(const QBrush &brush);
    QColor firCurveColor() const { return mFirColour; }
    void setFirCurveColor(const QColor &colour);
    QColor trCurveColor() const { return mTargetColour; }
    void setTrCurveColor(const QColor &colour);

    //! Alias the curve updaters call by name.
    Q_INVOKABLE void onCurveStateChanged() { curveStateChanged(); }

    //! The level axis as shown: the stored range, widened in 5 dB steps to every shown listener curve.
    QwtInterval shownSplRange() const;

public Q_SLOTS:
    //! Stores the range with the scenario and shows it, widened where a curve leaves it.
    void setSplRange(double lo, double hi);
    //! The level axes follow the curves before every redraw.
    void replot() override;
    //! Also high enough for the level axis's title, whole along its scale.
    QSize minimumSizeHint() const override;
    void loadSplRange();
    void exportCurvesToCsv();
    void exportAreaCurvesToSpk();
    void exportPositionCurvesToSpk();
    void exportFirToSpk();

protected:
    void applyMainCurvePen() override;

private:
    void onInputSignalChanged();
    void onBandTypeSelected(std::optional<Tebik::Din::BandType> bandType);
    void onHoveredItemChanged(QwtPlotItem *hovered, QwtPlotItem *unhovered);
    void updateSplAxisTitle();
    void updateExportActions();
    void setItemHighlighted(QwtPlotItem *item, bool highlighted);
    void exportCurvesToSpk(const QMetaObject &kind, const QString &title, const QString &defaultName);
    //! The remembered folder's file for a save dialog; empty when cancelled.
    QString askSavePath(const QString &settingsKey, const QString &title, const QString &defaultName,
                        const QString &filter);
    static void rememberFolder(const QString &settingsKey, const QString &path);

    QPointer<Tebil::ScenarioDbManager> mManager;
    QPointer<Tebil::Simulation> mSimulation;
    Tebik::AxisAdjuster *mAxisAdjuster;
    SpectrumControls *mControls;
    MappingProgressIndicator *mProgress;
    Tebik::HideableLegend *mLegend;
    Tebik::EmptyRoomHint *mNoListenerHint = nullptr;
    std::shared_ptr<ListenerMap> mListenerMap;
    QPointer<Tebil::Synchronizer> mSynchronizer;
    Tebik::CurvePlotCurve *mFirCurve = nullptr;
    Tebik::CurvePlotCurve *mTargetCurve = nullptr;
    std::shared_ptr<Tebik::Filter> mFirResponse;
    std::unique_ptr<Tebik::TargetResponse> mTargetResponse;
    std::optional<Tebik::Din::BandType> mBandType;
    QAction *mCsvAction;
    QAction *mAreasSpkAction;
    QAction *mPositionsSpkAction;
    QAction *mFirSpkAction;
    QAction *mSpkAction = nullptr;
    QColor mFontColor;
    QBrush mFontBackground;
    QColor mFirColour = Qt::white;
    QColor mTargetColour = Qt::white;
    bool mLoading = false;
    bool mDestroying = false;
    double mSplLo = 60.0;
    double mSplHi = 110.0;
};

} // namespace Dad
} // namespace Zuv
