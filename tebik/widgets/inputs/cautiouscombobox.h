#pragma once

#include <QComboBox>

namespace Tebik {

//! A QComboBox for scrollable forms: the mouse wheel changes it only while it
//! has the keyboard focus, and never scrolls the form instead.
class CautiousComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CautiousComboBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};

} // namespace Tebik
