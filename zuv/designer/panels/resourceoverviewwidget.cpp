/*
 * Shows the working preset's use of DSP resources as progress bars, together with its validation
 * report. Signals of the preset lead either to updateAll, which decides which rows are visible and
 * then refills them, or to updateValues, which only refills. Each refill computes the usage anew
 * from the preset, so no figures are carried from one call to the next. updateBar turns one pair
 * of usage and capacity into the value, colour and text of a bar.
 */
#include "zuv/designer/panels/resourceoverviewwidget.h"

#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/designer/presetmanager.h"
#include "tebil/devconfig/resourceusage.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/validation/validationreport.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

#include <climits>
#include <cmath>

namespace {

// Device types whose inputs need no bar: their input count is fixed.
bool hasFixedInputs(int deviceType)
{
    static const QList<int> types{72, 128, 129, 130, 131, 133, 134, 141, 147, 150, 156, 176};
    return types.contains(deviceType);
}

} // namespace

const QString ResourceOverviewWidget::lowStyle = QStringLiteral(
    "QProgressBar { text-align: center;} QProgressBar::chunk {               background-color: rgba(69, 130, 230, "
    "0.65);               margin: 2px;}");
const QString ResourceOverviewWidget::middleStyle = QStringLiteral(
    "QProgressBar { text-align: center;} QProgressBar::chunk {               background-color: rgba(243, 243, 35, "
    "0.85);               margin: 2px;}");
const QString ResourceOverviewWidget::overflowStyle = QStringLiteral(
    "QProgressBar { text-align: center;} QProgressBar::chunk {               background-color: rgba(243, 35, 35, "
    "0.95);               margin: 2px;}");

