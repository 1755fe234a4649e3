#pragma once

#include "tebik/widgets/editors/abstractpresetvalueeditor.h"
#include "tebik/widgets/editors/d192unitselectormodel.h"

#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace Tebik {

/*!
 * A delay kept in the internal unit of 1/192 ms (samples at 192 kHz), shown
 * in one unit chosen from a combo box, with an optional total-delay label
 * that warns when the device limit is exceeded.
 */
class Delay192Editor : public AbstractPresetValueEditor
{
    Q_OBJECT

public:
    using Unit = D192UnitSelectorModel::Unit;

    explicit Delay192Editor(QWidget *parent = nullptr);
    ~Delay192Editor() override;

    void setValue(const QVariant &value) override;
    //! Bounds in internal units.
    void setRange(double lo, double hi) override;
    //! The delay in internal units.
    double numericValue() const override;

    void setAvailableUnits(const QList<Unit> &units);
    //! Updates decimals, step and range and shows the stored value (and the
    //! total) again, as distances change with the speed of sound.
    void setTemperature(double temperature);
    //! \a total is the clamped sum of the path's delays, \a exceedingTotal the
    //! unclamped one when it exceeds the device limit.
    void setTotalDelay(std::optional<quint32> total, std::optional<quint32> exceedingTotal);
    void setOverflow(bool overflow);
    std::optional<quint32> totalDelay() const { return mTotal; }
    std::optional<quint32> exceedingTotalDelay() const { return mExceedingTotal; }

    Unit unit() const { return mUnit; }
    QDoubleSpinBox *valueBox() const { return mValueBox; }
    QComboBox *unitBox() const { return mUnitBox; }
    QLabel *totalLabel() const { return mTotalLabel; }

private:
    void onValueBoxChanged(double shown);
    void onUnitIndexChanged();
    void updateBox();
    void updateTotalLabel();
    double shownValue(double internal) const { return shownValue(internal, mUnit); }
    double shownValue(double internal, Unit unit) const;
    int decimals() const { return decimals(mUnit); }
    static int decimals(Unit unit);
    QString totalText(double internal, Unit unit) const;

    QDoubleSpinBox *mValueBox;
    QComboBox *mUnitBox;
    QLabel *mTotalLabel;
    D192UnitSelectorModel *mUnitModel;
    double mLo = 0.0;
    double mHi = 0.0;
    Unit mUnit = D192UnitSelectorModel::Ms;
    quint32 mValue = 0;
    std::optional<quint32> mTotal;
    std::optional<quint32> mExceedingTotal;
    double mSampleRate = 48000.0;
    double mTemperature = 20.0;
};

} // namespace Tebik
