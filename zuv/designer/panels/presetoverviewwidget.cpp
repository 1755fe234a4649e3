/*
 * Shows and edits the device side of a project (type, vendor, model, bridging) together with its
 * list of presets. Edits go to the project settings or the preset manager, and their signals bring
 * changes back into the widgets; the refreshing code uses blocked signals, or user-only signals
 * such as clicked and activated, so that a refresh is not taken for an edit. The list's current
 * row and the manager's working preset address follow each other in both directions. A new preset
 * first exists as a pending row and is stored only once its name is committed. The flag mCreating
 * is set during the steps that create it and is passed on with each change of the working address.
 */
#include "zuv/designer/panels/presetoverviewwidget.h"

#include "zuv/designer/customroutingmodedialog.h"
#include "zuv/designer/presetlist/hmxpresetlistview.h"
#include "zuv/designer/project/devicetypeselector.h"
#include "zuv/designer/project/projectmanagementui.h"
#include "zuv/tools/validatingdelegate.h"

#include "tebil/db/deviceconfiguration.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/designer/presetmanager.h"
#include "tebil/devconfig/devicetexts.h"

#include "tebik/config/devicefamily.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSqlError>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A bare declaration without a selector, used for the model id box. The same colour is spelt out
// in the two constants below, so the three have to be changed together.
const QString overviewGenericStyle = QStringLiteral("\n\t\tcolor: rgb(170, 0, 90);\n");
const QColor overviewGenericColour(170, 0, 90);
// The box alone: a bare colour would reach the list of its popup too and mark every vendor there.
const QString overviewGenericBoxStyle = QStringLiteral("QComboBox { color: rgb(170, 0, 90); }");
// Both the item data of "Custom..." and the stored bridging_mode. The fixed modes in
// bridgingItems() use 0 to 3, so a further fixed mode must not take 4.
constexpr int customBridgingMode = 4;
//! What the devices keep of a model name.
constexpr int modelNameLength = 23;

//! Vendors whose projects carry the generic model id 0xFFFF.
bool hasGenericModel(int vendorId)
{
    return Tebil::defaultModelIdForVendor(vendorId) == 0xFFFF;
}

/*!
 * The name editor of the preset list: the overview stores what was typed,
 * so the editor itself writes nothing into the model.
 */
class PresetNameDelegate : public HmxPresetListDelegate
{
public:
    using HmxPresetListDelegate::HmxPresetListDelegate;
    // The text reaches the overview through the delegate's commitData signal instead, which ends
    // in onNameCommitted().
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

    // The item views' editor has no frame, and on a new row's empty name
    // nothing showed that the list waits for one.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = HmxPresetListDelegate::createEditor(parent, option, index);
        if (auto *lineEdit = qobject_cast<QLineEdit *>(editor))
            lineEdit->setFrame(true);
        return editor;
    }
};

} // namespace

// One to 23 characters: a first one, up to 21 in the middle and a last one, 1 + 21 + 1 = 23, which
// has to agree with modelNameLength. The first and last must be visible characters, so "Amp 2"
// passes while "Amp " does not. The optional group lets a single character pass.
const QString PresetOverviewWidget::strictNameExpression =
    QStringLiteral("[[:graph:]\\xc0-\\xff](?:[[:print:]\\xc0-\\xff]{0,21}[[:graph:]\\xc0-\\xff])?");
// The strict expression made optional as a whole, so that an empty name passes too.
const QString PresetOverviewWidget::lenientNameExpression =
    QStringLiteral("(?:[[:graph:]\\xc0-\\xff](?:[[:print:]\\xc0-\\xff]{0,21}[[:graph:]\\xc0-\\xff])?)?");

// Pairs each text with the bridging_mode it stands for, so the position in the box carries no
// meaning. An empty list means that the device type offers no choice, and fillBridgingBox() then
// hides the box.
QList<QPair<QString, int>> PresetOverviewWidget::bridgingItems(int deviceTypeId)
{
    static const QList<int> hidden{64, 65, 130, 134, 135, 138, 140, 146, 154, 176};
    if (hidden.contains(deviceTypeId))
        return {};
    QList<QPair<QString, int>> items;
    const QString single = tr("Single Ended");
    switch (deviceTypeId) {
    case 128: case 129: case 133: case 139: case 144: case 150: case 151: case 155: case 156:
        items = {{single, 0}, {tr("Bridge Tied Load 1(+)+2(-)"), 1}};
        break;
    case 132:
        items = {{single, 0}, {tr("Bridge Tied Load 2(+)+3(-)"), 1}};
        break;
    case 143: case 149:
        items = {{single, 0}, {tr("Bridge Tied Load 3(+)+4(-)"), 1}};
        break;
    case 136: case 145: case 152: case 153: case 157:
        items = {{tr("All Outputs SE"), 0},
                 {tr("1(+)+2(-) BTL, 3+4 SE"), 1},
                 {tr("1+2 SE, 3(+)+4(-) BTL"), 2},
                 {tr("1(+)+2(-) BTL, 3(+)+4(-) BTL"), 3}};
        break;
    // A type that is neither hidden nor listed above still gets "Single Ended" and, below,
    // "Custom...".
    default:
        items = {{single, 0}};
        break;
    }
    items.append({tr("Custom..."), customBridgingMode});
    return items;
}

