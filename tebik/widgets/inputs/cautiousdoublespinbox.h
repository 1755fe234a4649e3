#pragma once

#include <QDoubleSpinBox>

namespace Tebik {

class CautiousWheelGate;

//! A QDoubleSpinBox for scrollable forms: the mouse wheel changes it only while it
//! has the keyboard focus the user gave it, and never scrolls the form instead.
class CautiousDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit CautiousDoubleSpinBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    CautiousWheelGate *mWheelGate;
};

} // namespace Tebik
