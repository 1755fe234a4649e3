/*
 * Builds the editing pane for one riggable device and renews its variable part when the shown
 * object or its base setup changes. setObject() stores the device, points the pane's connector at
 * it and calls refresh(), which recreates component rows and parameter editors and then loads the
 * bound widgets. Weight, count and setup parameters share that connector, while each row carries
 * its own. The tilt box outlives the rows but borrows the last row's connector, so each row
 * rebuild has to bind it again. The splay buttons get their actions in refresh(), so the action
 * manager has to be set before setObject().
 */
#include "zuv/dadui/deviceeditor/clustercomponenteditor.h"

#include "zuv/dadui/deviceeditor/deviceactionmanager.h"
#include "zuv/dadui/rigging/riggingsubeditor.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/speakerdefs/systems/setupparameters.h"

#include "tebik/widgets/inputs/actionpushbutton.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

QIcon clusterEditorIcon(const QString &name)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? style->icon(name, 0, QString()) : QIcon();
}

} // namespace

//! One component's fields, bound to the component through its own connector.
struct ClusterComponentEditor::ComponentRow
{
    ComponentRow(ClusterComponentEditor *editor, Tebil::RiggableDeviceObject::ComponentProxyPtr componentProxy);
    ~ComponentRow();

    QDoubleSpinBox *gainBox;
    QComboBox *filterSettingBox;
    QLineEdit *typeField;
    Tebil::RiggableDeviceObject::ComponentProxyPtr proxy;
    QWidget *rowWidget;
    std::unique_ptr<WidgetModelConnector> connector;
};