// The configuration lists a source for each hardware output; the text turns this round and gives
// one line per source. With the sources 0, 0, 1, -1 the first line covers source 0 on outputs 0
// and 1, the second source 1 on output 2, and output 3 is left out. The map keeps the lines in
// order of source.
QString PresetOverviewWidget::routingText(const QJsonObject &configuration)
{
    const QList<Tebil::OutputRoute> routes = Tebil::parseDeviceConfiguration(configuration).routing;
    QMap<int, QList<QPair<int, bool>>> bySource;
    for (int hardware = 0; hardware < routes.size(); ++hardware) {
        // A negative source marks an output that is not routed.
        if (routes.at(hardware).source >= 0)
            bySource[routes.at(hardware).source].append({hardware, routes.at(hardware).phaseInvert});
    }
    QStringList lines;
    for (auto it = bySource.cbegin(); it != bySource.cend(); ++it)
        lines << outputRoutingText(it.key(), it.value());
    return lines.join(QLatin1Char('\n'));
}

PresetOverviewWidget::PresetOverviewWidget(PresetManager *model, Tebil::ProjectSettings *settings,
                                           ProjectManagementUI *projectManagement,
                                           const Tebil::VendorInformation *vendors, QWidget *parent)
    : QWidget(parent)
    , mModel(model)
    , mSettings(settings)
    , mProjectManagement(projectManagement)
    , mVendors(vendors)
    , mNameValidator(new QRegularExpressionValidator(this))
    , mModelIdTimer(new QTimer(this))
{
    // Has to come first: the connections below need the widgets. It also sets the list's model and
    // delegate, and a model set later would bring a new selection model, leaving the
    // currentChanged connection on the old one.
    buildUi();
    mModelIdTimer->setSingleShot(true);
    mModelIdTimer->setInterval(90);

    mDeviceTypeSelector->setup(mModel, mProjectManagement);
    connect(mHardwareVersionBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PresetOverviewWidget::onHardwareVersionPicked);
    connect(mVendorBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PresetOverviewWidget::onVendorPicked);
    // Each change starts the timer anew, so a run of steps or digits ends in a single write, 90 ms
    // after the last one.
    connect(mModelIdBox, QOverload<int>::of(&QSpinBox::valueChanged), mModelIdTimer,
            QOverload<>::of(&QTimer::start));
    connect(mModelIdTimer, &QTimer::timeout, this,
            [this] { mSettings->setValue(QStringLiteral("model_id"), mModelIdBox->value()); });
    // With a validator set, the edit emits this only for text the validator accepts, so a refused
    // name is not stored.
    connect(mModelNameEdit, &QLineEdit::editingFinished, this,
            [this] { mSettings->setValue(QStringLiteral("model_name"), mModelNameEdit->text()); });
    // clicked comes from the user alone; the setChecked() in refreshVendorAndModel() does not
    // write the value back.
    connect(mUserSelectionBox, &QCheckBox::clicked, this, [this](bool checked) {
        mSettings->setValue(QStringLiteral("is_full_user_selection_mode"), checked);
    });
    // activated is not emitted when code changes the box, so fillBridgingBox() can clear and
    // refill it without asking the user about a conversion.
    connect(mBridgingBox, QOverload<int>::of(&QComboBox::activated), this,
            &PresetOverviewWidget::onBridgingModeActivated);
    connect(mDefaultAction, &QAction::triggered, this, [this] { addPreset(false); });
    connect(mCloneAction, &QAction::triggered, this, [this] { addPreset(true); });

    // An invalid index comes when onWorkingPresetAddrChanged() clears the selection; passing it on
    // would set the working preset to row -1.
    connect(mPresetList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    onCurrentRowChanged(current.row());
            });
    connect(mPresetList, &HmxPresetListView::deleteRequested, this, &PresetOverviewWidget::onDeleteRequested);
    connect(mPresetList, &HmxPresetListView::presetSwapRequested, this, &PresetOverviewWidget::onPresetSwapRequested);
    connect(mPresetList->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this](QWidget *editor) {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            onNameCommitted(mPresetList->currentIndex().row(), line->text());
    });

    connect(mModel, &PresetManager::projectLoaded, this, &PresetOverviewWidget::onProjectLoaded);
    connect(mModel, &PresetManager::deviceTypeChanged, this, [this] {
        updateVisibility();
        updateHardwareVersionBox();
        fillBridgingBox();
    });
    connect(mModel, &PresetManager::workingPresetAddrChanged, this,
            &PresetOverviewWidget::onWorkingPresetAddrChanged);
    // Only an address without an object names a row of the list.
    connect(mModel, &PresetManager::finishedImportingPresets, this, [this] {
        const Hmx::PresetAddr addr = mModel->workingPresetAddr();
        if (!addr.object)
            selectRow(addr.row);
    });
    // The device type counts as well because its id is part of the prefix shown in the model id
    // box.
    connect(mSettings, &Tebik::SqlSingeltonTable::somethingChanged, this, [this](const QString &column) {
        if (column == QLatin1String("vendor_id") || column == QLatin1String("device_type_id")
            || column == QLatin1String("model_id"))
            refreshVendorAndModel();
    });

    // The connections are already in place, so a change of the current row here reaches
    // onCurrentRowChanged() and sets the working preset. It also has to precede checkSelection(),
    // which reports a list without a current row.
    selectRow(0);
    // Has to run before refreshVendorAndModel(), which looks up the stored vendor among these
    // items.
    fillVendors();
    checkSelection();
    fillBridgingBox();
    updateHardwareVersionBox();
    updateVisibility();
    refreshVendorAndModel();
}

