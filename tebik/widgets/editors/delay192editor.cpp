/*
 * Edits a delay whose one true value is mValue, a whole number of internal units; the boxes and
 * the total label show conversions of it. An edit in the value box runs through onValueBoxChanged,
 * which converts back, stores and emits valueChanged. A new unit or temperature goes the other
 * way: the box is set up again and refilled from mValue with its signals blocked, so a rounded
 * display does not overwrite the stored delay.
 */
#include "tebik/widgets/editors/delay192editor.h"

#include "tebik/dsp/delaytime.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace Tebik {

namespace {

// Internal units per second, 192 to the millisecond: 960 units are 5 ms.
constexpr double InternalRate = 192000.0;

// The default covers Ms. The two sample units have no counterpart here, and callers deal with them
// before asking.
DelayUnit timeUnit(D192UnitSelectorModel::Unit unit)
{
    switch (unit) {
    case D192UnitSelectorModel::Mm: return DelayUnit::Millimetres;
    case D192UnitSelectorModel::M: return DelayUnit::Metres;
    case D192UnitSelectorModel::Ft: return DelayUnit::Feet;
    default: return DelayUnit::Milliseconds;
    }
}

/*!
 * The total asks for the room of the longest total it can show, the device's
 * limit in the longest unit, so that the row around it keeps its width as the
 * total and its unit change: a window at its least width would widen with it.
 */
class TotalLabel : public QLabel
{
public:
    using QLabel::QLabel;

    void reserve(const QStringList &texts)
    {
        // The same texts again need no new layout pass; changed ones do, since the size hints
        // depend on them.
        if (texts == mReserved)
            return;
        mReserved = texts;
        updateGeometry();
    }

    QSize sizeHint() const override { return reserved(QLabel::sizeHint()); }
    QSize minimumSizeHint() const override { return reserved(QLabel::minimumSizeHint()); }

private:
    int textWidth(const QString &t) const
    {
        // Measured as the label measures its own text, so that the longest text asks for no more than its room.
        return fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), int(alignment()) | Qt::TextExpandTabs, t).width();
    }

    QSize reserved(QSize hint) const
    {
        // What the hint holds beyond the text, such as margins, is added to each reserved text
        // too: a hint of 60 for a text 50 wide leaves 10, so a reserved text 80 wide asks for 90.
        const int frame = hint.width() - textWidth(text());
        for (const QString &t : mReserved)
            hint.setWidth(std::max(hint.width(), textWidth(t) + frame));
        return hint;
    }

    QStringList mReserved;
};

QDoubleSpinBox *makeValueBox(QWidget *parent)
{
    auto *box = new CautiousDoubleSpinBox(parent);
    // A delay read off a measurement has more digits than the box shows: they round, not cut.
    box->setRoundsFinerDigits(true);
    return box;
}

} // namespace

Delay192Editor::Delay192Editor(QWidget *parent)
    : AbstractPresetValueEditor(parent)
    , mValueBox(makeValueBox(this))
    , mUnitBox(new CautiousComboBox(this))
    , mTotalLabel(new TotalLabel(this))
    , mUnitModel(new D192UnitSelectorModel(D192UnitSelectorModel::allUnits()))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mValueBox);
    layout->addWidget(mUnitBox);
    layout->addSpacing(3);
    layout->addWidget(mTotalLabel);
    mTotalLabel->hide();

    // Style sheets draw the value and unit boxes as one block.
    mValueBox->setProperty("blockPos", QStringLiteral("left"));
    mUnitBox->setProperty("blockPos", QStringLiteral("right"));
    mValueBox->setAlignment(Qt::AlignRight);
    // A typed number is reported once it is finished with Return or by leaving the box, not after
    // each digit.
    mValueBox->setKeyboardTracking(false);
    const QFontMetricsF metrics(QApplication::font(mValueBox));
    mValueBox->setFixedWidth(int(std::lround(metrics.horizontalAdvance(QStringLiteral("999999,9")) + 30)));

    // Model and index are set before the signals are connected, so filling the box does not reach
    // onUnitIndexChanged. Row 0 is Ms, which matches the initial mUnit.
    mUnitBox->setModel(mUnitModel);
    mUnitBox->setCurrentIndex(0);
    connect(mValueBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &Delay192Editor::onValueBoxChanged);
    connect(mUnitBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Delay192Editor::onUnitIndexChanged);
}

