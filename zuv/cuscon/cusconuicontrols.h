#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QVariant>

class QLabel;
class QPushButton;
class QSlider;
class QWidget;

namespace Tebik {
class CautiousDoubleSpinBox;
class Delay192Editor;
class DeviceConfigRepo;
class DPreset;
class EqGui;
class EqTableModel;
class FixedRelativeColumnSizeTableView;
} // namespace Tebik

namespace CusConUI {

//! A control's widgets with the number of grid columns each spans.
using ControlWidgets = QList<QPair<QWidget *, int>>;

/*!
 * One control of a custom controller as the content shows it: it reports
 * the user's edits and shows values given to it without reporting them.
 */
class AbstractControl : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    //! Marks the control as short of DSP resources on a device.
    virtual void setOverflow(bool overflow);
    virtual void setValue(const QVariant &value);
    virtual ControlWidgets widgets() = 0;
    virtual void setEditable(bool editable);

Q_SIGNALS:
    void valueEdited(QVariant value);
};

//! Sets the control position as the dynamic property "ctlPos" on every widget of the control.
void setCtlPos(AbstractControl *control, int pos);

/*!
 * A gain as a slider in tenths of a dB and a spin box, each following the
 * other. The mute flag of the value travels through a button that is never
 * shown, so that an edit of the gain keeps it.
 */
class CtlGain : public AbstractControl
{
    Q_OBJECT

public:
    //! The widgets are made as children of parent, which also owns the control.
    explicit CtlGain(QWidget *parent);

    void setOverflow(bool overflow) override;
    void setValue(const QVariant &value) override;
    //! Hides the mute button again each time.
    ControlWidgets widgets() override;
    void setEditable(bool editable) override;

    QSlider *slider() const { return mSlider; }
    Tebik::CautiousDoubleSpinBox *spinBox() const { return mSpinBox; }
    QPushButton *muteButton() const { return mMuteButton; }

private:
    void emitValue();

    QSlider *mSlider;
    Tebik::CautiousDoubleSpinBox *mSpinBox;
    //! In no layout: never shown.
    QPushButton *mMuteButton;
    bool mUpdating = false;
};

//! A delay in samples at 192 kHz, shown in a unit the user picks.
class CtlDelay : public AbstractControl
{
    Q_OBJECT

public:
    explicit CtlDelay(QWidget *parent);

    void setOverflow(bool overflow) override;
    void setValue(const QVariant &value) override;
    ControlWidgets widgets() override;
    void setEditable(bool editable) override;

    Tebik::Delay192Editor *editor() const { return mEditor; }

private:
    Tebik::Delay192Editor *mEditor;
};

/*!
 * A mute that also shows when only part of the controlled outputs are
 * muted. It stays disabled until a known state arrives.
 */
class CtlMute : public AbstractControl
{
    Q_OBJECT

public:
    explicit CtlMute(QWidget *parent);

    void setValue(const QVariant &value) override;
    ControlWidgets widgets() override;
    void setEditable(bool editable) override;

    QPushButton *button() const { return mButton; }

private:
    void updateEnabled();

    QPushButton *mButton;
    bool mKnown = false;
    bool mEditable = true;
};

/*!
 * A parametric EQ edited in a plot and a table over a private preset that
 * holds the bands on its input 0.
 */
class CtlEq : public AbstractControl
{
    Q_OBJECT

public:
    //! The repository must outlive the control; the copy-and-paste actions go to the widget parent.
    CtlEq(const Tebik::DeviceConfigRepo *repository, int bandCount, QWidget *parent);

    //! A value without bands changes nothing.
    void setValue(const QVariant &value) override;
    ControlWidgets widgets() override;
    void setEditable(bool editable) override;

    Tebik::DPreset *preset() const { return mPreset; }
    Tebik::EqGui *plot() const { return mPlot; }
    Tebik::FixedRelativeColumnSizeTableView *table() const { return mTable; }
    Tebik::EqTableModel *model() const { return mModel; }

private:
    const Tebik::DeviceConfigRepo *mRepository;
    Tebik::DPreset *mPreset;
    Tebik::EqGui *mPlot;
    Tebik::FixedRelativeColumnSizeTableView *mTable;
    Tebik::EqTableModel *mModel;
};

//! Stands in for a control kind this version does not know.
class CtlPlaceholder : public AbstractControl
{
    Q_OBJECT

public:
    explicit CtlPlaceholder(QWidget *parent);

    ControlWidgets widgets() override;

    QLabel *label() const { return mLabel; }

private:
    QLabel *mLabel;
};

} // namespace CusConUI