void PresetOverviewWidget::buildUi()
{
    resize(250, 498);
    setMinimumSize(250, 220);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("vboxLayout"));
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(6, margins.top(), 6, margins.bottom());

    mDeviceTypeSelector = new DeviceTypeSelector(this);
    mDeviceTypeSelector->setObjectName(QStringLiteral("deviceTypeSelector"));
    mDeviceTypeSelector->setToolTip(tr("Device Type"));
    layout->addWidget(mDeviceTypeSelector);

    mHardwareVersionBox = new Tebik::CautiousComboBox(this);
    mHardwareVersionBox->setObjectName(QStringLiteral("hardwareVersionBox"));
    mHardwareVersionBox->addItems({tr("Any DSP Version"), tr("Requires DSP v4")});
    mHardwareVersionBox->setToolTip(tr("Required Hardware Version"));
    layout->addWidget(mHardwareVersionBox);

    mModelUi = new QWidget(this);
    mModelUi->setObjectName(QStringLiteral("modelUi"));
    auto *form = new QFormLayout(mModelUi);
    form->setObjectName(QStringLiteral("formLayout_2"));
    form->setContentsMargins(0, 0, 0, 0);
    // The panel is narrow: a field that does not fit beside its label goes below it.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    mVendorLabel = new QLabel(tr("Vendor"), mModelUi);
    mVendorLabel->setObjectName(QStringLiteral("vendorLabel"));
    mVendorBox = new Tebik::CautiousComboBox(mModelUi);
    mVendorBox->setObjectName(QStringLiteral("vendorComboBox"));
    mVendorLabel->setBuddy(mVendorBox);
    form->addRow(mVendorLabel, mVendorBox);
    mIdLabel = new QLabel(tr("Model Id"), mModelUi);
    mIdLabel->setObjectName(QStringLiteral("idLabel"));
    mModelIdBox = new Tebik::CautiousSpinBox(mModelUi);
    mModelIdBox->setObjectName(QStringLiteral("modelIdSpinBox"));
    mModelIdBox->setDisplayIntegerBase(16);
    // Zero cannot be entered; the upper end, 0xFFFF, is the generic id.
    mModelIdBox->setRange(1, 0xFFFF);
    // Stands only until refreshVendorAndModel() puts the vendor, the device type and the leading
    // zeros into the prefix.
    mModelIdBox->setPrefix(QStringLiteral("0x"));
    mModelIdBox->setToolTip(tr("Vendor Id : Type Id : Product Id"));
    mIdLabel->setBuddy(mModelIdBox);
    form->addRow(mIdLabel, mModelIdBox);
    mModelLabel = new QLabel(tr("Model Name"), mModelUi);
    mModelLabel->setObjectName(QStringLiteral("modelLabel"));
    mModelNameEdit = new QLineEdit(mModelUi);
    mModelNameEdit->setObjectName(QStringLiteral("modelNameEdit"));
    mModelNameEdit->setMaxLength(modelNameLength);
    mModelNameEdit->setToolTip(tr("Name of the product") + QLatin1Char('\n')
                               + Tebil::nameLengthRefusal(modelNameLength));
    mModelNameEdit->setPlaceholderText(tr("Enter a name here"));
    // Wide enough for the placeholder; the form puts the field below its label when that does not fit.
    mModelNameEdit->setMinimumWidth(mModelNameEdit->fontMetrics().horizontalAdvance(mModelNameEdit->placeholderText())
                                    + 16);
    mModelNameEdit->setValidator(mNameValidator);
    Tebik::repolishOnValidation(mModelNameEdit, Tebik::lengthRefusal(modelNameLength));
    Tebik::showStartWhenLeft(mModelNameEdit);
    mModelLabel->setBuddy(mModelNameEdit);
    // Below its label across the whole row: a field beside the label, or wrapped below it, keeps to the field
    // column, too narrow to show the whole name the devices keep.
    form->addRow(mModelLabel);
    form->addRow(mModelNameEdit);
    mUserSelectionLabel = new QLabel(tr("L/R by user"), mModelUi);
    mUserSelectionLabel->setObjectName(QStringLiteral("extendedUserInputSelectionLabel"));
    mUserSelectionLabel->setToolTip(tr("Check this to allow the user to select individual channels of an input type "
                                       "(e.g. AES 2).\nrequires FW >= 1.2.0.0"));
    mUserSelectionBox = new QCheckBox(mModelUi);
    mUserSelectionBox->setObjectName(QStringLiteral("extendedUserInputSelectionBox"));
    mUserSelectionBox->setToolTip(
        tr("<html><head/><body><p>Check this to allow the user to select individual channels of an input type (e.g. "
           "AES 2).</p><p>requires FW &gt;= 1.2.0.0</p></body></html>"));
    mUserSelectionLabel->setBuddy(mUserSelectionBox);
    form->addRow(mUserSelectionLabel, mUserSelectionBox);
    layout->addWidget(mModelUi);

    mBridgingBox = new Tebik::CautiousComboBox(this);
    mBridgingBox->setObjectName(QStringLiteral("bridgingModeBox"));
    mBridgingBox->setToolTip(tr("Bridging Mode"));
    layout->addWidget(mBridgingBox);
    // The text is a placeholder; selectBridgingMode() sets the real one before the label is
    // needed, and hides the label for modes other than the custom one.
    mRoutingLabel = new QLabel(QStringLiteral("x->y, a->b"), this);
    mRoutingLabel->setObjectName(QStringLiteral("customRoutingLabel"));
    mRoutingLabel->setWordWrap(true);
    mRoutingLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(mRoutingLabel);

    mPresetList = new HmxPresetListView(this);
    mPresetList->setObjectName(QStringLiteral("presetList"));
    // A view does not take ownership of its delegate, hence the list as its parent.
    mPresetList->setItemDelegate(new PresetNameDelegate(mPresetList));
    mPresetList->setModel(mModel->presetListModel());
    // The column with the names, the same one addPreset() opens for editing.
    mPresetList->setModelColumn(1);
    layout->addWidget(mPresetList);

    mNewButton = new QPushButton(QIcon(QStringLiteral(":/icons-mono/plus32.png")), tr("New"), this);
    mNewButton->setObjectName(QStringLiteral("newButton"));
    auto *menu = new QMenu(mNewButton);
    mDefaultAction = menu->addAction(QIcon(QStringLiteral(":/icons-mono/paperplus32.png")), tr("Default Preset"));
    // A copy, not the new page with lines in it: beside the new page that reads as the same entry.
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    // Without a style or its icon provider the entry appears with its text alone.
    mCloneAction = menu->addAction(style && style->iconProvider() ? style->icon(QStringLiteral("copy"), 3) : QIcon(),
                                   tr("Clone Current Preset"));
    mNewButton->setMenu(menu);
    layout->addWidget(mNewButton);

    // The tab order follows the layout from top to bottom and needs a change when a field is moved
    // or added.
    setTabOrder(mDeviceTypeSelector, mHardwareVersionBox);
    setTabOrder(mHardwareVersionBox, mVendorBox);
    setTabOrder(mVendorBox, mModelIdBox);
    setTabOrder(mModelIdBox, mModelNameEdit);
    setTabOrder(mModelNameEdit, mUserSelectionBox);
    setTabOrder(mUserSelectionBox, mBridgingBox);
    setTabOrder(mBridgingBox, mPresetList);
    setTabOrder(mPresetList, mNewButton);
}

