/*
 * Fills the speaker tab: general settings and metadata on top, then one page per output with
 * measurement, delay, channel category and EQ. Most fields are bound to preset addresses through
 * mConnector, which moves values both ways. Measurements, the full component ID and the delay
 * editors' rate and step mode are updated by hand from onValueChanged() and the refresh hooks. The
 * base class drives the order: header, output pages, afterInit(), then refreshes that call
 * updateOutputPage() per output and afterRefresh() once. mUpdating is set during those two hooks,
 * so that the changes they cause are not taken for edits by the user.
 */
#include "zuv/designer/basicconfigurationwidget.h"

#include "zuv/designer/designerresources.h"
#include "zuv/designer/developertablemodels.h"
#include "zuv/designer/eqeditor.h"
#include "zuv/designer/globalideditor.h"
#include "zuv/designer/measurements/measurementcleanupdialog.h"
#include "zuv/designer/measurements/measurementinfodisplay.h"
#include "zuv/tools/measurementimport.h"
#include "zuv/tools/validatingdelegate.h"

#include "tebil/db/brandmapsource.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/designer/firstate.h"
#include "tebil/designer/presetmanager.h"
#include "tebil/devconfig/inputselection.h"
#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/widgets/editors/delayeditor.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"
#include "tebik/widgets/inputs/lineedit.h"
#include "tebik/widgets/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

