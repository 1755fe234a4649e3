#include "tebik/widgets/editors/delayeditor.h"

#include "tebik/dsp/delaytime.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"
#include "tebik/widgets/inputs/keystroketext.h"
#include "tebik/widgets/guihelpers.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolTip>

#include <cmath>

namespace Tebik {

namespace {

/*!
 * Read-only, a derived unit is a readout: no step buttons, no focus (a click
 * or Tab went into it and typing there was lost), and the window's ground
 * instead of a field's.
 */
void setDerivedReadOnly(CautiousDoubleSpinBox *box, bool readOnly)
{
    box->setReadOnly(readOnly);
    box->setButtonSymbols(readOnly ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
    const Qt::FocusPolicy focus = readOnly ? Qt::NoFocus : Qt::StrongFocus;
    box->setFocusPolicy(focus);
    if (QLineEdit *edit = box->findChild<QLineEdit *>())
        edit->setFocusPolicy(focus);
    if (!readOnly) {
        box->setPalette(QPalette());
        return;
    }
    QPalette readout = box->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        readout.setColor(group, QPalette::Base, readout.color(group, QPalette::Window));
    box->setPalette(readout);
}

CautiousDoubleSpinBox *derivedBox(QWidget *parent, const char *name, const QString &suffix, int decimals)
{
    auto *box = new CautiousDoubleSpinBox(parent);
    // A delay read off a measurement has more digits than the box shows, as in the delay editor's value box.
    box->setRoundsFinerDigits(true);
    box->setObjectName(QString::fromLatin1(name));
    box->setSuffix(suffix);
    box->setDecimals(decimals);
    box->setKeyboardTracking(false);
    // As wide as the widest value of its range needs: squeezed by a crowded row it cut its text ("1602 mm").
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setDerivedReadOnly(box, true);
    return box;
}

/*!
 * The delay in whole samples. A time typed into it as into a time field
 * ("2.2695 ms", "0.5") stays in the field as not acceptable, so that Return
 * or leaving puts the delay back as it was, where the toolkit's refusal of
 * each mark and letter alone let the digits run together into a delay some
 * hundred times the one meant.
 */
class WholeSamplesBox : public CautiousSpinBox
{
public:
    using CautiousSpinBox::CautiousSpinBox;

    //! Whether \a text holds a number as a time field takes it, with a decimal mark or a unit.
    bool holdsATime(const QString &text) const
    {
        static const QRegularExpression time(QStringLiteral("^-?\\d*([.,]\\d*)?\\s*\\p{L}*$"));
        static const QRegularExpression markOrUnit(QStringLiteral("[.,\\p{L}]"));
        const QString number = numberTyped(text, prefix(), suffix());
        return time.match(number).hasMatch() && number.contains(markOrUnit);
    }

    QValidator::State validate(QString &text, int &pos) const override
    {
        const QValidator::State state = CautiousSpinBox::validate(text, pos);
        return state == QValidator::Invalid && holdsATime(text) ? QValidator::Intermediate : state;
    }
};

DelayUnit unitOf(const QString &name)
{
    if (name == QLatin1String("delayMsBox"))
        return DelayUnit::Milliseconds;
    if (name == QLatin1String("delayMmBox"))
        return DelayUnit::Millimetres;
    if (name == QLatin1String("delayMBox"))
        return DelayUnit::Metres;
    return DelayUnit::Feet;
}

} // namespace

DelayEditor::DelayEditor(QWidget *parent)
    : AbstractPresetValueEditor(parent)
{
    setObjectName(QStringLiteral("Tebik__DelayEditor"));
    setWindowTitle(QStringLiteral("Form"));
    resize(311, 28);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout_2"));
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *samples = new WholeSamplesBox(this);
    mSamples = samples;
    mSamples->setObjectName(QStringLiteral("delaySamplesBox"));
    mSamples->setSuffix(tr(" smp"));
    mSamples->setSingleStep(2);
    // Its size hint holds the widest count of its range: a least width of its own replaced it, and a crowded row
    // cut the count ("224 smp").
    mSamples->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    mSamples->setKeyboardTracking(false);
    // A time typed here says at once why it will not be taken: the field holds it until Return or leaving puts
    // the delay back as it was.
    const QString wholeSamples = tr("The delay here is typed in whole samples: digits only.");
    QLineEdit *samplesField = mSamples->findChild<QLineEdit *>();
    repolishOnValidation(samplesField, [samples, wholeSamples](const QString &text) {
        return samples->holdsATime(text) ? wholeSamples : QString();
    });
    connect(samplesField, &QLineEdit::textEdited, this, [samples, samplesField, wholeSamples](const QString &text) {
        if (samples->holdsATime(text))
            showRefusalTip(samplesField, wholeSamples);
    });

    mMs = derivedBox(this, "delayMsBox", tr(" ms"), 2);
    mMs->setSingleStep(0.1);
    mMm = derivedBox(this, "delayMmBox", tr(" mm"), 0);
    mMm->setMaximum(1000);
    mM = derivedBox(this, "delayMBox", tr(" m"), 2);
    mM->setSingleStep(0.1);
    mM->setMaximum(1000);
    mFt = derivedBox(this, "delayFtBox", tr(" ft"), 2);

    for (QWidget *box : {static_cast<QWidget *>(mSamples), static_cast<QWidget *>(mMs),
                         static_cast<QWidget *>(mMm), static_cast<QWidget *>(mM), static_cast<QWidget *>(mFt)})
        layout->addWidget(box);
    mM->hide();

    connect(mSamples, QOverload<int>::of(&QSpinBox::valueChanged), this, &DelayEditor::onSamplesChanged);
    for (CautiousDoubleSpinBox *box : {mMs, mMm, mM, mFt}) {
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [this, box](double value) { onDerivedChanged(box, value); });
        box->installEventFilter(this);
    }
}

bool DelayEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Asked here rather than set on the boxes: a tool tip of their own would hide the one the editor is given
    // while greyed.
    auto *box = qobject_cast<CautiousDoubleSpinBox *>(watched);
    if (event->type() == QEvent::ToolTip && box && box->isReadOnly() && box->isEnabled() && toolTip().isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                           tr("Follows the delay in samples: type the delay there."), box);
        return true;
    }
    return AbstractPresetValueEditor::eventFilter(watched, event);
}

