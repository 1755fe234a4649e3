#pragma once

#include "tebik/widgets/inputs/cautiouscombobox.h"

namespace Tebik {

//! A cautious combo box that shows an italic placeholder while no item is
//! selected.
class PlaceholderComboBox : public CautiousComboBox
{
    Q_OBJECT

public:
    explicit PlaceholderComboBox(QWidget *parent = nullptr);

    void setPlaceholderText(const QString &text);
    QString placeholderText() const { return mPlaceholderText; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString mPlaceholderText;
};

} // namespace Tebik
