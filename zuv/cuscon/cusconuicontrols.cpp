/*
 * Implements the controls for gain, delay, mute and EQ, and a placeholder label for a control that
 * is not supported. Values travel as variants: setValue() shows one from outside, and valueEdited
 * reports one that the user entered. A shown value must not return as an edit, so gain uses a
 * flag, and delay and mute block signals while they update. The widgets are created on the parent
 * passed in rather than on the control, which keeps pointers to them and hands them out through
 * widgets().
 */
#include "zuv/cuscon/cusconuicontrols.h"

#include "tebik/binpreset/cuscon/cusconeqvalue.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/editors/delay192editor.h"
#include "tebik/widgets/eq/eqcopypastemanager.h"
#include "tebik/widgets/eq/eqgui.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/tables/fixedrelativecolumnsizetableview.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/eq/styledeqtabledelegate.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <cmath>

namespace CusConUI {

namespace {

//! Style flags that only colour a widget: set without re-polishing, the style sheet picks them up at the next polish.
void setQuietFlag(QWidget *widget, const char *name, bool on)
{
    widget->setProperty(name, on);
}

QPushButton *makeMuteButton(QWidget *parent)
{
    auto *button = new QPushButton(AbstractControl::tr("Mute"), parent);
    button->setCheckable(true);
    // Without style parameters the button has its text and no icon.
    if (const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
        button->setIcon(style->muteIcon());
    button->setProperty("ziz4_style", QStringLiteral("mute"));
    return button;
}

//! The slider position of a gain: tenths of a dB, cut toward zero.
int sliderPosition(double gain)
{
    // -3.46 dB gives -34.6, cut to -34. NaN and infinities go to 0, as converting them to int is
    // undefined.
    return std::isfinite(gain) ? int(std::trunc(gain * 10.0)) : 0;
}

} // namespace

// This and the next two methods do nothing by default, so a control overrides those that mean
// something for it.
void AbstractControl::setOverflow(bool overflow)
{
    Q_UNUSED(overflow)
}

void AbstractControl::setValue(const QVariant &value)
{
    Q_UNUSED(value)
}

void AbstractControl::setEditable(bool editable)
{
    Q_UNUSED(editable)
}

void setCtlPos(AbstractControl *control, int pos)
{
    // The positions are set on the widgets that widgets() lists; for a gain control that call also
    // hides its mute button.
    for (const QPair<QWidget *, int> &entry : control->widgets())
        entry.first->setProperty("ctlPos", pos);
}

// Gain.

CtlGain::CtlGain(QWidget *parent)
    : AbstractControl(parent)
    , mSlider(new QSlider(Qt::Horizontal, parent))
    , mSpinBox(new Tebik::CautiousDoubleSpinBox(parent))
    , mMuteButton(makeMuteButton(parent))
{
    // The slider counts tenths of a dB: -800 to 200 is -80.0 to 20.0 dB, a single step is 1 dB and
    // a page 5 dB.
    mSlider->setRange(-800, 200);
    mSlider->setSingleStep(10);
    mSlider->setPageStep(50);
    mSpinBox->setSuffix(tr(" dB"));
    mSpinBox->setRange(-80.0, 20.0);
    mSpinBox->setDecimals(1);
    // A typed number is reported when it is complete, not digit by digit: on the way to -12 no
    // gain of -1 is sent.
    mSpinBox->setKeyboardTracking(false);
    mMuteButton->hide();

    // Slider and spin box set each other, and mUpdating stops the echo, so one user action sends
    // one value. Position -123 sets the spin box to -12.3 before emitValue() reads it from there.
    connect(mSlider, &QSlider::valueChanged, this, [this](int position) {
        if (mUpdating)
            return;
        mUpdating = true;
        mSpinBox->setValue(position / 10.0);
        emitValue();
        mUpdating = false;
    });
    connect(mSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double gain) {
        if (mUpdating)
            return;
        mUpdating = true;
        // The slider is cut to tenths and limited to its range, but the value sent comes from the
        // spin box.
        mSlider->setValue(sliderPosition(gain));
        emitValue();
        mUpdating = false;
    });
    connect(mMuteButton, &QPushButton::toggled, this, [this] {
        if (!mUpdating)
            emitValue();
    });
}

void CtlGain::emitValue()
{
    Tebik::CusConGainValue value;
    // Mute and gain are sent together as one value, so a change of either repeats the current
    // state of the other.
    value.isMute = mMuteButton->isChecked();
    value.gain = mSpinBox->value();
    Q_EMIT valueEdited(QVariant::fromValue(value));
}

void CtlGain::setOverflow(bool overflow)
{
    setQuietFlag(mSpinBox, "isOverflow", overflow);
    setQuietFlag(mSlider, "isOverflow", overflow);
}

void CtlGain::setValue(const QVariant &value)
{
    const auto gain = value.value<Tebik::CusConGainValue>();
    // Each of the three setters below may emit a signal; the flag keeps all of them from reaching
    // emitValue().
    mUpdating = true;
    mMuteButton->setChecked(gain.isMute);
    mSpinBox->setValue(gain.gain);
    // A gain beyond the slider's range leaves it at its end: 30 dB gives position 300, shown as
    // 200.
    mSlider->setValue(sliderPosition(gain.gain));
    mUpdating = false;
}

ControlWidgets CtlGain::widgets()
{
    // The button is not handed out for placing, so it must not appear on the parent. It still
    // holds the mute last set by setValue(), which goes out with the next edited gain.
    mMuteButton->hide();
    return {{mSlider, 4}, {mSpinBox, 1}};
}

void CtlGain::setEditable(bool editable)
{
    mSlider->setEnabled(editable);
    mSpinBox->setEnabled(editable);
    mMuteButton->setEnabled(editable);
}

// Delay.

CtlDelay::CtlDelay(QWidget *parent)
    : AbstractControl(parent)
    , mEditor(new Tebik::Delay192Editor(parent))
{
    using Unit = Tebik::D192UnitSelectorModel;
    mEditor->setAvailableUnits({Unit::Ms, Unit::Mm, Unit::M, Unit::Ft, Unit::Samples192});
    mEditor->setRange(0.0, 9999999.0);
    // The editor's signal is passed on unchanged, so the value it reports is the one this control
    // sends.
    connect(mEditor, &Tebik::AbstractPresetValueEditor::valueChanged, this, &AbstractControl::valueEdited);
}

void CtlDelay::setOverflow(bool overflow)
{
    mEditor->setOverflow(overflow);
}

void CtlDelay::setValue(const QVariant &value)
{
    // The editor reports a value set from outside as an edit: a shown value must not go back.
    const QSignalBlocker blocker(mEditor);
    mEditor->setValue(value);
}

ControlWidgets CtlDelay::widgets()
{
    return {{mEditor, 4}};
}

void CtlDelay::setEditable(bool editable)
{
    mEditor->setEnabled(editable);
}

// Mute.

CtlMute::CtlMute(QWidget *parent)
    : AbstractControl(parent)
    , mButton(makeMuteButton(parent))
{
    // Stays disabled until setValue() brings a known state and the control is editable.
    mButton->setEnabled(false);
    connect(mButton, &QPushButton::toggled, this, [this](bool checked) {
        // Once the user has toggled the button the state is plainly muted or not, so the mark for
        // a partial mute goes.
        setQuietFlag(mButton, "extMute", false);
        const auto value = checked ? Tebik::CusConMuteValue::Muted : Tebik::CusConMuteValue::NotMuted;
        Q_EMIT valueEdited(QVariant::fromValue(value));
    });
}

void CtlMute::setValue(const QVariant &value)
{
    const auto state = value.value<Tebik::CusConMuteValue>();
    // With signals blocked the toggled handler does not run, so no edit is sent and each case
    // below sets extMute itself.
    const QSignalBlocker blocker(mButton);
    switch (state) {
    case Tebik::CusConMuteValue::NotMuted:
    case Tebik::CusConMuteValue::Muted:
        mKnown = true;
        mButton->setChecked(state == Tebik::CusConMuteValue::Muted);
        setQuietFlag(mButton, "extMute", false);
        break;
    // A partial mute shows as unchecked with extMute set, so the next click checks the button and
    // sends Muted.
    case Tebik::CusConMuteValue::PartiallyMuted:
        mKnown = true;
        mButton->setChecked(false);
        setQuietFlag(mButton, "extMute", true);
        break;
    // For any other state there is nothing sensible to toggle, so mKnown goes false and the button
    // is disabled.
    default:
        mKnown = false;
        mButton->setChecked(false);
        setQuietFlag(mButton, "extMute", false);
        break;
    }
    updateEnabled();
}

ControlWidgets CtlMute::widgets()
{
    return {{mButton, 5}};
}

void CtlMute::setEditable(bool editable)
{
    mEditable = editable;
    updateEnabled();
}

void CtlMute::updateEnabled()
{
    // Both conditions are kept apart because setValue() and setEditable() may come in either
    // order, and neither may enable the button alone.
    mButton->setEnabled(mEditable && mKnown);
}

// EQ.

CtlEq::CtlEq(const Tebik::DeviceConfigRepo *repository, int bandCount, QWidget *parent)
    : AbstractControl(parent)
    , mRepository(repository)
    , mPreset(repository->createPreset(6502, this))
    , mPlot(new Tebik::EqGui(parent))
    , mTable(new Tebik::FixedRelativeColumnSizeTableView(parent))
    , mModel(new Tebik::EqTableModel(this))
{
    // The control edits a preset of its own, using the EQ of input 0 as working space; values are
    // copied into it and read out of it as a whole. The bands must exist before the model is given
    // this address.
    const Tebik::TIAddr input = Tebik::deviceInputAddr(0);
    mPreset->setChildCount(input, QStringLiteral("eq"), bandCount);

    mPlot->setAxisScale(QwtPlot::yLeft, -20.0, 20.0);
    // The plot is as short as 150 px where the live window is crowded: 10 dB steps keep the labels apart.
    mPlot->setAxisMaxMajor(QwtPlot::yLeft, 4);
    mPlot->commitWhileDragging = true;
    mPlot->setMinimumHeight(150);
    mPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);

