#pragma once

#include <QDoubleSpinBox>

#include <optional>

namespace Tebik {

class CautiousWheelGate;

//! A QDoubleSpinBox for scrollable forms: the mouse wheel changes it only while it
//! has the keyboard focus the user gave it, and never scrolls the form instead.
class CautiousDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit CautiousDoubleSpinBox(QWidget *parent = nullptr);

    /*!
     * Takes digits typed past the box's decimals and rounds the number to
     * them once it is confirmed ("2.2695" in a box of two decimals is 2.27),
     * where the box refuses each such digit as it is typed otherwise, which
     * cuts the number instead.
     */
    void setRoundsFinerDigits(bool on) { mRoundsFinerDigits = on; }

    QValidator::State validate(QString &text, int &pos) const override;
    double valueFromText(const QString &text) const override;

protected:
    void wheelEvent(QWheelEvent *event) override;
    //! What the user typed in \a text: without the prefix, the suffix and the spaces around it.
    QString typedText(const QString &text) const;

private:
    //! The number \a text holds rounded to the decimals, where it has more of them than the box keeps.
    std::optional<double> finerNumber(const QString &text) const;

    CautiousWheelGate *mWheelGate;
    bool mRoundsFinerDigits = false;
};

} // namespace Tebik