int PresetOverviewWidget::configType() const
{
    return Tebil::configTypeForDeviceType(mModel->deviceTypeId());
}

QJsonObject PresetOverviewWidget::deviceConfiguration() const
{
    // Mode 5 belongs to no item of bridgingItems(), so without settings selectBridgingMode() falls
    // back to the first entry.
    return mSettings ? mSettings->deviceConfiguration() : QJsonObject{{QStringLiteral("bridging_mode"), 5}};
}

void PresetOverviewWidget::updateVisibility()
{
    const int deviceType = mModel->deviceTypeId();
    // These two device types have no vendor or model to edit, so the vendor is put back to 255,
    // the "NOT SET" entry. The comparison below avoids a write when it already has that value.
    const bool noModel = deviceType == 64 || deviceType == 134;
    mModelUi->setVisible(!noModel);
    if (noModel && mSettings->vendorId() != 255)
        mSettings->setValue(QStringLiteral("vendor_id"), 255);
    // With configuration type 4000 the model id is hidden and the name field serves as the packet
    // name.
    const bool packet = configType() == 4000;
    mModelIdBox->setVisible(!packet);
    mIdLabel->setVisible(!packet);
    mModelLabel->setText(packet ? tr("Packet Name") : tr("Model Name"));
    const bool userSelection = Tebil::isHmxDeviceType(deviceType);
    mUserSelectionBox->setVisible(userSelection);
    mUserSelectionLabel->setVisible(userSelection);
}