    mTable->setSelectionMode(QAbstractItemView::NoSelection);
    mTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
    mTable->setFocusPolicy(Qt::NoFocus);
    mTable->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    mTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    mTable->setProperty("hasHeader", true);
    mTable->horizontalHeader()->setSectionsClickable(false);
    mTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    mTable->horizontalHeader()->setMinimumSectionSize(20);
    mTable->verticalHeader()->hide();
    mTable->verticalHeader()->setDefaultSectionSize(25);
    auto *delegate = new Zuv::Sui::StyledEqTableDelegate(mTable);
    mTable->setItemDelegate(delegate);
    // The five shares add up to 1.
    mTable->setRelativeColumnWidths({0.1, 0.32, 0.24, 0.17, 0.17});
    // The window may be as narrow as the columns' headers and values need, not as their shares would make it.
    mTable->setShrinksToNeeds(true);

    mModel->setPreset(mPreset, input);
    // Table and plot work on the same model, so a band changed in one shows in the other without
    // further code.
    mTable->setModel(mModel);
    mPlot->setModel(mModel);

    // Hovering over an element in the table highlights its EQ in the plot; the next connection
    // passes hovering in the plot to the model.
    connect(delegate, &Zuv::Sui::StyledEqTableDelegate::elementHovered, mPlot, &Tebik::EqGui::setHighlightedEq);
    connect(mPlot, &Tebik::EqGui::eqHovered, mModel, &Tebik::EqTableModel::setHoveredEq);