void DelayEditor::setValue(const QVariant &value)
{
    // Shown as held, odd or not: made even here, a typed odd count read back one sample short of what the
    // preset keeps (109 shown as 108 once a project was opened again). The preset's checks judge the count.
    mSamples->setValue(value.toInt());
}

void DelayEditor::setRange(double lo, double hi)
{
    // The round trip through the rate is kept: it drops what a rate cannot
    // express in whole samples exactly as the device does.
    mSamples->setRange(int(mSampleRate * (lo / mSampleRate)), int(mSampleRate * (hi / mSampleRate)) + 1);
    const DelayTime low(lo, DelayUnit::Samples, mTemperature, mSampleRate);
    const DelayTime high(hi, DelayUnit::Samples, mTemperature, mSampleRate);
    for (CautiousDoubleSpinBox *box : {mMs, mMm, mM, mFt}) {
        const DelayUnit unit = unitOf(box->objectName());
        box->setRange(low.in(unit), high.in(unit));
    }
}

double DelayEditor::numericValue() const
{
    return mSamples->value();
}

void DelayEditor::setSampleRate(double rate)
{
    mSampleRate = rate;
    updateDerived(mSamples->value());
}

void DelayEditor::setTemperature(double temperature)
{
    mTemperature = temperature;
    updateDerived(mSamples->value());
}

void DelayEditor::setReadOnly(bool readOnly)
{
    for (CautiousDoubleSpinBox *box : {mMs, mMm, mM, mFt})
        setDerivedReadOnly(box, readOnly);
}

void DelayEditor::setSingleSampleSteps(bool single)
{
    mSingleSampleSteps = single;
    mSamples->setSingleStep(single ? 1 : 2);
}

void DelayEditor::setReducedDecimals(bool reduced)
{
    mMs->setDecimals(reduced ? 1 : 2);
    mFt->setDecimals(reduced ? 1 : 2);
}

void DelayEditor::configureSubEditors(bool ms, bool mm, bool ft, bool m)
{
    mMs->setVisible(ms);
    mMm->setVisible(mm);
    mFt->setVisible(ft);
    mM->setVisible(m);
}

void DelayEditor::onSamplesChanged(int samples)
{
    updateDerived(samples);
    Q_EMIT valueChanged(QVariant(samples));
}

void DelayEditor::onDerivedChanged(CautiousDoubleSpinBox *box, double value)
{
    if (mUpdating)
        return;
    const DelayTime time(value, unitOf(box->objectName()), mTemperature, mSampleRate);
    mSamples->setValue(madeEven(int(time.in(DelayUnit::Samples))));
}

void DelayEditor::updateDerived(int samples)
{
    const bool wasUpdating = mUpdating;
    mUpdating = true;
    const DelayTime time(samples, DelayUnit::Samples, mTemperature, mSampleRate);
    for (CautiousDoubleSpinBox *box : {mMs, mMm, mM, mFt})
        box->setValue(time.in(unitOf(box->objectName())));
    mUpdating = wasUpdating;
}

int DelayEditor::madeEven(int samples) const
{
    // % keeps the sign of the count, so odd counts move toward zero.
    return mSingleSampleSteps ? samples : samples - samples % 2;
}

} // namespace Tebik