void PresetOverviewWidget::updateHardwareVersionBox()
{
    const bool shown = Tebil::isHmxModuleDeviceType(mModel->deviceTypeId());
    mHardwareVersionBox->setVisible(shown);
    if (!shown)
        return;
    // Unblocked, setting the index would run onHardwareVersionPicked(), which writes the setting
    // and, for index 0, also repairs the project.
    const QSignalBlocker blocker(mHardwareVersionBox);
    mHardwareVersionBox->setCurrentIndex((mSettings->requiredHwFeatures() & 0x100u) ? 1 : 0);
}

void PresetOverviewWidget::onHardwareVersionPicked(int index)
{
    quint32 features = mSettings->requiredHwFeatures();
    // Only bit 0x100 changes and the other features stay: 0x003 becomes 0x103 for index 1, and
    // 0x103 becomes 0x003 for index 0.
    features = index == 1 ? (features | 0x100u) : (features & ~0x100u);
    mSettings->setValue(QStringLiteral("required_hw_features"), features);
    // Runs only when the requirement is dropped, and after the new value has been handed to the
    // settings.
    if (index == 0)
        mModel->checkAndRepairProject();
}

void PresetOverviewWidget::fillVendors()
{
    const QSignalBlocker blocker(mVendorBox);
    mVendorBox->clear();
    mVendorBox->addItem(tr("NOT SET"), 255);
    mVendorBox->setItemData(0, overviewGenericColour, Qt::ForegroundRole);
    // Without registered vendors the built-in one is still known.
    const Tebil::VendorInformation builtIn;
    const Tebil::VendorInformation &vendors = mVendors ? *mVendors : builtIn;
    for (int id : vendors.knownVendorIds())
        mVendorBox->addItem(vendors.vendorName(uchar(id)), id);
    // A stored vendor that is not among the items gives -1, which leaves the box without a
    // selection.
    mVendorBox->setCurrentIndex(mVendorBox->findData(int(Tebil::ProjectSettings::vendorId(mSettings))));
}

void PresetOverviewWidget::onVendorPicked(int index)
{
    const int vendor = mVendorBox->itemData(index).toInt();
    const bool packet = configType() == 4000;
    // A vendor without ids of its own forces the generic id, and a packet otherwise gets 1. In the
    // remaining case the id stays as it is: coming from a generic vendor it is still 0xFFFF, which
    // refreshVendorAndModel() marks in colour but leaves open to editing.
    if (hasGenericModel(vendor))
        mSettings->setValue(QStringLiteral("model_id"), 0xFFFF);
    else if (packet)
        mSettings->setValue(QStringLiteral("model_id"), 1);
    mSettings->setValue(QStringLiteral("vendor_id"), vendor & 0xFF);
    // Comes after both writes, so that the check works on the new vendor and id.
    if (packet)
        mModel->checkAndRepairProject();
}

