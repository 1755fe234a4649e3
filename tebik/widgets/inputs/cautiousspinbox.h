#pragma once

#include <QSpinBox>

namespace Tebik {

class CautiousWheelGate;

//! A QSpinBox for scrollable forms: the mouse wheel changes it only while it
//! has the keyboard focus the user gave it, and never scrolls the form instead.
class CautiousSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit CautiousSpinBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    CautiousWheelGate *mWheelGate;
};

} // namespace Tebik
