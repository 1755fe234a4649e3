#pragma once

#include "tebik/preset/signal/din.h"
#include "tebik/widgets/plots/plotcontrol.h"

class QAbstractItemModel;
class QComboBox;

namespace Tebil {
class ListenerAreaObject;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class AreasInSightPlusExtraRowProxyModel;

/*!
 * The strip over the area distribution plot: one area, or "All Areas" with
 * a band type and band. The chosen frequency survives a change of band
 * type.
 */
class AreaDistributionPlotControl : public Tebik::PlotControl
{
    Q_OBJECT

public:
    //! model: the areas in sight of the speaker; "All Areas" leads.
    AreaDistributionPlotControl(QAbstractItemModel *model, QWidget *parent);
    ~AreaDistributionPlotControl() override;

    //! Null for "All Areas".
    Tebil::ListenerAreaObject *currentArea() const;
    int bandType() const;
    int bandIndex() const;
    double centreFrequency() const { return mCentreFrequency; }
    //! The row of the area id; "All Areas" when none has it.
    void setCurrentArea(int areaId);

    QComboBox *areaBox() const { return mAreaBox; }
    QComboBox *bandTypeBox() const { return mBandTypeBox; }
    QComboBox *bandBox() const { return mBandBox; }

Q_SIGNALS:
    void areaChanged(Tebil::ListenerAreaObject *obj);
    void bandChanged(Tebik::Din::BandType type, int bandIndex);

private:
    void onAreaIndexChanged(int index);
    void onBandTypeIndexChanged(int index);
    void onBandIndexChanged(int index);

    QComboBox *mAreaBox;
    QComboBox *mBandTypeBox;
    QComboBox *mBandBox;
    AreasInSightPlusExtraRowProxyModel *mAreas;
    double mCentreFrequency = -1.0;
};

} // namespace Dad
} // namespace Zuv
