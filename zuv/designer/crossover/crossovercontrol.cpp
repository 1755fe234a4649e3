/*
 * Edits one crossover point by binding its widgets to preset addresses through a
 * UiPresetConnector. The point's output-map names two outputs, side 0 (LF) and side 1 (HF); the
 * cut-off editors point into the LF output's crossover-fir, while lock buttons and overlap
 * compensation sit under the point's own xover-lock entry. When the output-map changes,
 * onPresetValueChanged() calls refresh(), which moves the editors to the new output and reloads
 * them.
 */
#include "zuv/designer/crossover/crossovercontrol.h"

#include "zuv/designer/designerresources.h"

#include "tebil/designer/filterordermodel.h"
#include "tebil/devpresets/outputlayout.h"

#include "zuv/designer/numberbox.h"

#include "tebik/binpreset/presetlookups.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/frequencydoublespinbox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

// Addresses come in two forms here: absolute ones start with this tag, while those given to the
// connector leave it out, because its base address is /device.
const QString kXoverDevice = QStringLiteral("device");
const QString kXoverLock = QStringLiteral("xover-lock");
const QString kXoverOutput = QStringLiteral("output");
const QString kXoverFir = QStringLiteral("crossover-fir");
const QString kXoverOutputMap = QStringLiteral("output-map");
const QString kXoverCharacteristic = QStringLiteral("characteristic");

// Unchecked shows the open lock, checked the closed one; the icon's Off and On states follow the
// button's checked state.
QPushButton *makeLockButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumSize(24, 0);
    button->setMaximumWidth(24);
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons-mono/unlock32.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/icons-mono/lock32.png"), QSize(), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setCheckable(true);
    button->setChecked(false);
    return button;
}

// The row has no parent yet; the form layout takes ownership when the row is added to it.
QHBoxLayout *fieldRow(const char *name, QWidget *field, QWidget *button)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QString::fromLatin1(name));
    row->addWidget(field);
    row->addWidget(button);
    return row;
}

} // namespace

CrossoverControl::CrossoverControl(Tebik::DPreset *preset, int k, QWidget *parent)
    : QGroupBox(parent)
    , mPreset(preset)
    , mConnector(new Tebik::UiPresetConnector(preset, this))
    , mLockAddr(Tebik::TIAddr{kXoverDevice, kXoverLock, k})
{
    // Comes before setupForm(), which refers to icons under :/icons-mono.
    Zuv::Designer::initDesignerResources();
    setupForm();
    mConnector->setBaseAddress(Tebik::TIAddr{kXoverDevice});

    // Needs mLockAddr, because the characteristic addresses are looked up through the point's
    // output-map.
    mOrderModel = new FilterOrderModel(preset, characteristicAddresses(), this);
    mOrderBox->setModel(mOrderModel);

    // Relative to /device, unlike mLockAddr, which names the same entry absolutely for comparison
    // with the addresses of valueChanged.
    const Tebik::TIAddr lock{kXoverLock, k};
    mConnector->connectEditor(mFrequencyLockButton, lock.child(QStringLiteral("frequency-locked")));
    mConnector->connectEditor(mCharacteristicLockButton, lock.child(QStringLiteral("characteristic-locked")));
    mConnector->connectEditor(mOrderLockButton, lock.child(QStringLiteral("order-locked")));
    mConnector->connectEditor(mOverlapRatioBox, lock.child(QStringLiteral("overlap-ratio")));
    mConnector->connectEditor(mOverlapActiveButton, lock.child(QStringLiteral("overlap-active")));

    // Index 1 is the upper edge of the LF output's band, the edge that this crossover point
    // describes.
    const Tebik::TIAddr fir = lfFirAddr();
    mConnector->connectEditor(mFrequencyBox, fir.child(QStringLiteral("frequency"), 1));
    mConnector->connectEditor(mCharacteristicBox, fir.child(kXoverCharacteristic, 1));
    mConnector->connectEditor(mOrderBox, fir.child(QStringLiteral("order"), 1));
    // Row r of the order choice is order r + 1.
    mConnector->setValueConverters(
        mOrderBox, [](const QVariant &row) { return QVariant(row.toInt() + 1); },
        [](const QVariant &order) { return QVariant(order.toInt() - 1); });

    connect(preset, &Tebik::DPreset::valueChanged, this, &CrossoverControl::onPresetValueChanged);
}

