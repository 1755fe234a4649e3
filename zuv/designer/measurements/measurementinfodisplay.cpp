/*
 * Shows the sampling data and timing of one measurement, lets the user edit its voltage and
 * microphone distance, and rates how well it suits the current preset. setMeasurement() loads the
 * values from the list model into members and boxes; updateDisplay() derives labels, tooltips and
 * status icon from those members. Edits are written to the model by id, and changes the model
 * reports come back into the boxes. mUpdating marks loading, so that values just read are not
 * written back as edits. An mId of 0 stands for the flat response, which has nothing to edit.
 */
#include "zuv/designer/measurements/measurementinfodisplay.h"

#include "zuv/designer/designerresources.h"

#include "tebil/db/models/measurementlistmodel.h"

#include "zuv/designer/numberbox.h"

#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"

#include <QDebug>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>

namespace {

const char blockIcon[] = ":/icons-mono/block32.png";
const char warningIcon[] = ":/icons-mono/warning32.png";
const char checkIcon[] = ":/icons-mono/check32.png";

//! How far the microphone distance may put the sound's arrival after the detected impulse start, ms.
constexpr double lateArrivalToleranceMs = 0.2;
//! How far before the detected impulse start, ms (the user texts speak of 2 ms).
constexpr double earlyArrivalToleranceMs = 1.0;

// Takes Hz and shows kHz with one decimal: 44100 becomes "44.1 kHz" and 48000 becomes "48.0 kHz".
QString rateText(double sampleRate)
{
    return QString::number(sampleRate / 1000, 'f', 1) + QStringLiteral(" kHz");
}

QLabel *valueLabel(const QString &name, const QString &text, bool minimumWidth, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The impulse start label goes without a minimum width, since it shares its grid column with
    // the sampling rate label, which already has one.
    if (minimumWidth)
        label->setMinimumWidth(50);
    return label;
}

} // namespace

