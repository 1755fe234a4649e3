#pragma once

#include <QSpinBox>

namespace Tebik {

//! A QSpinBox for scrollable forms: the mouse wheel changes it only while it
//! has the keyboard focus, and never scrolls the form instead.
class CautiousSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit CautiousSpinBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

} // namespace Tebik