CrossoverControl::~CrossoverControl() = default;

void CrossoverControl::setupForm()
{
    setObjectName(QStringLiteral("CrossoverControl"));
    resize(351, 197);
    setWindowTitle(tr("GroupBox"));
    setTitle(tr("Crossover x ↔ y"));

    mFormLayout = new QFormLayout(this);
    mFormLayout->setObjectName(QStringLiteral("formLayout"));

    mFrequencyLabel = new QLabel(tr("Frequency"), this);
    mFrequencyLabel->setObjectName(QStringLiteral("frequencyLabel"));
    auto *frequency = new Tebik::FrequencyDoubleSpinBox(false, this);
    frequency->setObjectName(QStringLiteral("frequencyDoubleSpinBox"));
    // Starts disabled to match the unchecked lock button: toggled is emitted on a change, so a
    // lock that stays off would never disable the box.
    frequency->setEnabled(false);
    // Values are reported when typing is finished, not after each digit; otherwise typing 1200
    // would pass through 120 on its way.
    frequency->setKeyboardTracking(false);
    frequency->setDecimals(0);
    // The point's editor keeps to the audible range whatever the preset allows.
    frequency->setRange(50, 20000);
    frequency->setFixedStep(10);
    mFrequencyBox = frequency;
    mFrequencyLockButton = makeLockButton(this, "frequencyLockButton");
    mFormLayout->addRow(mFrequencyLabel, fieldRow("horizontalLayout", mFrequencyBox, mFrequencyLockButton));

    mCharacteristicLabel = new QLabel(tr("Characteristic"), this);
    mCharacteristicLabel->setObjectName(QStringLiteral("characteristicLabel"));
    mCharacteristicBox = new Tebik::CautiousComboBox(this);
    mCharacteristicBox->setObjectName(QStringLiteral("characteristicComboBox"));
    mCharacteristicBox->setEnabled(false);
    mCharacteristicBox->addItems({tr("Critical"), tr("Bessel"), tr("Butterworth"), tr("Linkwitz-Riley")});
    mCharacteristicLockButton = makeLockButton(this, "characteristicLockButton");
    mFormLayout->addRow(mCharacteristicLabel,
                        fieldRow("horizontalLayout_3", mCharacteristicBox, mCharacteristicLockButton));

    mOrderLabel = new QLabel(tr("Order"), this);
    mOrderLabel->setObjectName(QStringLiteral("orderLabel"));
    mOrderBox = new Tebik::CautiousComboBox(this);
    mOrderBox->setObjectName(QStringLiteral("orderComboBox"));
    mOrderBox->setEnabled(false);
    mOrderLockButton = makeLockButton(this, "orderLockButton");
    mFormLayout->addRow(mOrderLabel, fieldRow("horizontalLayout_2", mOrderBox, mOrderLockButton));

    mOverlapLabel = new QLabel(tr("Overlap Compensation"), this);
    mOverlapLabel->setObjectName(QStringLiteral("overlapLabel"));
    auto *ratio = Zuv::Designer::newNumberBox(this);
    ratio->setObjectName(QStringLiteral("overlapRatioBox"));
    ratio->setEnabled(false);
    // With the spin box's default minimum of 0 this gives a ratio from 0 (all LF) to 1 (all HF).
    ratio->setMaximum(1);
    ratio->setSingleStep(0.1);
    ratio->setSuffix(tr(" in HF"));
    mOverlapRatioBox = ratio;
    mOverlapActiveButton = new QPushButton(this);
    mOverlapActiveButton->setObjectName(QStringLiteral("overlapActiveButton"));
    mOverlapActiveButton->setFixedSize(24, 24);
    mOverlapActiveButton->setIcon(QIcon(QStringLiteral(":/icons-mono/basic-link32.png")));
    mOverlapActiveButton->setCheckable(true);
    mOverlapActiveButton->setText(QString());
    mOverlapActiveButton->setToolTip(tr("Overlap Compensation Active"));
    mFormLayout->addRow(mOverlapLabel, fieldRow("horizontalLayout_4", mOverlapRatioBox, mOverlapActiveButton));

    mFrequencyLabel->setBuddy(mFrequencyBox);
    mOrderLabel->setBuddy(mOrderBox);
    mCharacteristicLabel->setBuddy(mCharacteristicBox);

    // The lock buttons work as enablers: a cut-off value can be edited while its lock is on and is
    // greyed while it is off.
    connect(mFrequencyLockButton, &QPushButton::toggled, mFrequencyBox, &QWidget::setEnabled);
    connect(mOrderLockButton, &QPushButton::toggled, mOrderBox, &QWidget::setEnabled);
    connect(mCharacteristicLockButton, &QPushButton::toggled, mCharacteristicBox, &QWidget::setEnabled);
    connect(mOverlapActiveButton, &QPushButton::toggled, mOverlapRatioBox, &QWidget::setEnabled);
    const auto explainRatio = [this](bool active) {
        const QString what = tr("Overlap Compensation Distribution Ratio (0 = LF, 1 = HF)");
        mOverlapRatioBox->setToolTip(active ? what
                                            : what + QLatin1Char('\n')
                                                  + tr("Greyed while compensation is off: switch on \"%1\" with "
                                                       "the button beside it.")
                                                        .arg(mOverlapActiveButton->toolTip()));
    };
    connect(mOverlapActiveButton, &QPushButton::toggled, this, explainRatio);
    // Called once by hand, since toggled has not fired yet and the tooltip would stay empty until
    // the first click.
    explainRatio(mOverlapActiveButton->isChecked());
}