    auto *copyPaste = new Zuv::Sui::EqCopyPasteManager(1, repository, mModel, 1, parent);
    copyPaste->installOn(mTable);
    copyPaste->installOn(mPlot);

    // An effective change sends the complete EQ read back from the preset, not just the band that
    // was edited.
    connect(mModel, &Tebik::EqTableModel::eqEffectivelyChanged, this,
            [this] { Q_EMIT valueEdited(QVariant::fromValue(Tebik::CusConEqValue::fromPreset(*mPreset))); });
}

void CtlEq::setValue(const QVariant &value)
{
    const auto eq = value.value<Tebik::CusConEqValue>();
    // A null value leaves the bands shown as they are.
    if (eq.isNull())
        return;
    // The temporary preset is owned here and must live until assign() has taken its values.
    const std::unique_ptr<Tebik::DPreset> bands = eq.toPreset(*mRepository);
    mPreset->assign(*bands, false);
}

ControlWidgets CtlEq::widgets()
{
    return {{mPlot, 1}, {mTable, 1}};
}

void CtlEq::setEditable(bool editable)
{
    // Plot and table edit the same bands, so they are enabled and disabled together.
    mPlot->setEnabled(editable);
    mTable->setEnabled(editable);
}

// Placeholder.

CtlPlaceholder::CtlPlaceholder(QWidget *parent)
    : AbstractControl(parent)
    , mLabel(new QLabel(tr("Control unsupported by this software version"), parent))
{
}

ControlWidgets CtlPlaceholder::widgets()
{
    // The label is handed out like any other control's widget, so the caller needs no special case
    // for an unsupported control.
    return {{mLabel, 4}};
}

} // namespace CusConUI