Delay192Editor::~Delay192Editor()
{
    // The model was created without a parent and a combo box does not take ownership of it, so it
    // is freed here.
    delete mUnitModel;
}

void Delay192Editor::setValue(const QVariant &value)
{
    // A value set from outside is not an edit: letting the box report it back
    // would write the value, rounded to the shown precision, into the preset.
    mValue = value.toUInt();
    const QSignalBlocker blocker(mValueBox);
    mValueBox->setValue(shownValue(mValue));
}

void Delay192Editor::setRange(double lo, double hi)
{
    // The bounds are stored first because both updates below read them.
    mLo = lo;
    mHi = hi;
    updateBox();
    updateTotalLabel();
}

double Delay192Editor::numericValue() const
{
    // Comes from the stored delay, not from the box, which may show it rounded.
    return mValue;
}

void Delay192Editor::setAvailableUnits(const QList<Unit> &units)
{
    D192UnitSelectorModel *old = mUnitModel;
    mUnitModel = new D192UnitSelectorModel(units);
    mUnitBox->setModel(mUnitModel);
    // The old model may go only after the box has been given the new one.
    delete old;
    // Called directly so that mUnit follows the new list whether or not the box reported an index
    // change; if it already did, the call returns early.
    onUnitIndexChanged();
    // Needed even when the unit stays the same, as the reserved width depends on which units can
    // be chosen.
    updateTotalLabel();
}

void Delay192Editor::setTemperature(double temperature)
{
    mTemperature = temperature;
    // Distances depend on the speed of sound; the stored value stays as it is.
    const QSignalBlocker blocker(mValueBox);
    updateBox();
    mValueBox->setValue(shownValue(mValue));
    updateTotalLabel();
}

void Delay192Editor::setTotalDelay(std::optional<quint32> total, std::optional<quint32> exceedingTotal)
{
    mTotal = total;
    mExceedingTotal = exceedingTotal;
    updateTotalLabel();
}

void Delay192Editor::setOverflow(bool overflow)
{
    setStyleFlag(mValueBox, "isOverflow", overflow);
}

// Turns the shown number into whole internal units, rounding to the nearest: 2.5 ms become 480,
// and 100 samples at 48 kHz become 400.
void Delay192Editor::onValueBoxChanged(double shown)
{
    switch (mUnit) {
    case D192UnitSelectorModel::SamplesCurrent:
        mValue = quint32(std::lround(shown * InternalRate / mSampleRate));
        break;
    case D192UnitSelectorModel::Samples192:
        // The box has no decimals in this unit, so there is nothing to round.
        mValue = quint32(shown);
        break;
    default:
        mValue = quint32(std::lround(DelayTime(shown, timeUnit(mUnit), mTemperature, mSampleRate).seconds * InternalRate));
        break;
    }
    Q_EMIT valueChanged(QVariant(mValue));
}

void Delay192Editor::onUnitIndexChanged()
{
    const QVariant data = mUnitBox->currentData(Qt::UserRole);
    // Without a current row, as with an empty list, the last unit stays in force.
    if (!data.isValid())
        return;
    const Unit unit = data.value<Unit>();
    if (unit == mUnit)
        return;
    // Changing range, decimals or value can make the box emit, and the slot would then take the
    // old number as one in the new unit.
    const QSignalBlocker blocker(mValueBox);
    mUnit = unit;
    // The range must fit the new unit before the value goes in. With a limit of 100 ms, a delay of
    // 50 ms is 2400 samples at 48 kHz, which the old maximum of 100 would cut.
    updateBox();
    mValueBox->setValue(shownValue(mValue));
    updateTotalLabel();
}