// The address properties are changed before refreshAll(), so that the reload reads the new output.
// Lock and overlap editors need no new address, as theirs depend on k alone. With an output-map of
// 1 and 2, the frequency box ends up on output[1]/crossover-fir/frequency[1].
void CrossoverControl::refresh()
{
    mOrderModel->setCharacteristicAddresses(characteristicAddresses());
    const Tebik::TIAddr fir = lfFirAddr();
    Tebik::setAddrProperty(mFrequencyBox, fir.child(QStringLiteral("frequency"), 1));
    Tebik::setAddrProperty(mCharacteristicBox, fir.child(kXoverCharacteristic, 1));
    Tebik::setAddrProperty(mOrderBox, fir.child(QStringLiteral("order"), 1));
    mConnector->refreshAll();
    updateTitle();
}

void CrossoverControl::updateTitle()
{
    const Tebil::OutputLayout layout(*mPreset);
    setTitle(tr("Crossover %1↔%2").arg(layout.outputName(outputAddr(0)), layout.outputName(outputAddr(1))));
}

int CrossoverControl::inputType() const
{
    return Tebik::intValueAt(*mPreset, outputAddr(0).child(QStringLiteral("inputtype")), 0);
}

// A point without a map entry falls back to output 0, so the addresses built from this index stay
// well formed.
int CrossoverControl::outputIndex(int side) const
{
    return Tebik::intValueAt(*mPreset, mLockAddr.child(kXoverOutputMap, side), 0);
}

Tebik::TIAddr CrossoverControl::outputAddr(int side) const
{
    return Tebik::TIAddr{kXoverDevice, kXoverOutput, outputIndex(side)};
}

// The two outputs meet at opposite edges: index 1 (upper) of the LF output and index 0 (lower) of
// the HF output. For a map of 0 and 1 these are output[0] characteristic[1] and output[1]
// characteristic[0].
Tebik::TIBAList CrossoverControl::characteristicAddresses() const
{
    Tebik::TIBAList list;
    list.append(Tebik::TIBA(outputAddr(0).child(kXoverFir).child(kXoverCharacteristic, 1)));
    list.append(Tebik::TIBA(outputAddr(1).child(kXoverFir).child(kXoverCharacteristic, 0)));
    return list;
}

// Lacks the device tag that outputAddr() has, because it is meant for the connector with its
// /device base.
Tebik::TIAddr CrossoverControl::lfFirAddr() const
{
    return Tebik::TIAddr{kXoverOutput, outputIndex(0), kXoverFir};
}

void CrossoverControl::onPresetValueChanged(const Tebik::TIAddr &addr)
{
    // Reacts to this point's own output-map entries; changes to its locks or to other points leave
    // the binding as it is. The empty check guards last().
    if (addr.startsWith(mLockAddr) && !addr.isEmpty() && addr.last().tag == kXoverOutputMap)
        refresh();
}
