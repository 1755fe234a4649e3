#pragma once

#include <QDoubleSpinBox>

namespace Tebik {

/*!
 * A frequency box in hertz that steps by frequency decade. With kilo display
 * on it shows kilohertz while it has no focus; editing always happens in
 * hertz.
 */
class FrequencyDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit FrequencyDoubleSpinBox(bool kiloDisplay, QWidget *parent = nullptr);

    bool kiloDisplay() const { return mKiloDisplay; }
    //! The single step for a box showing \a value.
    static double stepFor(double value);

    QString textFromValue(double value) const override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void adjustStep();
    void updateSuffix();

    bool mKiloDisplay;
};

} // namespace Tebik