void PresetOverviewWidget::refreshVendorAndModel()
{
    // Drops a write still waiting in the timer, as the box is about to take the stored id.
    mModelIdTimer->stop();
    const int vendor = Tebil::ProjectSettings::vendorId(mSettings);
    const int modelId = mSettings->modelId();
    {
        // Unblocked, a changed value would start the timer and write the id back to the settings.
        const QSignalBlocker blocker(mModelIdBox);
        mModelIdBox->setValue(modelId);
        // The spin box shows hexadecimal numbers without leading zeros, so the prefix supplies
        // them. Vendor 10, type 144 and id 0x2b give two digits and the prefix "0x0a:0090:00",
        // shown together as "0x0a:0090:002b". The value has to be set first, since the digits are
        // counted from the text it produces.
        const int digits = mModelIdBox->cleanText().size();
        mModelIdBox->setPrefix(QStringLiteral("0x%1:%2:%3")
                                   .arg(vendor, 2, 16, QLatin1Char('0'))
                                   .arg(Tebil::settingsDeviceTypeId(*mSettings), 4, 16, QLatin1Char('0'))
                                   .arg(QString(std::max(0, 4 - digits), QLatin1Char('0'))));
    }
    // The vendor decides whether the id is locked, the id itself whether it is marked as generic.
    // An id of 0xFFFF under a vendor with its own ids is therefore coloured but can be edited.
    const bool fixed = hasGenericModel(vendor);
    mModelIdBox->setEnabled(!fixed);
    const bool generic = modelId == 0xFFFF;
    mModelIdBox->setStyleSheet(generic ? overviewGenericStyle : QString());
    // A disabled field says why it takes no input.
    mModelIdBox->setToolTip(fixed     ? tr("Generic Model ID for device type.\nThe chosen vendor has no model ids of "
                                           "its own: choose one that has to change it.")
                            : generic ? tr("Generic Model ID for device type,\nchange for DDD export.")
                                      : tr("Vendor Id : Type Id : Product Id"));
    {
        const QSignalBlocker blocker(mModelNameEdit);
        mModelNameEdit->setText(mSettings->modelName());
        // Set anew, the text scrolls to its end: a field the user is not in reads from its first letters.
        if (!mModelNameEdit->hasFocus())
            mModelNameEdit->home(false);
    }
    {
        const QSignalBlocker blocker(mVendorBox);
        mVendorBox->setCurrentIndex(mVendorBox->findData(vendor));
    }
    mVendorBox->setStyleSheet(mSettings && vendor < 255 ? QString() : overviewGenericBoxStyle);
    mUserSelectionBox->setChecked(mSettings->isFullUserSelectionMode());
    chooseNameExpression();
}

void PresetOverviewWidget::chooseNameExpression()
{
    // A project with a model id of its own needs a name; a packet or a project with the generic id
    // may leave it empty. This depends on the stored id, so it has to be called again whenever the
    // id or the configuration type changes.
    const bool strict = configType() != 4000 && mSettings->modelId() != 0xFFFF;
    mNameValidator->setRegularExpression(QRegularExpression(strict ? strictNameExpression : lenientNameExpression));
}

void PresetOverviewWidget::fillBridgingBox()
{
    const QList<QPair<QString, int>> items = bridgingItems(mModel->deviceTypeId());
    if (items.isEmpty()) {
        mBridgingBox->hide();
        mRoutingLabel->hide();
        return;
    }
    // Has to happen before selectBridgingMode(), which shows the routing text only while the box
    // is not hidden.
    mBridgingBox->show();
    mBridgingBox->clear();
    for (const QPair<QString, int> &item : items)
        mBridgingBox->addItem(item.first, item.second);
    selectBridgingMode();
}

void PresetOverviewWidget::selectBridgingMode()
{
    const QJsonObject configuration = deviceConfiguration();
    const int mode = mSettings ? Tebil::parseDeviceConfiguration(configuration).bridgingMode : 5;
    const int index = mBridgingBox->findData(mode);
    // A stored mode the device type does not offer shows as the first entry; the stored value
    // itself is not changed.
    mBridgingBox->setCurrentIndex(index < 0 ? 0 : index);
    // isHidden() rather than isVisible(): the latter is also false while the parent has not been
    // shown yet, as during construction, and the routing text would then be missing.
    const bool custom = mode == customBridgingMode && !mBridgingBox->isHidden();
    mRoutingLabel->setVisible(custom);
    if (custom)
        mRoutingLabel->setText(routingText(configuration));
}