ClusterComponentEditor::ComponentRow::ComponentRow(ClusterComponentEditor *editor,
                                                   Tebil::RiggableDeviceObject::ComponentProxyPtr componentProxy)
    : gainBox(new Tebik::CautiousDoubleSpinBox)
    , filterSettingBox(new Tebik::CautiousComboBox)
    , typeField(new QLineEdit)
    , proxy(std::move(componentProxy))
    , rowWidget(new QWidget(editor))
    , connector(std::make_unique<WidgetModelConnector>())
{
    // The three fields are created without a parent, and this layout hands them to rowWidget. That
    // has to precede the setVisible() calls below, which could otherwise open a parentless field
    // as a window of its own.
    auto *layout = new QHBoxLayout(rowWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(typeField, 1);
    layout->addWidget(filterSettingBox);
    layout->addWidget(gainBox);
    typeField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rowWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    gainBox->setSuffix(QStringLiteral(" dB"));
    gainBox->setDecimals(1);
    gainBox->setRange(-200, 20);

    const Tebil::SpeakerComponentDescription description = proxy->componentDescription();
    const QStringList settings = description.filterSettings();
    filterSettingBox->setVisible(settings.size() > 1);
    {
        const QSignalBlocker blocker(filterSettingBox);
        filterSettingBox->clear();
        // Each item carries its own index as data, so the component's filter setting serves as
        // index and as value: with settings {A, B}, setting 1 selects B.
        for (int i = 0; i < settings.size(); ++i)
            filterSettingBox->addItem(settings.at(i), i);
        filterSettingBox->setCurrentIndex(proxy->filterSetting());
    }
    // A null owner counts as having no DSP of its own, so a category 0 component without an owner
    // still shows its gain.
    const bool ownDsp = proxy->owner() && proxy->owner()->hasOwnDsp();
    gainBox->setVisible(proxy->category() == 0 && !ownDsp);

    connector->bindReadOnlyLineEdit(QStringLiteral("calc.component_type_string"), typeField);
    connector->bindDoubleSpinBox(QStringLiteral("gain"), gainBox);
    connector->bindComboBox(QStringLiteral("filter_setting"), filterSettingBox);
    const std::pair<Tebil::AbstractPersistentObject *, QString> target = proxy->fieldTarget();
    connector->setObject(target.first, target.second);
    // refresh() loads the pane's connector alone, so a row has to fill its own fields here.
    connector->updateWidgets();
}

ClusterComponentEditor::ComponentRow::~ComponentRow()
{
    // The connector goes at once; the widgets of the row only when control is back in the event loop.
    connector.reset();
    rowWidget->deleteLater();
}

ClusterComponentEditor::ClusterComponentEditor(QWidget *parent)
    : DeviceEditorPane(parent)
    , mWeightBox(new Tebik::CautiousDoubleSpinBox(this))
    , mTiltBox(new Tebik::CautiousDoubleSpinBox(this))
    , mTiltLabel(new QLabel(tr("Tilt"), this))
    , mCountLabel(new QLabel(tr("Component Count"), this))
    , mCountBox(new Tebik::CautiousSpinBox(this))
    , mAutoSplayButton(new Tebik::ActionPushButton(clusterEditorIcon(QStringLiteral("splay")), this))
    , mResetSplayButton(new Tebik::ActionPushButton(clusterEditorIcon(QStringLiteral("backspace")), this))
    , mGrid(new QGridLayout)
    , mRowsLayout(new QVBoxLayout)
    , mRiggingEditor(new RiggingSubEditor)
    , mBaseSetupLabel(new QLabel(tr("Base Setup"), this))
    , mConnector(new WidgetModelConnector(this))
{
    setObjectName(QStringLiteral("clusterSubEditor"));
    mWeightBox->setObjectName(QStringLiteral("clusterWeightBox"));
    mTiltBox->setObjectName(QStringLiteral("clusterTiltBox"));
    mCountBox->setObjectName(QStringLiteral("countBox"));
    mAutoSplayButton->setObjectName(QStringLiteral("autoSplayButton"));
    mResetSplayButton->setObjectName(QStringLiteral("resetSplayButton"));
    mBaseSetupLabel->setObjectName(QStringLiteral("baseSetupLabel"));
    mRiggingEditor->setObjectName(QStringLiteral("riggingEditor"));
    mTiltLabel->setObjectName(QStringLiteral("tiltLabel"));
    mCountLabel->setObjectName(QStringLiteral("countLabel"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(tr("<h3>Rigging</h3>"), this));
    column->addLayout(mGrid);
    column->addWidget(mRiggingEditor);
    column->addWidget(mBaseSetupLabel);
    column->addLayout(mRowsLayout);
    mRowsLayout->setContentsMargins(0, 6, 0, 0);

    mWeightBox->setRange(0, 9999);
    mWeightBox->setDecimals(2);
    mWeightBox->setSuffix(tr(" kg"));
    mWeightBox->setReadOnly(true);
    mWeightBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    mTiltBox->setRange(-90, 90);
    mTiltBox->setDecimals(1);
    mTiltBox->setSuffix(QStringLiteral("\u00B0"));

    // Rows 0 to 2 are fixed. rebuildSetupParameters() appends from row 3, so another fixed row
    // means moving that start as well.
    mGrid->addWidget(mCountLabel, 0, 0);
    mGrid->addWidget(mCountBox, 0, 1);
    mGrid->addWidget(mAutoSplayButton, 0, 2, 1, 2);
    mGrid->addWidget(mTiltLabel, 1, 0);
    mGrid->addWidget(mTiltBox, 1, 1);
    mGrid->addWidget(mResetSplayButton, 1, 2, 1, 2);
    mGrid->addWidget(new QLabel(tr("Weight"), this), 2, 0);
    mGrid->addWidget(mWeightBox, 2, 1);

    mConnector->bindDoubleSpinBox(QStringLiteral("calc.weight"), mWeightBox);
    mConnector->bindSpinBox(QStringLiteral("calc.n_components_wo_baseframe"), mCountBox);
}

// Defined here because destroying mRows needs the complete ComponentRow, which the header merely
// declares.
ClusterComponentEditor::~ClusterComponentEditor() = default;

// Null when no object is set, when the object was deleted (mObject is a QPointer) or when it is a
// device of another kind, so callers test the result.
Tebil::RiggableDeviceObject *ClusterComponentEditor::riggable() const
{
    return qobject_cast<Tebil::RiggableDeviceObject *>(mObject.data());
}

void ClusterComponentEditor::setObject(Tebil::DeviceObject *object)
{
    DeviceEditorPane::setObject(object);
    if (object != mObject) {
        // Without this, changes in a device that is no longer shown would still reach
        // onObjectColumnChanged().
        if (mObject)
            disconnect(mObject, nullptr, this, nullptr);
        mObject = object;
        mRiggingEditor->setObject(qobject_cast<Tebil::RiggableDeviceObject *>(object));
        auto *device = qobject_cast<Tebil::RiggableDeviceObject *>(object);
        if (device) {
            connect(device, &Tebil::AbstractPersistentObject::somethingChanged, this,
                    &ClusterComponentEditor::onObjectColumnChanged);
        }
        mConnector->setObject(device, device ? device->riggingKeyPrefix() : QString());
    }
    refresh();
}

// The rebuilds come before updateWidgets() because they create and bind the parameter editors that
// it then fills, along with weight and count.
void ClusterComponentEditor::refresh()
{
    Tebil::RiggableDeviceObject *device = riggable();
    if (device) {
        // A new range can clamp the value left from the previous device: 12 in the box becomes 8
        // under a new maximum of 8. Unblocked, that would be signalled like an entry by the user.
        const QSignalBlocker blocker(mCountBox);
        mCountBox->setMinimum(1);
        mCountBox->setMaximum(device->maxComponentCount());
    }
    rebuildComponentRows();
    rebuildSetupParameters();
    mConnector->updateWidgets();
    mResetSplayButton->setAction(mActionManager ? mActionManager->resetSplayAction(device) : nullptr);
    if (qobject_cast<Tebil::LoudspeakerSystemObject *>(device))
        mAutoSplayButton->setAction(mActionManager ? mActionManager->autoSplayAction(device) : nullptr);
    updateComponentCountEnabled();
}

void ClusterComponentEditor::rebuildComponentRows()
{
    // A row's widget is deleted later, so it leaves the layout here; otherwise old and new rows
    // would share the layout until the event loop runs again.
    while (!mRows.empty()) {
        mRowsLayout->removeWidget(mRows.back()->rowWidget);
        mRows.pop_back();
    }
    Tebil::RiggableDeviceObject *device = riggable();
    if (!device)
        return;

    // In an extensible setup one element gets no row: 4 elements give 3 rows, whereas a setup that
    // is not extensible shows all 4.
    const int elements = device->baseFrameCount();
    const bool extensible = device->isExtensibleSetup();
    const int n = extensible ? elements - 1 : elements;
    for (int i = 0; i < n; ++i) {
        Tebil::RiggableDeviceObject::ComponentProxyPtr proxy;
        try {
            // Rows run from the highest component down: for n = 3 they show components 2, 1 and 0.
            // Component 0 is therefore last in mRows, which the tilt binding below relies on.
            proxy = device->componentRef(n - 1 - i);
        } catch (const std::out_of_range &) {
            continue; // the rows of the setup are not written yet
        }
        auto row = std::make_unique<ComponentRow>(this, std::move(proxy));
        mRowsLayout->addWidget(row->rowWidget);
        mRows.push_back(std::move(row));
    }

    for (QWidget *w : std::initializer_list<QWidget *>{mRiggingEditor, mBaseSetupLabel, mCountLabel, mCountBox,
                                                       mAutoSplayButton, mResetSplayButton})
        w->setVisible(extensible);

    const bool tilt = elements == 1 || device->mayTilt();
    mTiltBox->setVisible(tilt);
    mTiltLabel->setVisible(tilt);
    // A tilt without a row of component 0 has nothing to edit: shown, but disabled and unbound.
    const bool bound = tilt && !mRows.empty() && mRows.back()->proxy->fieldTarget().first;
    mTiltBox->setEnabled(bound);
    if (bound) {
        // The tilt is the mount_angle of component 0, so the box joins that row's connector. The
        // row loaded its other fields when it was built, which leaves just this box to update.
        WidgetModelConnector *last = mRows.back()->connector.get();
        last->bindDoubleSpinBox(QStringLiteral("mount_angle"), mTiltBox);
        last->updateWidget(mTiltBox);
    }
}

// Replaces the parameter editors by those of the current setup. mParameterWidgets holds label and
// editor in pairs, in the order of mParameterKeys, and parameterEditor() computes its index from
// that.
void ClusterComponentEditor::rebuildSetupParameters()
{
    // Unbinding comes before the widgets are given up, so the connector lets go of them first and
    // a key that the new setup shares with the old one can be bound afresh.
    for (const QString &key : qAsConst(mParameterKeys))
        mConnector->unbind(key);
    mParameterKeys.clear();
    for (QWidget *widget : qAsConst(mParameterWidgets))
        widget->deleteLater();
    mParameterWidgets.clear();

    Tebil::RiggableDeviceObject *device = riggable();
    if (!device)
        return;
    int row = 3;
    const Tebil::SpeakerSystemDescription::Setup setup = device->currentSetup();
    for (const Tebil::ParameterDescription &parameter : setup.parameters) {
        auto *label = new QLabel(parameter.name(), this);
        const QString key = QStringLiteral("calc.lp.") + parameter.parameterId();
        QWidget *editor = createParameterEditor(key, parameter);
        mGrid->addWidget(label, row, 0);
        mGrid->addWidget(editor, row, 1);
        mParameterWidgets << label << editor;
        mParameterKeys << key;
        ++row;
    }
}

// Makes a spin box for tag 0 and a combo box for any other tag. Each is filled before it is bound,
// so the initial content does not pass through the binding; callers run updateWidgets() afterwards
// to load the device's value.
QWidget *ClusterComponentEditor::createParameterEditor(const QString &key, const Tebil::ParameterDescription &parameter)
{
    if (parameter.tag() == 0) {
        const Tebil::ParameterDescription::Real &real = parameter.real();
        auto *box = new Tebik::CautiousDoubleSpinBox(this);
        box->setSuffix(real.suffix);
        // Decimals, range and value have to be set in this order, since QDoubleSpinBox rounds its
        // limits to the current decimals and clamps the value to the current range. With its
        // initial 2 decimals a maximum of 0.128 would become 0.13, and with its initial range of 0
        // to 99.99 a default of -6 would become 0.
        box->setDecimals(real.decimals);
        box->setRange(real.min, real.max);
        box->setSingleStep(real.step);
        box->setValue(real.defaultValue);
        box->setObjectName(key);
        mConnector->bindDoubleSpinBox(key, box);
        return box;
    }
    const Tebil::ParameterDescription::Enum &choices = parameter.enumeration();
    auto *box = new Tebik::CautiousComboBox(this);
    // value(i) gives an empty text where the list of names is shorter than the list of values, so
    // each value still gets an item.
    for (int i = 0; i < choices.values.size(); ++i)
        box->addItem(choices.valueNames.value(i), choices.values.at(i));
    box->setObjectName(key);
    mConnector->bindComboBox(key, box);
    return box;
}

// Columns are matched by their ending because the name can carry the device's key prefix in front.
void ClusterComponentEditor::onObjectColumnChanged(const QString &column)
{
    Tebil::RiggableDeviceObject *device = riggable();
    if (!device)
        return;
    if (column.endsWith(QLatin1String("calc.base_setup"))) {
        const int category = device->systemCategory();
        if (category == Tebil::Cluster || category == Tebil::ClusterWithDsp) {
            rebuildComponentRows();
            rebuildSetupParameters();
            mConnector->updateWidgets();
        }
    } else if (column.endsWith(QLatin1String("dsp.unique_id"))) {
        updateComponentCountEnabled();
    }
}

// The count is locked for a device that has a unique id; with no device the box stays enabled.
void ClusterComponentEditor::updateComponentCountEnabled()
{
    Tebil::RiggableDeviceObject *device = riggable();
    mCountBox->setEnabled(!(device && device->hasUniqueId()));
}

// Row 0 is the top row and shows the highest component, not component 0. Null for a row outside 0
// to rowCount() - 1.
QLineEdit *ClusterComponentEditor::typeField(int row) const
{
    return row >= 0 && row < rowCount() ? mRows.at(size_t(row))->typeField : nullptr;
}

QComboBox *ClusterComponentEditor::filterSettingBox(int row) const
{
    return row >= 0 && row < rowCount() ? mRows.at(size_t(row))->filterSettingBox : nullptr;
}

QDoubleSpinBox *ClusterComponentEditor::gainBox(int row) const
{
    return row >= 0 && row < rowCount() ? mRows.at(size_t(row))->gainBox : nullptr;
}

QWidget *ClusterComponentEditor::parameterEditor(const QString &key) const
{
    // For two parameters the widgets are label 0, editor 0, label 1, editor 1, so the key at index
    // 1 finds its editor at 2 * 1 + 1 = 3. The key includes the "calc.lp." prefix.
    const int at = int(mParameterKeys.indexOf(key));
    return at < 0 ? nullptr : mParameterWidgets.value(2 * at + 1);
}

} // namespace Zuv::Dad