ResourceOverviewWidget::ResourceOverviewWidget(PresetManager *model, QWidget *parent)
    : QGroupBox(parent)
    , mModel(model)
    , mReport(new QLabel(this))
    , mDelayMemLabel(new QLabel(tr("Delay Mem"), this))
    , mDelayMem(new QProgressBar(this))
    , mFirTaps(new QProgressBar(this))
    , mBiquadsLabel(new QLabel(tr("Biquads"), this))
    , mBiquads(new QProgressBar(this))
    , mInputsLabel(new QLabel(tr("Inputs"), this))
    , mInputs(new QProgressBar(this))
{
    mReport->setWordWrap(true);
    mReport->setMargin(0);
    mReport->setMinimumHeight(50);
    // The report is read as markup whatever it contains, where the label's default would guess the
    // format from the text.
    mReport->setTextFormat(Qt::RichText);
    mFirTaps->setMinimum(0);
    mFirTaps->setToolTip(tr("Total number of FIR taps"));
    mBiquads->setToolTip(tr("Maximum biquads per output"));
    mInputs->setToolTip(tr("Number of input channels"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(mReport, 0, 0, 1, 2);
    grid->addWidget(mDelayMemLabel, 1, 0);
    grid->addWidget(mDelayMem, 1, 1);
    grid->addWidget(new QLabel(tr("FIR Taps"), this), 2, 0);
    grid->addWidget(mFirTaps, 2, 1);
    grid->addWidget(mBiquadsLabel, 3, 0);
    grid->addWidget(mBiquads, 3, 1);
    grid->addWidget(mInputsLabel, 4, 0);
    grid->addWidget(mInputs, 4, 1);

    // The connections are bound to this one preset object, while the update methods ask the model
    // for the working preset on each call.
    Tebik::DPreset *preset = mModel->workingPreset();
    connect(preset, &Tebik::DPreset::valueChanged, this, &ResourceOverviewWidget::onPresetValueChanged);
    connect(preset, &Tebik::DPreset::structureChanged, this, &ResourceOverviewWidget::updateValues);
    connect(preset, &Tebik::DPreset::presetChanged, this, &ResourceOverviewWidget::updateAll);
    updateAll();
}

void ResourceOverviewWidget::updateBar(QProgressBar *bar, const Tebil::AbstractResource &resource)
{
    const int usage = resource.usage();
    const int capacity = resource.capacity();
    // Dividing as doubles keeps a capacity of 0 from being an integer division by zero: 5 of 0
    // gives infinity and 0 of 0 gives NaN.
    const double ratio = double(usage) / double(capacity);
    // The maximum goes first because QProgressBar ignores a value outside its range: with an old
    // maximum of 100, a usage of 150 of 200 would be dropped.
    bar->setMaximum(capacity);
    if (ratio <= 1.0) {
        bar->setValue(usage);
        // For a capacity of 100, a usage of 89 is still low, 90 to 100 is middle, and 101 takes
        // the branch below.
        bar->setStyleSheet(ratio < 0.9 ? lowStyle : middleStyle);
    } else {
        // Above the capacity, or no capacity at all (NaN and infinity fail the test above).
        bar->setValue(capacity);
        bar->setStyleSheet(overflowStyle);
    }
    // INT_MAX stands for no limit, so only the usage is written. The text holds finished figures
    // rather than the bar's own placeholders, so an overflow reads "120 / 100" although the bar's
    // value stops at 100.
    bar->setFormat(capacity == INT_MAX ? QString::number(usage)
                                       : QStringLiteral("%1 / %2").arg(usage).arg(capacity));
}

void ResourceOverviewWidget::updateValues()
{
    const Tebik::DPreset *preset = mModel->workingPreset();
    const Hmx::PresetAddr addr = mModel->workingPresetAddr();
    // An address with an object is passed on as row -1, so that its row number is not used as a
    // row of the preset list.
    const int row = addr.object ? -1 : addr.row;
    const Tebil::PresetResourceUsage usage(preset, mModel->presetListModel(), row);
    updateBar(mFirTaps, usage.firTaps);
    const int configType = preset->configTypeId();
    if (configType == 6500 || configType == 4000)
        updateBar(mBiquads, usage.biquads);
    // The inputs bar needs a reset for other config types because its visibility follows the
    // device type and it may stay on screen. The biquads and delay memory bars keep their last
    // figures, as updateAll hides them for the types that do not fill them.
    if (configType == 6500) {
        updateBar(mInputs, usage.inputs);
        updateBar(mDelayMem, usage.delayMem);
    } else {
        // Only the amplifier family counts its inputs; no stale figure of another preset stays.
        mInputs->setMaximum(1);
        mInputs->setValue(0);
        mInputs->setFormat(QString());
        mInputs->setStyleSheet(QString());
    }
    mReport->setText(Tebil::presetValidationReport(preset->validate(), usage.duplicateCrossover()));
}

// Visibility follows two separate tests: the config type decides on biquads and delay memory, the
// device type on the inputs. Config type 4000, for instance, shows biquads but no delay memory.
// FIR taps and the report have no condition.
void ResourceOverviewWidget::updateAll()
{
    const Tebik::DPreset *preset = mModel->workingPreset();
    const int configType = preset->configTypeId();
    const bool biquads = configType == 6500 || configType == 4000;
    mBiquadsLabel->setVisible(biquads);
    mBiquads->setVisible(biquads);
    mDelayMemLabel->setVisible(configType == 6500);
    mDelayMem->setVisible(configType == 6500);
    const bool inputs = !hasFixedInputs(Tebil::deviceTypeId(*preset));
    mInputsLabel->setVisible(inputs);
    mInputs->setVisible(inputs);
    updateValues();
}

void ResourceOverviewWidget::onPresetValueChanged(const Tebik::TIAddr &addr)
{
    // A new device type can change which rows apply, so it needs the full update; other values
    // change only the figures. The empty check comes first because last() needs at least one
    // element.
    if (!addr.isEmpty() && addr.last().tag == QLatin1String("device-type-id"))
        updateAll();
    else
        updateValues();
}