void PresetOverviewWidget::onBridgingModeActivated(int index)
{
    const int mode = mBridgingBox->itemData(index).toInt();
    const QJsonObject current = deviceConfiguration();
    const Tebil::DeviceConfiguration parsed = Tebil::parseDeviceConfiguration(current);
    // Choosing the current mode again changes nothing, except for the custom one, where it reopens
    // the dialog to edit the routing.
    if (mode == parsed.bridgingMode && mode != customBridgingMode)
        return;
    // A fixed mode is described by its number alone; only the custom one adds a routing below.
    QJsonObject configuration{{QStringLiteral("bridging_mode"), mode}};
    if (mode == customBridgingMode) {
        // The dialog starts from the routing in force, so a custom one can begin as a variation of
        // the present mode.
        Tebik::AmplifierRouting routing;
        routing.bridgingMode = parsed.bridgingMode;
        for (const Tebil::OutputRoute &route : parsed.routing)
            routing.routes.append(Tebik::HardwareOutputRoute{route.source, route.phaseInvert});
        CustomRoutingModeDialog dialog(mModel->deviceTypeId(), routing, this);
        if (Tebik::Prompt::instance().execDialog(dialog) != QDialog::Accepted) {
            // The box already shows the entry the user picked, so the stored mode has to be
            // selected again.
            selectBridgingMode();
            return;
        }
        configuration.insert(QStringLiteral("routing"), dialog.routingJson());
    }

    QMessageBox box(this);
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(tr("Changing Device Configuration"));
    box.setText(tr("Should I convert the presets in the current project to the new bridging mode?"));
    // Both buttons have the accept role, so the answer is told apart by the button itself and not
    // by its role. Any other answer leaves the configuration alone.
    QPushButton *convert = box.addButton(tr("Convert to New Configuration"), QMessageBox::AcceptRole);
    QPushButton *startNew = box.addButton(tr("Start a New Project"), QMessageBox::AcceptRole);
    box.addButton(tr("Cancel"), QMessageBox::RejectRole);
    QAbstractButton *answer = Tebik::Prompt::instance().exec(box);
    if (answer == convert) {
        mModel->setDeviceConfiguration(configuration);
    } else if (answer == startNew && mProjectManagement) {
        mProjectManagement->newProject([this, &configuration] { mModel->setDeviceConfiguration(configuration); });
    }
    // Whatever the answer, the box goes back to what the settings hold: after Cancel that is the
    // previous mode.
    selectBridgingMode();
}

void PresetOverviewWidget::selectRow(int row)
{
    selectListRow(mPresetList, row);
}

void PresetOverviewWidget::onCurrentRowChanged(int row)
{
    Tebil::HmxpPresetListSqlModel *list = mModel->presetListModel();
    // Tells whether the row being left is a pending one, so it has to be read before the address
    // changes. With stored rows 0 to 2 and a pending row 3, going from row 3 to row 1 gives 3 == 4
    // - 1 and the pending row is discarded. When addPreset() moves from row 1 to the new row 3,
    // the address is still 1 and the row stays.
    const bool uncommitted = list->appendPending() && mModel->workingPresetAddr().row == list->rowCount() - 1;
    mModel->setWorkingPresetAddr(Hmx::PresetAddr{nullptr, row}, mCreating);
    // Only after the working address has moved on, so that it does not point at a row that is
    // going away.
    if (uncommitted)
        list->clearAppendPending();
    checkSelection();
}

void PresetOverviewWidget::addPreset(bool clone)
{
    // The callback may run after the widget is gone; the guarded pointer is then null and the
    // callback returns at once.
    const QPointer<PresetOverviewWidget> self(this);
    mModel->schedulePresetWrite([self, clone] {
        if (!self)
            return;
        Tebil::HmxpPresetListSqlModel *list = self->mModel->presetListModel();
        // Stays set while the new row is selected, so that onCurrentRowChanged() passes it on with
        // the address. Each way out of the callback past this point has to reset it.
        self->mCreating = true;
        list->appendRow();
        if (!list->appendPending()) {
            // Without its own row, the name typed next would rename the last preset.
            qCritical() << "No row for a new preset:" << list->lastError().text();
            self->mCreating = false;
            return;
        }
        const int last = list->rowCount() - 1;
        self->selectRow(last);
        // Opens the name editor on the pending row. The preset is stored only when that editor
        // commits, in onNameCommitted().
        self->mPresetList->edit(list->index(last, 1));
        // The only difference between the two menu entries: a clone keeps the contents of the
        // working preset, and these are stored once the name is committed.
        if (!clone)
            self->mModel->resetWorkingPresetToDefault();
        self->mModel->freeWorkingPresetId();
        self->mCreating = false;
    });
}

