#pragma once

#include "zuv/tools/signalflow/signalflow.h"

#include "tebik/curves/fullcurveid.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QSet>

namespace Tebik {
class DPreset;
class TIAddr;
} // namespace Tebik

namespace Tebil {
class SignalFlowSim;
} // namespace Tebil

class SignalFlowDiagram1xn;

/*!
 * The Designer's tool window with one signal-flow diagram per input of the
 * working preset. It rebuilds the diagrams when the routing changes, shows
 * the input EQ and crossover responses and the limiter modes on their boxes,
 * and keeps the active component of every diagram in step with the
 * Designer's.
 */
class SignalFlowWindow : public QMainWindow
{
    Q_OBJECT

public:
    //! Neither the simulation nor the preset is owned.
    SignalFlowWindow(Tebil::SignalFlowSim *sim, Tebik::DPreset *preset, QWidget *parent = nullptr);
    ~SignalFlowWindow() override;

    //! From the Designer: marks the id in every diagram unless it is active already.
    void setActiveComponent(SignalFlow::ComponentId id);
    //! Disables or enables the boxes of a kind, now and in every later diagram; disabled boxes tell \a reason.
    void setComponentTypeEnabled(SignalFlow::ComponentType type, bool enabled, const QString &reason = QString());

    SignalFlow::ComponentId activeComponent() const { return mActiveComponent; }
    QList<SignalFlowDiagram1xn *> diagrams() const { return mDiagrams; }

Q_SIGNALS:
    void visibilityChanged(bool isVisible);
    void activeComponentChanged(SignalFlow::ComponentId id);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void rebuildWantedCurves();
    void refreshPictures();
    void refreshInputEqPictures();
    void refreshOutputPicture(int output);
    void setLimiterPicture(int output, int mode);
    int outputCount() const;

    void onResultCompleted(const Tebil::FullCurveId &id);
    void onResultInvalidated(const Tebil::FullCurveId &id);
    void onPresetValueChanged(const Tebik::TIAddr &address);
    void onDiagramActiveComponentChanged(SignalFlow::ComponentId id);

    Tebil::SignalFlowSim *mSim;
    Tebik::DPreset *mPreset;
    QWidget *mCentral;
    QList<SignalFlowDiagram1xn *> mDiagrams;
    SignalFlow::ComponentId mActiveComponent{SignalFlow::Output, 0};
    //! The disabled kinds and why.
    QHash<int, QString> mDisabledTypes;
    QSet<Tebil::FullCurveId> mWantedCurves;
};
