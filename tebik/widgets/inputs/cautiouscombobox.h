#pragma once

#include <QComboBox>

namespace Tebik {

class CautiousWheelGate;

//! A QComboBox for scrollable forms: the mouse wheel changes it only while it
//! has the keyboard focus the user gave it, and never scrolls the form instead.
class CautiousComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CautiousComboBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    CautiousWheelGate *mWheelGate;
};

} // namespace Tebik
