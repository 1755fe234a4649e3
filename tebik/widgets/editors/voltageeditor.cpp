/*
 * Pairs an editable volts box with two read-only boxes that show the same voltage as dBu and dBV.
 * Data runs one way: setValue() or the user changes the volts box, its valueChanged signal reaches
 * onVoltsChanged(), and that refreshes both levels before passing the volts on. The levels are
 * logarithms, so the bounds given to setRange() have to be above zero.
 */
#include "tebik/widgets/editors/voltageeditor.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>

#include <cmath>

namespace Tebik {

namespace {

// The reference voltage of 0 dBu: 1 mW into 600 ohms.
constexpr double DbuReferenceVolts = 0.77459667;

QDoubleSpinBox *levelBox(QWidget *parent, const char *name, const QString &suffix)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // As wide as its widest level with the unit: the volts box beside it takes what the row has left.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    box->setReadOnly(true);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setKeyboardTracking(false);
    box->setDecimals(1);
    // A spin box starts with a minimum of 0, which would clamp the negative levels of small
    // voltages: 0.1 V is -20 dBV.
    box->setMinimum(-100);
    box->setSuffix(suffix);
    return box;
}

} // namespace

VoltageEditor::VoltageEditor(QWidget *parent)
    : AbstractPresetValueEditor(parent)
{
    setObjectName(QStringLiteral("Tebik__VoltageEditor"));
    setWindowTitle(QStringLiteral("Form"));
    resize(311, 28);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout_2"));
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);

    mVolts = new QDoubleSpinBox(this);
    mVolts->setObjectName(QStringLiteral("voltsBox"));
    mVolts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mVolts->setKeyboardTracking(false);
    mVolts->setRange(0.1, 999.99);
    mVolts->setSingleStep(0.1);
    mVolts->setValue(1);
    mVolts->setSuffix(tr(" V"));

    mDbu = levelBox(this, "dbuBox", tr(" dBu"));
    mDbv = levelBox(this, "dbvBox", tr(" dBV"));
    mDbv->setMaximum(100);

    layout->addWidget(mVolts);
    layout->addWidget(mDbu);
    layout->addWidget(mDbv);

    // Connected after the start value is set, so building the editor emits no valueChanged; the
    // next two lines therefore fill the levels by hand, 0 dBV and 2.2 dBu for 1 V.
    connect(mVolts, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &VoltageEditor::onVoltsChanged);
    mDbv->setValue(toDbv(mVolts->value()));
    mDbu->setValue(toDbu(mVolts->value()));
}

VoltageEditor::~VoltageEditor() = default;

double VoltageEditor::toDbv(double volts)
{
    return 20.0 * std::log10(volts);
}

double VoltageEditor::toDbu(double volts)
{
    return 20.0 * std::log10(volts / DbuReferenceVolts);
}

void VoltageEditor::setValue(const QVariant &value)
{
    mVolts->setValue(value.toDouble());
}

void VoltageEditor::setRange(double lo, double hi)
{
    // A current value outside the new bounds is pulled in by the volts box, which runs
    // onVoltsChanged() and so emits valueChanged.
    mVolts->setMinimum(lo);
    mVolts->setMaximum(hi);
    mDbv->setMinimum(toDbv(lo));
    mDbv->setMaximum(toDbv(hi));
    mDbu->setMinimum(toDbu(lo));
    mDbu->setMaximum(toDbu(hi));
}

double VoltageEditor::numericValue() const
{
    return mVolts->value();
}

void VoltageEditor::setReadOnly(bool readOnly)
{
    mVolts->setReadOnly(readOnly);
    mVolts->setButtonSymbols(readOnly ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
}

void VoltageEditor::onVoltsChanged(double volts)
{
    // Both levels are set before the signal goes out, so a listener that reads the boxes finds
    // them matching the volts.
    mDbv->setValue(toDbv(volts));
    mDbu->setValue(toDbu(volts));
    Q_EMIT valueChanged(QVariant(volts));
}

} // namespace Tebik