void PresetOverviewWidget::onNameCommitted(int row, const QString &text)
{
    Tebil::HmxpPresetListSqlModel *list = mModel->presetListModel();
    // Separates naming a new preset from renaming a stored one: only the last row can be the
    // pending one.
    if (list->appendPending() && row == list->rowCount() - 1) {
        mCreating = true;
        // A new name loses its outer blanks, and one made of blanks alone is replaced by a
        // default. Refusing it, as for a rename below, would leave the new preset without a stored
        // row.
        const QString trimmed = text.trimmed();
        const QString name = trimmed.isEmpty() ? tr("<Unnamed Preset>") : trimmed;
        if (trimmed.isEmpty())
            Tebik::showStatusMessage(
                this, tr("A preset name cannot be empty: the new preset is named \"%1\".").arg(name));
        // Stores the working preset under the name, which turns the pending row into a real one. A
        // failure here or in the reread below ends the program through qFatal().
        if (!list->addPreset(name, *mModel->workingPreset())) {
            qCritical() << "onEditingFinished: setRecord failed:" << list->lastError().text();
            qFatal("Aborting programme.");
        }
        if (!list->select()) {
            qCritical() << "onEditingFinished: select failed:" << list->lastError().text();
            qFatal("Aborting programme.");
        }
        // Chosen again after the list has been reread, with mCreating still set so that the
        // working preset's address is passed on as part of the creation.
        selectRow(row);
        mCreating = false;
        return;
    }
    if (text.trimmed().isEmpty()) {
        // A blank row could not be told from the others, nor chosen by its name.
        Tebik::showStatusMessage(this,
                                 tr("A preset name cannot be empty: \"%1\" keeps its name.").arg(list->nameAt(row)));
        return;
    }
    if (!list->setName(row, text))
        qCritical() << "Setting name in database failed:" << list->lastError().text();
}

void PresetOverviewWidget::onDeleteRequested(int row)
{
    // Read before the removal, which can itself move the current row.
    const int current = mPresetList->currentIndex().row();
    mModel->removePreset(row);
    // Keeps the same preset current where it still exists. With row 2 removed, current row 1 stays
    // 1 and row 4 becomes 3. If row 2 itself was current, row 1 follows; removing current row 0
    // selects the new row 0.
    selectRow(current < row ? current : std::max(current - 1, 0));
    checkSelection();
}

void PresetOverviewWidget::onPresetSwapRequested(int rowA, int rowB)
{
    const int current = mPresetList->currentIndex().row();
    mModel->swapPresets(rowA, rowB);
    // The selection follows the preset and not the position: with rows 1 and 3 swapped, current
    // row 1 becomes 3, row 3 becomes 1, and row 2 stays.
    selectRow(current == rowA ? rowB : current == rowB ? rowA : current);
    checkSelection();
}

void PresetOverviewWidget::onWorkingPresetAddrChanged(Hmx::PresetAddr addr)
{
    // An address with an object lies outside the list, so there is no current row to clone and the
    // selection is cleared.
    mCloneAction->setEnabled(!addr.object);
    if (addr.object) {
        mPresetList->setCurrentIndex(QModelIndex());
        // The comparison ends the circle: a row picked in the list sets the working address, whose
        // signal comes back here and finds the row already current.
        mPresetList->clearSelection();
    } else if (mPresetList->currentIndex().row() != addr.row) {
        selectRow(addr.row);
    }
}

void PresetOverviewWidget::onProjectLoaded()
{
    // The list starts over at its first preset, and the fields below are reread from the settings
    // of the loaded project.
    selectRow(0);
    fillBridgingBox();
    refreshVendorAndModel();
    updateHardwareVersionBox();
}

void PresetOverviewWidget::checkSelection()
{
    // Only reports the state and does not mend it; callers have to select a row beforehand.
    if (!mPresetList->currentIndex().isValid())
        qCritical() << "No reference preset selected. The UI state may be inconsistent.";
}