// Decimals are set before the range, because QDoubleSpinBox rounds its bounds to the decimals in
// force. The sample units set their own range and return; the others share the conversion at the
// end.
void Delay192Editor::updateBox()
{
    switch (mUnit) {
    case D192UnitSelectorModel::Ms:
    case D192UnitSelectorModel::Ft:
        mValueBox->setDecimals(2);
        mValueBox->setSingleStep(0.01);
        break;
    case D192UnitSelectorModel::Mm:
        mValueBox->setDecimals(0);
        mValueBox->setSingleStep(10);
        break;
    case D192UnitSelectorModel::M:
        mValueBox->setDecimals(3);
        mValueBox->setSingleStep(0.01);
        break;
    case D192UnitSelectorModel::SamplesCurrent:
        mValueBox->setDecimals(0);
        mValueBox->setSingleStep(1);
        // Sample bounds stay unrounded, unlike shown values.
        mValueBox->setRange(mSampleRate * mLo / InternalRate, mHi * mSampleRate / InternalRate);
        return;
    case D192UnitSelectorModel::Samples192:
        mValueBox->setDecimals(0);
        mValueBox->setSingleStep(1);
        mValueBox->setRange(mLo, mHi);
        return;
    }
    const DelayUnit unit = timeUnit(mUnit);
    mValueBox->setRange(DelayTime(mLo / InternalRate, DelayUnit::Seconds, mTemperature, mSampleRate).in(unit),
                        DelayTime(mHi / InternalRate, DelayUnit::Seconds, mTemperature, mSampleRate).in(unit));
}

QString Delay192Editor::totalText(double internal, Unit unit) const
{
    return tr("Σ %1 %2").arg(QString::number(shownValue(internal, unit), 'f', decimals(unit)),
                             D192UnitSelectorModel::unitText(unit));
}

void Delay192Editor::updateTotalLabel()
{
    mTotalLabel->setVisible(mTotal.has_value());
    const int places = decimals();
    const QString unitText = mUnitBox->currentText();
    if (mTotal)
        mTotalLabel->setText(totalText(*mTotal, mUnit));
    QStringList longest;
    // Covers the upper bound in each selectable unit, not just the current one, so that switching
    // units does not change the reserved width.
    for (int row = 0; row < mUnitModel->rowCount(); ++row)
        longest << totalText(mHi, mUnitModel->index(row).data(Qt::UserRole).value<Unit>());
    static_cast<TotalLabel *>(mTotalLabel)->reserve(longest);
    setStyleFlag(mTotalLabel, "isOverflow", mExceedingTotal.has_value());
    if (mExceedingTotal) {
        // Both numbers are in the current unit: first the unclamped sum, then the clamped total,
        // which stands for the device limit.
        mTotalLabel->setToolTip(tr("Total delay (%1 %3) exceeds device limit (%2 %3).")
                                    .arg(QString::number(shownValue(*mExceedingTotal), 'f', places),
                                         QString::number(shownValue(mTotal.value_or(0)), 'f', places), unitText));
    } else {
        // A sum sign and a number beside the delay do not say what they add up.
        mTotalLabel->setToolTip(tr("The delay the device applies: this channel's own delay and the delays the custom "
                                   "controllers set on it, together."));
    }
}

// Samples are cut to whole ones: 7 internal units are 1.75 samples at 48 kHz and show as 1. Other
// units come back unrounded, and the box or totalText limits their digits.
double Delay192Editor::shownValue(double internal, Unit unit) const
{
    switch (unit) {
    case D192UnitSelectorModel::SamplesCurrent: return std::floor(internal * mSampleRate / InternalRate);
    case D192UnitSelectorModel::Samples192: return internal;
    default: return DelayTime(internal / InternalRate, DelayUnit::Seconds, mTemperature, mSampleRate).in(timeUnit(unit));
    }
}

// Must agree with the decimals updateBox sets, or the total and the value beside it would show
// different precision.
int Delay192Editor::decimals(Unit unit)
{
    switch (unit) {
    case D192UnitSelectorModel::Ms:
    case D192UnitSelectorModel::Ft: return 2;
    case D192UnitSelectorModel::M: return 3;
    default: return 0;
    }
}

} // namespace Tebik