MeasurementInfoDisplay::MeasurementInfoDisplay(Tebil::MeasurementListModel *list, Tebik::DPreset *preset,
                                               QWidget *parent)
    : QFrame(parent)
    , mStatusIcon(new QLabel(this))
    , mSamplingRateLabel(valueLabel(QStringLiteral("samplingRateLabel"), tr("- kHz"), true, this))
    , mSamplesLabel(valueLabel(QStringLiteral("samplesLabel"), tr("-"), true, this))
    , mImpulseStartLabel(valueLabel(QStringLiteral("impulseStartLabel"), tr("- ms"), false, this))
    , mOffsetLabel(valueLabel(QStringLiteral("offsetLabel"), tr("- ms"), true, this))
    , mVoltageBox(Zuv::Designer::newNumberBox(this))
    , mMeasDistBox(Zuv::Designer::newNumberBox(this))
    , mList(list)
    , mPreset(preset)
    , mSampling(48000, 8193)
{
    Zuv::Designer::initDesignerResources();
    setObjectName(QStringLiteral("MeasurementInfoDisplay"));
    resize(331, 66);
    setFrameShape(QFrame::StyledPanel);

    auto *layout = new QGridLayout(this);
    // The speakers tab has a fixed width that is narrower than six columns of
    // whole captions: the captions break between words instead of being cut.
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto caption = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        label->setWordWrap(true);
        return label;
    };
    mStatusIcon->setObjectName(QStringLiteral("statusIcon"));
    mStatusIcon->setAlignment(Qt::AlignCenter);
    setStatus(QString::fromLatin1(blockIcon), QString());
    // The icon spans all three rows, so it rates the measurement as a whole and not a single line.
    layout->addWidget(mStatusIcon, 0, 0, 3, 1);
    layout->addWidget(caption(tr("Sampling Rate:")), 0, 1);
    layout->addWidget(mSamplingRateLabel, 0, 2);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3, 2, 1);
    layout->addWidget(caption(tr("Samples:")), 0, 4);
    layout->addWidget(mSamplesLabel, 0, 5);
    layout->addWidget(caption(tr("Impulse Start:")), 1, 1);
    layout->addWidget(mImpulseStartLabel, 1, 2);
    layout->addWidget(caption(tr("Impulse Centre:")), 1, 4);
    layout->addWidget(mOffsetLabel, 1, 5);
    layout->addWidget(caption(tr("Voltage:")), 2, 1);
    layout->addWidget(mVoltageBox, 2, 2);
    layout->addWidget(caption(tr("Meas. Dist.:")), 2, 4);
    layout->addWidget(mMeasDistBox, 2, 5);

    mVoltageBox->setObjectName(QStringLiteral("voltageBox"));
    mVoltageBox->setMinimum(0.01);
    mVoltageBox->setMaximum(99.99);
    mVoltageBox->setSingleStep(0.1);
    mVoltageBox->setDecimals(2);
    mVoltageBox->setSuffix(QStringLiteral(" V"));
    mMeasDistBox->setObjectName(QStringLiteral("measDistBox"));
    mMeasDistBox->setMinimum(0);
    mMeasDistBox->setMaximum(100);
    mMeasDistBox->setSingleStep(0.1);
    mMeasDistBox->setDecimals(2);
    mMeasDistBox->setSuffix(QStringLiteral(" m"));

    // Only a user's edit is stored: loading is kept out by mUpdating, and the flat response, id 0,
    // has no record to write to.
    connect(mVoltageBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double volts) {
        if (!mUpdating && mId != 0)
            mList->setMeasurementVoltage(mId, volts);
    });
    connect(mList, &Tebil::MeasurementListModel::measurementVoltageChanged, this, [this](int rowId, double volts) {
        if (rowId == mId && !qFuzzyCompare(volts, mVoltageBox->value())) {
            // The new value comes from the model, so the signal is blocked to keep the box from
            // writing it straight back. The comparison before it also skips the echo of the box's
            // own edit.
            const QSignalBlocker blocker(mVoltageBox);
            mVoltageBox->setValue(volts);
        }
    });
    connect(mMeasDistBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double metres) {
        // Metres divided by metres per second give seconds, and the factor 1000 makes them
        // milliseconds, the unit of the impulse start. At about 343 m/s, 1 m becomes roughly 2.92
        // ms.
        mDistanceDelay = metres / Tebik::speedOfSound(20.0) * 1000;
        // Refreshing stands outside the guard, because a distance set while loading must renew the
        // tooltip and rating too. Just the write below is held back.
        updateDisplay();
        if (!mUpdating && mId != 0)
            mList->setMeasurementMicDistance(mId, metres);
    });
    connect(mList, &Tebil::MeasurementListModel::measurementMicDistanceChanged, this,
            [this](int rowId, double metres) {
                if (rowId == mId && !qFuzzyCompare(metres, mMeasDistBox->value())) {
                    const QSignalBlocker blocker(mMeasDistBox);
                    mMeasDistBox->setValue(metres);
                }
            });
    // The preset may be null; the rating then assumes a preset rate of 48000 Hz.
    if (mPreset) {
        connect(mPreset, &Tebik::DPreset::presetChanged, this, &MeasurementInfoDisplay::updateDisplay);
        // Of the preset's values only the sampling rate enters the rating, so other changes are
        // ignored. The test for an empty address must come first, as last() needs an element.
        connect(mPreset, &Tebik::DPreset::valueChanged, this, [this](const Tebik::TIAddr &addr) {
            if (!addr.isEmpty() && addr.last().tag == QLatin1String("samplerate"))
                updateDisplay();
        });
    }
}

MeasurementInfoDisplay::~MeasurementInfoDisplay() = default;

void MeasurementInfoDisplay::setMeasurement(int row)
{
    // A negative row, as when nothing is selected, leaves the measurement shown before in place.
    if (row < 0)
        return;
    mId = mList->index(row, 0).data().toInt();
    // Setting the boxes below emits valueChanged, and without this flag the handlers would store
    // the loaded values as if the user had typed them.
    mUpdating = true;
    if (mId != 0) {
        // Sampling data and impulse times are read before the distance box is set, because that
        // box's handler runs updateDisplay(), which would otherwise mix the new distance with the
        // former measurement's times.
        mSampling = mList->curve(mId).samplingData;
        mImpulseCentre = mList->offsetMs(mId);
        mImpulseStart = mList->delayMs(mId);
        mVoltageBox->setEnabled(true);
        // Removes the flat response's explanation. updateDisplay() renews the distance tooltip for
        // a real measurement but leaves this one alone.
        mVoltageBox->setToolTip(QString());
        mVoltageBox->setValue(mList->measurementVoltage(mId));
        mMeasDistBox->setEnabled(true);
        if (const std::optional<double> distance = mList->measurementMicDistance(mId))
            mMeasDistBox->setValue(*distance);
        else
            qCritical() << "No value for meas dist...";
    } else {
        mVoltageBox->setEnabled(false);
        mMeasDistBox->setEnabled(false);
        mVoltageBox->setValue(0);
        // Going to 0 also runs the distance handler, which clears the delay of the measurement
        // shown before.
        mMeasDistBox->setValue(0);
    }
    // Still needed after the handler's own call: a box given the value it already holds emits
    // nothing, and two measurements may well share a distance.
    updateDisplay();
    mUpdating = false;
}

