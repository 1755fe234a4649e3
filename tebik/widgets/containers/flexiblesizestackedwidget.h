#pragma once

#include <QStackedWidget>

namespace Tebik {

//! A stacked widget that takes the size of its visible page rather than of
//! its largest one.
class FlexibleSizeStackedWidget : public QStackedWidget
{
    Q_OBJECT

public:
    explicit FlexibleSizeStackedWidget(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

} // namespace Tebik
