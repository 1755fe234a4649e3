#pragma once

#include "tebik/widgets/plots/plotcontrol.h"

class QPushButton;

//! The "Details" toggle that floats in the bottom-right corner of its parent.
class DetailsButton : public Tebik::PlotControl
{
    Q_OBJECT

public:
    explicit DetailsButton(QWidget *parent);

    QPushButton *button() const { return mButton; }

Q_SIGNALS:
    void toggled(bool isChecked);

protected:
    bool event(QEvent *event) override;

private:
    QPushButton *mButton;
};