void MeasurementInfoDisplay::setStatus(const QString &iconPath, const QString &toolTip)
{
    // A pixmap does not tell which file it came from, so the path is kept beside it.
    mStatusIconPath = iconPath;
    mStatusIcon->setPixmap(QPixmap(iconPath));
    mStatusIcon->setToolTip(toolTip);
}

void MeasurementInfoDisplay::updateDisplay()
{
    // The sampling and impulse members may still belong to the measurement shown before, so the
    // flat response returns before they are read.
    if (mId == 0) {
        mOffsetLabel->setText(tr("- ms"));
        mImpulseStartLabel->setText(tr("- ms"));
        mSamplesLabel->setText(tr("-"));
        mSamplingRateLabel->setText(tr("- kHz"));
        // The greyed boxes and the blocked rating say why: the flat response was measured nowhere.
        const QString notMeasured = tr("The flat response is no measurement and has no voltage or mic distance: "
                                       "choose a measurement in the list above, or add one with New.");
        mVoltageBox->setToolTip(notMeasured);
        mMeasDistBox->setToolTip(notMeasured);
        // Takes off a mark that an implausible distance of the former measurement may have left.
        Tebik::setStyleFlag(mMeasDistBox, "isRangeViolated", false);
        setStatus(QString::fromLatin1(blockIcon), notMeasured);
        return;
    }

    const double d = mDistanceDelay;
    const double s = mImpulseStart;
    // Compares the sound's travel time with the detected impulse start. With a start of 5.0 ms, a
    // delay of 5.3 ms is late and 3.9 ms is early, while 5.1 ms and 4.1 ms pass. Both can never
    // hold at once.
    const bool late = d > s + lateArrivalToleranceMs;
    const bool early = d < s - earlyArrivalToleranceMs;
    const QString delayText = QString::number(d, 'f', 2);
    if (late)
        mMeasDistBox->setToolTip(tr("= %1 ms\nAre you sure that this value is correct?\nIt is greater than the "
                                    "calculated Impulse Start.\nThe Measurement Mic Distance distance is needed\nfor "
                                    "latency normalisation in the FIR algorithm.")
                                     .arg(delayText));
    else if (early)
        mMeasDistBox->setToolTip(tr("= %1 ms\nAre you sure that this value is correct?\nIt is over 2 ms less than the "
                                    "calculated Impulse Start.\nThe Measurement Mic Distance is needed\nfor latency "
                                    "normalisation in the FIR algorithm.")
                                     .arg(delayText));
    else
        mMeasDistBox->setToolTip(
            tr("= %1 ms\nThe Measurement Mic Distance is needed\nfor latency normalisation in the FIR algorithm.")
                .arg(delayText));
    // The box is marked here whatever the icon ends up showing, so a doubtful distance stays
    // visible when a rate or sample warning takes the icon.
    Tebik::setStyleFlag(mMeasDistBox, "isRangeViolated", late || early);

    mSamplingRateLabel->setText(rateText(mSampling.sr));
    mOffsetLabel->setText(QString::number(mImpulseCentre, 'f', 1) + QStringLiteral(" ms"));
    mImpulseStartLabel->setText(QString::number(s, 'f', 1) + QStringLiteral(" ms"));
    mSamplesLabel->setText(QString::number(mSampling.nSamples));

    const double presetRate = mPreset ? Tebil::presetSampleRate(*mPreset) : 48000.0;
    // Above 48000 Hz more samples are asked for: 8193 are enough at 48000 Hz but draw a warning at
    // 96000 Hz. A count equal to the recommendation passes.
    const quint64 recommendedSamples = mSampling.sr <= 48000 ? 8193 : 16385;
    const QString warning = QString::fromLatin1(warningIcon);
    // The icon has room for one finding, and the first match wins: sampling rate, then sample
    // count, then distance. A 44100 Hz measurement under a 48000 Hz preset reports its rate even
    // if it is short of samples too.
    if (presetRate > mSampling.sr)
        setStatus(warning, tr("Measurements used for computing FIRs should at least have\nthe sampling rate of the "
                              "current preset (%1).\n")
                               .arg(rateText(presetRate)));
    else if (mSampling.nSamples < recommendedSamples)
        setStatus(warning,
                  tr("At a sampling rate of %1, we recommend using\na measurement with at least %2 samples.\n")
                      .arg(rateText(mSampling.sr), QString::number(recommendedSamples)));
    else if (late)
        setStatus(warning, tr("The detected offset is smaller than\nthe specified microphone distance."));
    else if (early)
        setStatus(warning, tr("The detected offset is much greater than\nthe specified microphone distance."));
    else
        setStatus(QString::fromLatin1(checkIcon), QString());
}
