#pragma once

#include <QVariant>
#include <QWidget>

namespace Tebik {

/*!
 * A composite widget that edits one preset value. The preset connector only
 * talks to it through these operations and valueChanged, so it needs to know
 * nothing of the widget's inside.
 */
class AbstractPresetValueEditor : public QWidget
{
    Q_OBJECT

public:
    explicit AbstractPresetValueEditor(QWidget *parent = nullptr);

    //! Shows a preset value; emits nothing of its own.
    virtual void setValue(const QVariant &value) = 0;
    //! The allowed range in preset units; editors without one ignore it.
    virtual void setRange(double lo, double hi);
    virtual double numericValue() const = 0;

Q_SIGNALS:
    //! The user changed the value; carries it in preset units.
    void valueChanged(QVariant value);
};

} // namespace Tebik
