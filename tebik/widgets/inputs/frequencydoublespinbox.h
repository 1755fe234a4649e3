#pragma once

#include "tebik/widgets/inputs/cautiousdoublespinbox.h"

class QModelIndex;

namespace Tebik {

/*!
 * A frequency box in hertz that steps by frequency decade. With kilo display
 * on it shows kilohertz while it has no focus; editing happens in hertz
 * unless kilohertz while editing is on too.
 *
 * It takes a frequency typed in hertz or kilohertz: "2.5 kHz", "2.5k",
 * "2500 Hz", "2500hz"; a bare number is in the unit the box shows, and the
 * value is rounded to the box's resolution, whole hertz unless
 * setResolution() says finer. The unit is part of the text, so selecting
 * all and typing replaces it too.
 */
class FrequencyDoubleSpinBox : public CautiousDoubleSpinBox
{
    Q_OBJECT

public:
    explicit FrequencyDoubleSpinBox(bool kiloDisplay, QWidget *parent = nullptr);

    /*!
     * Whether the \a cell shows its frequency in kilohertz: its editor then
     * edits in kilohertz too (setKiloWhileEditing()), so that a number typed
     * over the cell is in the unit the cell showed.
     */
    static bool cellShowsKilo(const QModelIndex &cell);

    bool kiloDisplay() const { return mKiloDisplay; }
    //! Kilohertz from 1 kHz up with the focus as well.
    void setKiloWhileEditing(bool on);
    bool kiloWhileEditing() const { return mKiloWhileEditing; }
    /*!
     * Keeps the value to multiples of \a hertz, the step the edited value is
     * kept in: 0.5 takes "2.2695 kHz" as 2269.5 Hz and shows it so, and a
     * whole value without a trailing ".0". A step of 0 or below leaves the
     * box as it was.
     */
    void setResolution(double hertz);
    double resolution() const { return mResolution; }
    //! Steps by \a step whatever the value, instead of by decade.
    void setFixedStep(double step);
    //! The single step for a box showing \a value.
    static double stepFor(double value);

    //! Wide enough for its widest text, which in kilohertz lies below the range's end ("23.999 kHz", not "24 kHz").
    QSize sizeHint() const override;
    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &input) const override;
    /*!
     * The end of the range that \a text lies beyond whatever more is typed
     * after it: 1 above the maximum, -1 below the minimum; 0 where it lies in
     * the range, may still come into it ("25" before " Hz" in a box that
     * edits in kilohertz) or names no frequency.
     */
    int endPassed(const QString &text) const;
    /*!
     * The end of the range that \a text takes once it is confirmed: 1 the
     * maximum, -1 the minimum, 0 where it takes none ("30" in a box that
     * edits in kilohertz takes the maximum of 20 kHz).
     */
    int endConfirmed(const QString &text) const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Parsed;
    Parsed parse(const QString &text) const;
    bool showsKilo(double value) const;
    void adjustStep();
    void refreshText();

    bool mKiloDisplay;
    bool mKiloWhileEditing = false;
    bool mDecadeSteps = true;
    double mResolution = 1;
};

} // namespace Tebik
