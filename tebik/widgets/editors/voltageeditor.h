#pragma once

#include "tebik/widgets/editors/abstractpresetvalueeditor.h"

class QDoubleSpinBox;

namespace Tebik {

/*!
 * A voltage in volts, shown at the same time as a level in dBu and dBV. Only
 * the volts box is editable; the two level boxes are displays and never feed
 * back into the preset.
 */
class VoltageEditor : public AbstractPresetValueEditor
{
    Q_OBJECT

public:
    explicit VoltageEditor(QWidget *parent = nullptr);
    ~VoltageEditor() override;

    void setValue(const QVariant &value) override;
    //! Bounds in volts; the level boxes get the matching levels.
    void setRange(double lo, double hi) override;
    double numericValue() const override;

    void setReadOnly(bool readOnly);

    QDoubleSpinBox *voltsBox() const { return mVolts; }
    QDoubleSpinBox *dbuBox() const { return mDbu; }
    QDoubleSpinBox *dbvBox() const { return mDbv; }

    static double toDbv(double volts);
    static double toDbu(double volts);

private:
    void onVoltsChanged(double volts);

    QDoubleSpinBox *mVolts;
    QDoubleSpinBox *mDbu;
    QDoubleSpinBox *mDbv;
};

} // namespace Tebik