namespace SpeakersTabDetail {

using Connector = Tebik::UiPresetConnector;
using Proxy = Tebik::UiPresetConnector::PresetProxy;

const QString kSpeakersDevice = QStringLiteral("device");
// The six values add up to 1.00, so a change to one needs a matching change to another.
const QList<double> kChannelEqColumns{0.09, 0.30, 0.22, 0.15, 0.15, 0.09};
//! The configuration type whose sampling rate the developer chooses.
constexpr int kSelectableRateConfigType = 4000;
//! The sampling-rate codes the choice offers.
constexpr int kRateCodes[] = {1, 3};
constexpr int kProductLineIdKind = 0;
constexpr int kComponentIdKind = 2;
constexpr int kPresetIdKind = 3;
// Has to match the number firBlockReason() gives for stale measurement parameters, which
// blockReason() filters out.
constexpr int kMeasurementReasonBlock = 4;

// The order is part of the data: buildOutputPage() numbers the entries from 1, so INFRA is 1, SUB
// is 2 and MON is 11, and that number goes into the preset. Inserting an entry in the middle would
// give stored presets another category. The macro only marks the texts for translation; tr() looks
// them up when the box is filled, under the class name given here.
const char *const kChannelCategories[] = {
    QT_TRANSLATE_NOOP("BasicConfigurationWidget", "INFRA - Very Low Frequency Band"),
    QT_TRANSLATE_NOOP("BasicConfigurationWidget", "SUB - Subwoofer"),
    QT_TRANSLATE_NOOP("BasicConfigurationWidget", "LF - Low Frequency Band"),
    QT_TRANSLATE_NOOP("BasicConfigurationWidget", "LMF - Low-Mid Frequency Band"),
    QT_TRANSLATE_NOOP("BasicConfigurationWidget", "MF - Mid Frequency Band"),
    QT_TRANSLATE_NOOP("BasicConfigurationWidget", "MHF - Mid-High Frequency Band"),
    QT_TRANSLATE_NOOP("BasicConfigurationWidget", "HF - High Frequency Band"),
    QT_TRANSLATE_NOOP("BasicConfigurationWidget", "FR - Full Range"),
    QT_TRANSLATE_NOOP("BasicConfigurationWidget", "SIDE - Side Speakers (functional)"),
    QT_TRANSLATE_NOOP("BasicConfigurationWidget", "REAR - Rear Speakers (functional)"),
    QT_TRANSLATE_NOOP("BasicConfigurationWidget", "MON - Stage Monitor (functional)"),
};

// Address below the connector's base address, with the leading slash added here: "samplerate"
// becomes "/samplerate" and, with the base set in the constructor, means the device's sampling
// rate.
Tebik::TIAddr relative(const char *text)
{
    return Tebik::TIAddr::fromString(QLatin1Char('/') + QString::fromLatin1(text));
}

// Full address including the device, for direct access to the preset; the connector's editors take
// addresses without it.
Tebik::TIAddr outputItem(int output, const char *tag)
{
    return Tebik::deviceOutputAddr(output).child(QString::fromLatin1(tag));
}

//! Shown without check box while the preset holds the item, else hidden.
Connector::StateFunction whilePresent(Tebik::DPreset *preset, const Tebik::TIAddr &item)
{
    // The preset is asked on each call, so the state follows items that come and go. The address
    // is captured by value because callers pass temporaries.
    return [preset, item](const Proxy &) { return preset->contains(item) ? Connector::Disabled : Connector::Hidden; };
}

Tebik::LineEdit *metadataEdit(QWidget *parent, const char *name)
{
    auto *edit = new Tebik::LineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace SpeakersTabDetail

using namespace SpeakersTabDetail;

// Asks the base for output tabs and an overlay. The header's widgets are created here but get
// their place only in createHeaderWidget(), which init() calls later.
BasicConfigurationWidget::BasicConfigurationWidget(PresetManager *presetManager, QWidget *parent)
    : AbstractConfigurationWidget(presetManager, true, true, parent)
    , mConnector(new Tebik::UiPresetConnector(preset(), this))
    , mMeasurements(presetManager->measurementModel())
    , mAutoPreDelayButton(new QPushButton(tr("Automatic Pre-FIR delay"), this))
    , mSamplingRateLabel(new QLabel(tr("Sampling Rate"), this))
    , mSamplingRateBox(new Tebik::CautiousComboBox(this))
    , mComponentIdFull(new QLineEdit(this))
    , mProductLineIdEditor(new GlobalIdEditor(this))
    , mLatencyEditor(new Tebik::DelayEditor(this))
    , mProductLineIdValidator(new Tebil::SystemIdValidator(kProductLineIdKind, this))
    , mDeviceStringValidator(new Tebil::DeviceStringValidator(this))
    , mBrandBox(new Tebik::CautiousComboBox(this))
{
    Zuv::Designer::initDesignerResources();
    // From here on, addresses given to connectEditor() leave out the device.
    mConnector->setBaseAddress(Tebik::TIAddr{kSpeakersDevice});
    mAutoPreDelayButton->setObjectName(QStringLiteral("autoPreDelayButton"));
    mSamplingRateBox->setObjectName(QStringLiteral("samplingRateBox"));
    mComponentIdFull->setObjectName(QStringLiteral("componentIdFull"));
    mProductLineIdEditor->setObjectName(QStringLiteral("productLineIdEditor"));
    mLatencyEditor->setObjectName(QStringLiteral("latencyEditor"));
    mBrandBox->setObjectName(QStringLiteral("brandBox"));
    // Display only: the text is put together from two other fields by updateComponentIdFull().
    mComponentIdFull->setEnabled(false);
    mAutoPreDelayButton->setCheckable(true);

    // The base class connects a handler of the same name to this signal in init(). Both run, this
    // one first, as Qt calls slots in the order they were connected.
    connect(preset(), &Tebik::DPreset::valueChanged, this, &BasicConfigurationWidget::onValueChanged);
    connect(preset(), &Tebik::DPreset::presetChanged, this, &BasicConfigurationWidget::updateChannelEqTitles);
    if (mMeasurements)
        connect(mMeasurements, &QAbstractItemModel::modelReset, this, &BasicConfigurationWidget::selectAllMeasurements);
}

BasicConfigurationWidget::~BasicConfigurationWidget() = default;

QString BasicConfigurationWidget::title() const
{
    return tr("Speakers");
}

QString BasicConfigurationWidget::copyButtonText() const
{
    return tr("Copy Speaker Settings to ...");
}

// Called once by init(), before the output pages are built. Setting mMetadataGroup here is also
// what makes onValueChanged() start to react.
QWidget *BasicConfigurationWidget::createHeaderWidget()
{
    auto *general = new QGroupBox(tr("General"), this);
    general->setObjectName(QStringLiteral("generalGroup"));
    auto *grid = new QGridLayout(general);
    grid->addWidget(mSamplingRateLabel, 0, 0);
    grid->addWidget(mSamplingRateBox, 0, 1, 1, 3);
    grid->addWidget(mAutoPreDelayButton, 1, 0, 1, 4);

    mMetadataGroup = new QGroupBox(tr("Preset Metadata"), general);
    mMetadataGroup->setObjectName(QStringLiteral("presetMetadataGroup"));
    grid->addWidget(mMetadataGroup, 3, 0, 1, 4);
    auto *form = new QFormLayout(mMetadataGroup);

    auto *productLineName = metadataEdit(mMetadataGroup, "productLineNameEdit");
    auto *componentId = metadataEdit(mMetadataGroup, "componentIdEdit");
    auto *componentName = metadataEdit(mMetadataGroup, "componentNameEdit");
    auto *presetId = metadataEdit(mMetadataGroup, "presetIdEdit");
    auto *presetName = metadataEdit(mMetadataGroup, "presetNameEdit");
    auto *lowLimit = new Tebik::CautiousSpinBox(mMetadataGroup);
    lowLimit->setObjectName(QStringLiteral("lfLimitBox"));
    lowLimit->setSuffix(tr(" Hz"));
    auto *highLimit = new Tebik::CautiousSpinBox(mMetadataGroup);
    highLimit->setObjectName(QStringLiteral("hfLimitBox"));
    highLimit->setSuffix(tr(" Hz"));
    auto *description = new QPlainTextEdit(mMetadataGroup);
    description->setObjectName(QStringLiteral("descriptionEdit"));

    form->addRow(tr("Brand"), mBrandBox);
    form->addRow(tr("Product Line ID"), mProductLineIdEditor);
    form->addRow(tr("Product Line Name"), productLineName);
    form->addRow(tr("Component ID (short)"), componentId);
    form->addRow(tr("Component ID (full)"), mComponentIdFull);
    form->addRow(tr("Component Name"), componentName);
    form->addRow(tr("Preset ID"), presetId);
    form->addRow(tr("Preset Name"), presetName);
    form->addRow(tr("LF Limit (nominal)"), lowLimit);
    form->addRow(tr("HF Limit (nominal)"), highLimit);
    form->addRow(tr("Latency (nominal)"), mLatencyEditor);
    form->addRow(tr("Description"), description);

    mProductLineIdEditor->setValidator(mProductLineIdValidator);
    // These two validators belong to one field each, while the product line's validator is a
    // member because the brand box changes its prefix.
    componentId->setValidator(new Tebil::SystemIdValidator(kComponentIdKind, this));
    presetId->setValidator(new Tebil::SystemIdValidator(kPresetIdKind, this));
    // The names are kept as a device keeps a preset's name: one typed on beyond that says so.
    for (QLineEdit *edit : {productLineName, componentName, presetName}) {
        edit->setValidator(mDeviceStringValidator);
        Tebik::repolishOnValidation(edit, Tebik::lengthRefusal(22));
        Tebik::showStartWhenLeft(edit);
    }
    for (QLineEdit *edit : std::initializer_list<QLineEdit *>{mProductLineIdEditor, componentId, presetId})
        Tebik::repolishOnValidation(edit);

    mLatencyEditor->configureSubEditors(true, false, false, false);
    mLatencyEditor->setSingleSampleSteps(true);

    // Comes before the box is connected, because the converter below looks up brands among the
    // box's entries.
    fillBrandList();
    // Keeps the identifier's validator in step with the brand: the item data is the brand ID, and
    // "Unrestricted" gives an empty prefix.
    connect(mBrandBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { mProductLineIdValidator->setPrefix(mBrandBox->itemData(index).toString()); });

    const Tebik::TIAddr productLineId = relative("speaker-meta/product-line-id");
    Tebik::setUseData(mBrandBox);
    // The brand box and the product line ID editor share one address. The box stands for the part
    // before the last dot only, and the converters below cut it out and put it back.
    mConnector->connectEditor(mBrandBox, productLineId);
    const Tebik::TIAddr fullProductLineId = Tebik::TIAddr{kSpeakersDevice} + productLineId;
    // The first converter goes from box to preset, the second from preset to box. With "aa.line1"
    // stored, choosing "bb" writes "bb.line1". Reading "zz.line1" back when "zz" is not in the
    // list gives an empty brand, which is the data of "Unrestricted".
    mConnector->setValueConverters(
        mBrandBox,
        [this, fullProductLineId](const QVariant &brand) {
            const QString current = Tebik::presetValueText(preset(), fullProductLineId, QString());
            const QString chosen = brand.toString();
            // "Unrestricted" leaves the identifier as it is.
            return QVariant(chosen.isEmpty() ? current : chosen + QLatin1Char('.') + restPart(current));
        },
        [this](const QVariant &id) {
            const QString brand = brandPart(id.toString());
            return QVariant(brandIds().contains(brand) ? brand : QString());
        });
    mConnector->connectEditor(mProductLineIdEditor, productLineId);
    mConnector->connectEditor(productLineName, relative("speaker-meta/product-line-name"));
    mConnector->connectEditor(componentId, relative("speaker-meta/speaker-component-id"));
    mConnector->connectEditor(componentName, relative("speaker-meta/speaker-component-name"));
    mConnector->connectEditor(presetId, relative("speaker-meta/preset-id"));
    mConnector->connectEditor(presetName, relative("speaker-meta/preset-display-name"));
    // The band is one item pair: index 0 holds the lower limit, index 1 the upper.
    mConnector->connectEditor(lowLimit, Tebik::TIAddr{QStringLiteral("speaker-meta"), QStringLiteral("nominal-band"), 0});
    mConnector->connectEditor(highLimit, Tebik::TIAddr{QStringLiteral("speaker-meta"), QStringLiteral("nominal-band"), 1});
    mConnector->connectEditor(mLatencyEditor, relative("output/fir-latency"));
    mConnector->connectEditor(description, relative("speaker-meta/description"));
    mConnector->connectEditor(mAutoPreDelayButton, relative("auto-pre-delay"));
    // The box works with its item data, the rate in hertz, and not with the text or the row.
    Tebik::setUseData(mSamplingRateBox);
    mConnector->connectEditor(mSamplingRateBox, relative("samplerate"));
    // The preset may hold the rate as an integer, the choice holds it as a double.
    mConnector->setValueConverters(
        mSamplingRateBox, [](const QVariant &rate) { return rate; },
        [](const QVariant &rate) { return QVariant(rate.toDouble()); });
    mConnector->setElementStateFunction(mMetadataGroup,
                                        whilePresent(preset(), Tebik::TIAddr{kSpeakersDevice, QStringLiteral("speaker-meta")}));
    for (QWidget *box : std::initializer_list<QWidget *>{lowLimit, highLimit, mLatencyEditor})
        mConnector->addRangeWidget(box);

    updateComponentIdFull();
    return general;
}

// The map leads from brand ID to display name. A brand without a name is listed under its ID, and
// one without an ID is left out, since empty data already stands for "Unrestricted". Without a
// database only that first entry remains.
void BasicConfigurationWidget::fillBrandList()
{
    const QSignalBlocker blocker(mBrandBox);
    mBrandBox->clear();
    mBrandBox->addItem(tr("Unrestricted"), QString());
    const Tebil::BrandMapSource *source = presetManager()->database() ? presetManager()->database()->brandMapSource()
                                                                     : nullptr;
    if (!source)
        return;
    const QMap<QString, QString> brands = source->brandMap();
    for (auto it = brands.constBegin(); it != brands.constEnd(); ++it) {
        if (it.key().isEmpty())
            continue;
        mBrandBox->addItem(it.value().isEmpty() ? it.key() : it.value(), it.key());
    }
}

QStringList BasicConfigurationWidget::brandIds() const
{
    QStringList ids;
    // Starts at 1 to pass over "Unrestricted", which fillBrandList() always puts first.
    for (int i = 1; i < mBrandBox->count(); ++i)
        ids.append(mBrandBox->itemData(i).toString());
    return ids;
}

// Cuts at the last dot, as a brand may contain dots itself: "aa.bb.line1" gives "aa.bb". Text
// without a dot is returned whole, so a bare brand ID is still recognised.
QString BasicConfigurationWidget::brandPart(const QString &productLineId)
{
    const int dot = productLineId.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? productLineId : productLineId.left(dot);
}

// Counterpart of brandPart(): "aa.bb.line1" gives "line1". Text without a dot is returned whole,
// so choosing brand "cc" for "line1" makes "cc.line1" and loses nothing.
QString BasicConfigurationWidget::restPart(const QString &productLineId)
{
    const int dot = productLineId.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? productLineId : productLineId.mid(dot + 1);
}

// Joins both IDs with a dot, so "aa.line1" and "c2" show as "aa.line1.c2". An item the preset does
// not hold counts as empty text.
void BasicConfigurationWidget::updateComponentIdFull()
{
    const Tebik::TIAddr meta{kSpeakersDevice, QStringLiteral("speaker-meta")};
    mComponentIdFull->setText(
        Tebik::presetValueText(preset(), meta.child(QStringLiteral("product-line-id")), QString()) + QLatin1Char('.')
        + Tebik::presetValueText(preset(), meta.child(QStringLiteral("speaker-component-id")), QString()));
}

// Called by init() once per page index, whether or not the preset has that output yet. Everything
// here is therefore bound to the index and not to an existing item, and stays in use when outputs
// come and go.
void BasicConfigurationWidget::buildOutputPage(QWidget *page, int output)
{
    auto *grid = new QGridLayout(page);

    auto *measurement = new Tebik::CautiousComboBox(page);
    measurement->setObjectName(QStringLiteral("measurementBox"));
    measurement->setModel(mMeasurements);
    // All pages share one model: column 1 is shown in the box, while column 0 holds the ID that
    // the preset stores.
    measurement->setModelColumn(1);
    auto *cleanUp = new QPushButton(QIcon(QStringLiteral(":/hmxdeveloper/cleanup.png")), tr("Clean Up"), page);
    cleanUp->setObjectName(QStringLiteral("cleanUpButton"));
    cleanUp->setToolTip(tr("Remove unused measurements from project"));
    auto *add = new QPushButton(QIcon(QStringLiteral(":/icons-mono/plus32.png")), tr("New"), page);
    add->setObjectName(QStringLiteral("newButton"));
    add->setToolTip(tr("Add new measurement from file..."));
    for (QWidget *widget : std::initializer_list<QWidget *>{measurement, cleanUp, add})
        widget->setProperty("OutputNo", output);
    grid->addWidget(measurement, 0, 0);
    grid->addWidget(cleanUp, 0, 1);
    grid->addWidget(add, 0, 2);
    grid->setColumnStretch(0, 1);

    auto *info = new MeasurementInfoDisplay(mMeasurements, preset(), page);
    // Set by hand once, because the connection that makes the display follow the box is made only
    // further down.
    info->setMeasurement(measurement->currentIndex());
    grid->addWidget(info, 1, 0, 1, 3);

    auto *delayForm = new QFormLayout;
    // In a narrow column the delay's boxes go below their label rather than being cut.
    delayForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
    auto *delay = new Tebik::DelayEditor(page);
    delay->setObjectName(QStringLiteral("preFirDelayEditor"));
    delay->setReadOnly(true);
    delayForm->addRow(tr("Pre-FIR Delay"), delay);
    grid->addLayout(delayForm, 2, 0, 1, 3);
    // These two are full addresses, as the proxy is asked for them directly, unlike the editor's
    // own address below, which is relative to the device.
    const Tebik::TIAddr autoDelay{kSpeakersDevice, QStringLiteral("auto-pre-delay")};
    const Tebik::TIAddr firActive = outputItem(output, "crossover-fir").child(QStringLiteral("active"));
    mConnector->connectEditor(delay, Tebik::TIAddr{QStringLiteral("output"), output, QStringLiteral("pre-fir-delay")},
                              [autoDelay, firActive, delay](const Proxy &proxy) {
                                  const bool automatic = proxy.value(autoDelay).toBool();
                                  const bool active = proxy.value(firActive).toBool();
                                  // Greyed, the delay says why, as the state it gets is decided here.
                                  delay->setToolTip(
                                      automatic ? tr("Greyed while \"Automatic Pre-FIR delay\" above is on: it "
                                                     "sets the delay itself.")
                                      : !active ? tr("Greyed while this output's FIR is off: the delay only comes "
                                                     "ahead of an active FIR.")
                                                : QString());
                                  // Enabled only with automatic delay off and the output's FIR
                                  // active. If both reasons to grey it apply, the tooltip names
                                  // the automatic delay.
                                  return automatic || !active ? Connector::Disabled : Connector::Enabled;
                              });
    mConnector->addRangeWidget(delay);

    auto *channelMeta = new QGroupBox(tr("Channel Metadata"), page);
    channelMeta->setObjectName(QStringLiteral("channelMetadataGroup"));
    auto *metaForm = new QFormLayout(channelMeta);
    auto *category = new Tebik::CautiousComboBox(channelMeta);
    category->setObjectName(QStringLiteral("channelCategoryBox"));
    // Codes start at 1 and follow the order of kChannelCategories.
    int value = 1;
    for (const char *text : kChannelCategories)
        category->addItem(tr(text), value++);
    metaForm->addRow(tr("Channel Category"), category);
    grid->addWidget(channelMeta, 3, 0, 1, 3);
    Tebik::setUseData(category);
    mConnector->connectEditor(category,
                              Tebik::TIAddr{QStringLiteral("output"), output, QStringLiteral("speaker-channel-meta"),
                                            QStringLiteral("speaker-channel-category")});
    // The stored value goes through enumValueOf(), so that it can be compared with the plain
    // numbers kept as item data.
    mConnector->setValueConverters(
        category, [](const QVariant &data) { return data; },
        [](const QVariant &stored) { return QVariant(Tebil::enumValueOf(stored)); });
    mConnector->setElementStateFunction(channelMeta, whilePresent(preset(), outputItem(output, "speaker-channel-meta")));

    auto *eqGroup = new QGroupBox(page);
    eqGroup->setObjectName(QStringLiteral("channelEqGroup"));
    auto *eqLayout = new QVBoxLayout(eqGroup);
    eqLayout->setContentsMargins(0, 0, 0, 0);
    auto *preFir = new QCheckBox(tr("Pre-FIR"), eqGroup);
    preFir->setObjectName(QStringLiteral("preFirCheckBox"));
    // A preset without this value hides the check box, as there would be nothing for it to switch.
    mConnector->connectEditor(preFir, Tebik::TIAddr{QStringLiteral("output"), output, QStringLiteral("is-eq-pre-fir")},
                              [](const Proxy &proxy) {
                                  return proxy.value(proxy.address()).isValid() ? Connector::Enabled : Connector::Hidden;
                              });
    auto *model = new DeveloperEqTableModel(this);
    auto *eq = new EqEditor(eqGroup);
    eq->setup(preset(), model, tr("EQ"), Tebik::deviceOutputAddr(output), configRepo(), true);
    eq->setColumnWidths(kChannelEqColumns);
    eqLayout->addWidget(preFir);
    eqLayout->addWidget(eq);
    grid->addWidget(eqGroup, 4, 0, 1, 3);

    // Captures the page's index, so an EQ edit touches only the FIR of its own output.
    connect(model, &DeveloperEqTableModel::eqEffectivelyChanged, this, [this, output] { onEqChanged(output); });
    connect(add, &QPushButton::clicked, this, [this, add] { importMeasurement(add->property("OutputNo").toInt()); });
    connect(cleanUp, &QPushButton::clicked, this, &BasicConfigurationWidget::cleanUpMeasurements);
    // Uses currentIndexChanged, so the display also follows selections made by code, such as those
    // of selectMeasurement().
    connect(measurement, QOverload<int>::of(&QComboBox::currentIndexChanged), info, &MeasurementInfoDisplay::setMeasurement);
    // Uses activated, which Qt emits for choices by the user only. With currentIndexChanged, each
    // selectMeasurement() would write back into the preset.
    connect(measurement, QOverload<int>::of(&QComboBox::activated), this,
            [this, output](int row) { chooseMeasurement(output, row); });

    // These lists are read by output index, so each page must append exactly one entry, in the
    // order init() builds the pages.
    mMeasurementBoxes.append(measurement);
    mNewButtons.append(add);
    mCleanUpButtons.append(cleanUp);
    mChannelEqGroups.append(eqGroup);
    mEqEditors.append(eq);
    mPreFirDelayEditors.append(delay);
}

// Turns the chosen row into the ID in column 0 and stores that, since rows can shift when
// measurements are added or removed. The box needs no update here: the preset reports the new
// value and onValueChanged() selects the row.
void BasicConfigurationWidget::chooseMeasurement(int output, int row)
{
    if (!mMeasurements || row < 0)
        return;
    const int id = mMeasurements->data(mMeasurements->index(row, 0)).toInt();
    preset()->setValue(outputItem(output, "measurement-id"), id);
}

void BasicConfigurationWidget::importMeasurement(int output)
{
    const int id = Zuv::Sui::importCurveFiles(tr("Import Measurement"), mMeasurements, this,
                                              QStringLiteral("measurementPath"));
    // A negative ID means there is nothing to assign, and the output keeps its measurement.
    if (id < 0)
        return;
    preset()->setValue(outputItem(output, "measurement-id"), id);
}

void BasicConfigurationWidget::cleanUpMeasurements()
{
    MeasurementCleanUpDialog dialog(presetManager(), 0, this);
    Tebik::Prompt::instance().execDialog(dialog);
}

// Gives -1 for an ID that is not in the list; as a combo box index, that clears the selection.
int BasicConfigurationWidget::measurementRow(int id) const
{
    // Searched in the list itself: its first row is the flat response, ahead of the stored rows.
    if (!mMeasurements)
        return -1;
    for (int row = 0; row < mMeasurements->rowCount(); ++row) {
        if (mMeasurements->data(mMeasurements->index(row, 0)).toInt() == id)
            return row;
    }
    return -1;
}

// An index without a page is ignored. That can happen, as the index may come from a changed
// address or from the preset's own output count, which is not limited to the pages.
void BasicConfigurationWidget::selectMeasurement(int output)
{
    if (output < 0 || output >= mMeasurementBoxes.size())
        return;
    const Tebik::TIAddr addr = outputItem(output, "measurement-id");
    // A preset without the item is treated as if it held ID 0.
    const int id = preset()->contains(addr) ? preset()->value(addr).toInt() : 0;
    mMeasurementBoxes.at(output)->setCurrentIndex(measurementRow(id));
}

void BasicConfigurationWidget::selectAllMeasurements()
{
    const int n = preset()->childCount(Tebik::TIAddr{kSpeakersDevice}, QStringLiteral("output"));
    for (int i = 0; i < n; ++i)
        selectMeasurement(i);
}

// An edit of the EQ makes the output's computed FIR outdated, so its state is set to invalid. An
// imported FIR keeps its state, and a preset without the item is not given one. Changes during a
// refresh are ignored, or merely showing a preset would invalidate its filters.
void BasicConfigurationWidget::onEqChanged(int output)
{
    if (mUpdating)
        return;
    const Tebik::TIAddr code = outputItem(output, "crossover-fir").child(QStringLiteral("algorithm-id"));
    if (preset()->contains(code) && preset()->value(code).toInt() != FirState::imported)
        preset()->setValue(code, FirState::invalid);
}

void BasicConfigurationWidget::onValueChanged(const Tebik::TIAddr &addr)
{
    // The signal is connected in the constructor, before createHeaderWidget() has set up the
    // header, so early changes are dropped.
    if (addr.isEmpty() || !mMetadataGroup)
        return;
    const QString &tag = addr.last().tag;
    // Handled ahead of the mUpdating check, so the combined ID follows its two parts during a
    // refresh as well.
    if (tag == QLatin1String("speaker-component-id") || tag == QLatin1String("product-line-id")) {
        updateComponentIdFull();
        return;
    }
    if (mUpdating)
        return;
    // A new FIR state may have removed the reason for the overlay; the call does nothing unless
    // the overlay is up and no reason is left.
    if (tag == QLatin1String("algorithm-id")) {
        unblockIfResolved();
    } else if (tag == QLatin1String("samplerate")) {
        applySampleRate();
    } else if (tag == QLatin1String("required-hw-features")) {
        // The step mode of the delays is derived from the preset, so it is worked out again when
        // the required features change.
        applyDelayStepMode();
    } else if (tag == QLatin1String("measurement-id") && addr.size() >= 2
               && addr.at(addr.size() - 2).tag == QLatin1String("output")) {
        // The element before the last names the output: for output[2]/measurement-id below the
        // device it has index 2, so page 2 is updated. The tag is checked first, because the same
        // name under another parent would carry an unrelated index.
        selectMeasurement(addr.at(addr.size() - 2).index);
    }
}

// Sets the rate on all delay editors, not just this page's, so it repeats for each output. It is
// the only place in a refresh that does so, and it comes before afterRefresh() loads the delay
// values.
void BasicConfigurationWidget::updateOutputPage(int output)
{
    // Restores the previous value when the scope is left, even by an exception, so the guard
    // cannot stay on by accident.
    const QScopedValueRollback<bool> updating(mUpdating, true);
    selectMeasurement(output);
    applySampleRate();
}

// The order matters: the rate choices and the step mode have to be in place before refreshAll()
// loads the values, since refilling the rate box afterwards would lose its selection.
void BasicConfigurationWidget::afterRefresh()
{
    const QScopedValueRollback<bool> updating(mUpdating, true);
    updateSamplingRateChoice();
    applyDelayStepMode();
    mConnector->refreshAll();
    updateComponentIdFull();
}

// The EQ groups exist only now. Later changes of preset reach the titles through the signal
// connected in the constructor.
void BasicConfigurationWidget::afterInit()
{
    updateChannelEqTitles();
}

// Only one configuration type offers the choice; for the others the box is hidden and its entries
// are left alone.
void BasicConfigurationWidget::updateSamplingRateChoice()
{
    const bool visible = preset()->configTypeId() == kSelectableRateConfigType;
    mSamplingRateLabel->setVisible(visible);
    mSamplingRateBox->setVisible(visible);
    if (!visible)
        return;
    // clear() and the first addItem() both change the current index. Unblocked, that would look
    // like a choice of the first rate and could end up in the preset.
    const QSignalBlocker blocker(mSamplingRateBox);
    mSamplingRateBox->clear();
    for (const int code : kRateCodes)
        mSamplingRateBox->addItem(Tebik::Samplerate_::name(code), Tebik::Samplerate_::hertz(code));
}

// Runs when the rate changes and for each page of a refresh. The nominal latency needs the rate as
// well as the delays of the pages.
void BasicConfigurationWidget::applySampleRate()
{
    const double rate = Tebil::presetSampleRate(*preset());
    for (Tebik::DelayEditor *editor : std::as_const(mPreFirDelayEditors))
        editor->setSampleRate(rate);
    mLatencyEditor->setSampleRate(rate);
}

// The latency editor is left out, because createHeaderWidget() has set it to single-sample steps
// for good.
void BasicConfigurationWidget::applyDelayStepMode()
{
    const bool single = Tebil::singleSampleDelaySteps(*preset());
    for (Tebik::DelayEditor *editor : std::as_const(mPreFirDelayEditors))
        editor->setSingleSampleSteps(single);
}

// The title depends on the name of the preset's description; a preset without a description gets
// the plain title.
void BasicConfigurationWidget::updateChannelEqTitles()
{
    const bool restricted = preset()->description() && preset()->description()->name() == QLatin1String("vx4");
    const QString title = restricted ? tr("Channel EQ (NOT EXPORTED)") : tr("Channel EQ");
    for (QGroupBox *group : std::as_const(mChannelEqGroups))
        group->setTitle(title);
}

// Called when the user lifts the overlay, just before the base class refreshes and asks
// blockReason() again.
void BasicConfigurationWidget::recomputeFirRequested()
{
    invalidateGeneratedFirs(preset());
}

int BasicConfigurationWidget::blockReason() const
{
    // Measurements are chosen here, so stale measurement parameters do not block this tab.
    const int reason = firBlockReason(preset());
    // Reason 4 becomes 0 and leaves the tab open; any other reason is passed on unchanged.
    return reason == kMeasurementReasonBlock ? 0 : reason;
}

// Each pattern is copied on its own, so one that has no place in the target is logged and the
// others still go through. The EQ bands are copied as whole items, the rest as single values.
void BasicConfigurationWidget::copyTo(Tebik::DPreset *target)
{
    for (const char *pattern : {"/device/output[*]/delay", "/device/auto-pre-delay", "/device/output[*]/measurement-id",
                                "/device/output[*]/is-eq-pre-fir"})
        copyWherePossible(target, QString::fromLatin1(pattern), false);
    copyWherePossible(target, QStringLiteral("/device/output[*]/eq[*]"), true);
}
