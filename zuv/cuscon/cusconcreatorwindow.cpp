/*
 * Lets the user put together a controller from named controls, connect these to device channels,
 * and then save it, create it or replace an installed one. The definition lives in mModel and its
 * values in mVirtual; the widgets write into them, and their signals lead back to updateState,
 * updatePage and updateAddButton, which work out afresh what is enabled and shown. Most changes
 * also reach markDirty, so code that fills the fields itself has to end with setDirty(false).
 * While the window is shown it holds the preset sync of the selected amplifiers.
 */
#include "zuv/cuscon/cusconcreatorwindow.h"

#include "zuv/cuscon/cusconconnectorwidgetmulti.h"
#include "zuv/cuscon/cuscondefinitionsubmitdialog.h"
#include "zuv/cuscon/cuscondefinitionwidgeteq.h"
#include "zuv/cuscon/cuscondefinitionwidgetmeter.h"
#include "zuv/cuscon/cusconfiledialogs.h"
#include "zuv/cuscon/cusconreplacedevicedialog.h"
#include "zuv/cuscon/cusconuipreviewwindow.h"

#include "tebik/binpreset/cuscon/cusconvalue.h"
#include "tebik/config/uniquename.h"
#include "tebik/device/device.h"
#include "tebik/preset/util/keeptogether.h"
#include "tebik/preset/util/latin1field.h"
#include "tebik/widgets/editors/colourbutton.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/tables/fancytabledelegate.h"
#include "tebik/widgets/tables/rowwisehoverdelegatedecorator.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"
#include "tebik/widgets/windowgeometry.h"
#include "tebil/cus/connectionmodel.h"
#include "tebil/cus/cusconeq.h"
#include "tebil/cus/cusconfile.h"
#include "tebil/cus/definitionmodel.h"
#include "tebil/cus/devicelistmodels.h"
#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/manager.h"
#include "tebil/cus/namevalidators.h"
#include "tebil/cus/virtualcuscon.h"
#include "tebil/devices/abstractsyncmanager.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

//! Once the application saw its last window close, a question may no longer offer to stay.
bool sLastWindowClosed = false;

// Dynamic property on the two name fields. While it is true, the updateAutomatic... methods may
// overwrite the text; typing sets it to false. A field on which it was never set reads as false,
// since an invalid QVariant converts to that.
const char *const kAutomaticProperty = "isAutomatic";
constexpr int kCreatorMaxControlName = 23;
// The number of bands addControl asks for when it gives a new parametric EQ its default value.
constexpr int kCreatorEqBands = 5;

//! The default names of the control kinds, by kind box index.
QString defaultControlName(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("My Gain Ctl");
    case 1: return QStringLiteral("My Delay Ctl");
    case 2: return QStringLiteral("My Mute Button");
    case 3: return QStringLiteral("My Level Meter");
    case 4: return QStringLiteral("My Parametric EQ");
    default: return QString();
    }
}

// The time is written to the second, so 30 October 2000 at 20:00 gives "CusCon
// 2000-10-30T20:00:00" in the untranslated text. Two calls within the same second give the same
// name.
QString defaultControllerName(const QDateTime &at)
{
    return CusConCreatorWindow::tr("CusCon %1").arg(at.toString(Qt::ISODate));
}

//! The warnings the window gives beside its buttons, as updateState picks them.
enum class Warning { NoDevices, TooManyDevices, DevicesOffline, ControlsIncomplete, NameRefused, SameName };

// The switch has no default, so a compiler can point out an enumerator added without a text. A new
// warning also has to join the list in fitWarning, or the button row may be too low for it.
QString warningText(Warning warning)
{
    switch (warning) {
    case Warning::NoDevices:
        return CusConCreatorWindow::tr(
            "To create a Custom Controller, start by adding controls and connecting them to device parameters.");
    case Warning::TooManyDevices:
        return CusConCreatorWindow::tr("Custom Controller cannot control more than %1 devices")
            .arg(Tebil::Cus::DefinitionModel::MaxDevices);
    case Warning::DevicesOffline:
        return CusConCreatorWindow::tr("Some of the devices scheduled for this Custom Controller are offline.");
    case Warning::ControlsIncomplete:
        return CusConCreatorWindow::tr("Some of the Control definitions are not in a valid state.");
    case Warning::NameRefused:
        return CusConCreatorWindow::tr("Please enter a valid Controller Name that is unique in the current Network.");
    case Warning::SameName:
        return CusConCreatorWindow::tr("Replace the existing Controller or change name to create a new one.");
    }
    return QString();
}

// Tells a name the window filled in, which it may replace, from one the user typed, which it has
// to leave alone.
bool isAutomatic(const QLineEdit *edit)
{
    return edit->property(kAutomaticProperty).toBool();
}

bool hasAcceptableInput(const QLineEdit *edit)
{
    return edit->hasAcceptableInput();
}

QPushButton *namedButton(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    return button;
}

/*!
 * Edits a control's name in place as the field that names the control to be added: it stops at what the devices
 * keep and says why, where the plain editor took any length and the name was cut silently once stored.
 */
class ControlNameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The base class picks the editor by the type of the cell's data. Where that is not a line
        // edit the cast gives null, and the editor is returned as it was made.
        if (auto *lineEdit = qobject_cast<QLineEdit *>(editor)) {
            lineEdit->setMaxLength(Tebil::Cus::NameValidatorCtl::MaxLength);
            Tebik::repolishOnValidation(lineEdit, Tebik::lengthRefusal(Tebil::Cus::NameValidatorCtl::MaxLength));
        }
        return editor;
    }
};

} // namespace

// Members are initialised in the order the class declares them, whatever the order of this list.
// The validator for control names, the virtual controller and the replace dialog are given mModel,
// so its declaration has to stay ahead of theirs.
CusConCreatorWindow::CusConCreatorWindow(Tebil::DeviceManager *deviceManager, Tebil::Cus::Manager *cusManager,
                                         const Tebil::DeviceTypeExpert *deviceTypeExpert, QWidget *parent)
    : QDialog(parent)
    , mDeviceManager(deviceManager)
    , mCusManager(cusManager)
    , mModel(new Tebil::Cus::DefinitionModel(deviceManager, cusManager, this))
    , mNameValidator(new Tebil::Cus::NameValidator(cusManager, this))
    , mControlNameValidator(new Tebil::Cus::NameValidatorCtl(mModel, this))
    , mVirtual(new Tebil::Cus::VirtualCusCon(mModel, this))
    , mReplaceDeviceDialog(new CusConReplaceDeviceDialog(mModel, this))
    , mSubmitDialog(new CusConDefinitionSubmitDialog(cusManager, deviceTypeExpert, this))
    , mDefinition(std::make_unique<Tebik::CusConDefinition>(QString(), QColor(Qt::green), QByteArray()))
{
    // Has to come first: the lines below work on the widgets it makes. The signals are connected
    // only later, in connectForm, so the values set in between do not yet run any slot of this
    // window.
    buildForm();
    // Only the height is held: a minimum width set here would stand in for the layout's, and the window left at
    // it would squeeze its buttons once their texts grow ("Create New Controller", "Replace \"Stage\"").
    setMinimumHeight(Tebik::UiScale::px(500));
    // Made once, it is opened again for each new, cloned or loaded controller: where and as the user left it.
    Tebik::reopenWhereLeft(this);
    // The pages share the one device selection of mModel, so a device chosen for one control is
    // also there for the next.
    mPageEq->setDefinitionModel(mModel, mVirtual, mModel->deviceSelection());
    mPageMulti->setDeviceSelection(mModel->deviceSelection());
    mPageMulti->setNamedDevices(mModel->devicesInDescription());
    mControllerNameEdit->setValidator(mNameValidator);
    mControlNameEdit->setValidator(mControlNameValidator);
    // A name typed on beyond what the devices keep of it says so; other refusals keep the field's own tip.
    Tebik::repolishOnValidation(mControllerNameEdit, Tebik::lengthRefusal(Tebil::Cus::NameValidator::MaxLength));
    Tebik::repolishOnValidation(mControlNameEdit, Tebik::lengthRefusal(Tebil::Cus::NameValidatorCtl::MaxLength));
    Tebik::showStartWhenLeft(mControllerNameEdit);
    mColourButton->setValue(QColor(Qt::green));
    mColourButton->setText(tr("Colour..."));
    mColourButton->setTitle(tr("Pick a colour for this Custom Controller..."));

    // Serves the columns that have no delegate of their own. The remove column gets one just
    // below, and in Qt a column's delegate goes before the view's.
    auto *hover = new Tebik::RowWiseHoverDelegateDecorator(new ControlNameDelegate(mControlsList), mControlsList);
    mControlsList->setItemDelegate(hover);
    mControlsList->setItemDelegateForColumn(Tebil::Cus::DefinitionModel::RemoveColumn,
                                            new Tebik::FancyTableDelegate(mControlsList));
    // The header calls that follow name single columns, and those exist only once the view has a
    // model. setModel also gives the view a new selection model, so connectForm, which connects to
    // it, has to run later.
    mControlsList->setModel(mModel);
    QHeaderView *header = mControlsList->horizontalHeader();
    header->setSectionResizeMode(Tebil::Cus::DefinitionModel::NameColumn, QHeaderView::Stretch);
    // A kind reads whole ("Parametric EQ"); the names take what is left. The header sizes the column to its
    // contents as the view lays itself out, not as controls come and go.
    header->setSectionResizeMode(Tebil::Cus::DefinitionModel::TypeColumn, QHeaderView::ResizeToContents);
    const auto fitKinds = [this] { mControlsList->resizeColumnToContents(Tebil::Cus::DefinitionModel::TypeColumn); };
    // These two signals have the same parameters and so fit one list; modelReset has others and is
    // connected by itself.
    for (auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(mModel, change, mControlsList, fitKinds);
    connect(mModel, &QAbstractItemModel::modelReset, mControlsList, fitKinds);
    // As wide as a row is high by default, which makes the remove cell a square.
    header->resizeSection(Tebil::Cus::DefinitionModel::RemoveColumn,
                          mControlsList->verticalHeader()->defaultSectionSize());
    header->setSectionsClickable(false);

    // The flag belongs to the file, not to a window, and nothing sets it back. closeEvent reads it
    // to decide whether its question still has a Cancel button.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::lastWindowClosed, this, [] { sLastWindowClosed = true; });
    connectForm();

    // With the signals connected, bring the form to its first state by hand, as nothing has been
    // emitted yet. setDirty(false) follows the updates because a changed controller name would
    // mark the window as edited.
    mDefinitionStack->setCurrentWidget(mPageMulti);
    updateAddButton();
    updatePage();
    updateState();
    updateAutomaticControlName();
    updateAutomaticControllerName();
    setDirty(false);
    mControlNameValidator->setCtlType(Tebik::CusConCtlType(mControlTypeBox->currentIndex()));
}

CusConCreatorWindow::~CusConCreatorWindow()
{
    // The dialog's own destructor hides it, after this one: a name field losing its focus then would report its
    // edit to a window no longer whole.
    const QList<QWidget *> children = findChildren<QWidget *>();
    // Cuts every connection from the child to this window, those to lambdas with this window as
    // their context included. findChildren searches the whole tree, so widgets nested in the pages
    // are covered as well.
    for (QWidget *child : children)
        child->disconnect(this);
}

// Makes and places the widgets and leaves their signals to connectForm. In the grid, row 0 has the
// labels, row 2 the name and devices, row 5 the line, row 7 the controls and their page, and row 9
// the buttons; column 0 belongs to the controls, columns 1 and 2 to the channels.
void CusConCreatorWindow::buildForm()
{
    setObjectName(QStringLiteral("CusConCreatorWindow"));
    // Wide enough for a channel's address ("1/2: Example Channel") beside its device in both channel
    // tables, and for the buttons beside the warning.
    resize(1240, 625);
    auto *grid = new QGridLayout(this);
    // The channel tables, with a device, an address and a button per row, take more than the controls.
    grid->setColumnStretch(0, 3);
    // Together with the line above and below this shares the width 3:4:4. Of 1240 pixels the first
    // column would get about 338 and the others about 451 each, before margins, spacing and
    // minimum widths are taken into account.
    grid->setColumnStretch(1, 4);
    grid->setColumnStretch(2, 4);

    auto *label = new QLabel(tr("Controller Name"), this);
    label->setObjectName(QStringLiteral("label"));
    grid->addWidget(label, 0, 0);
    auto *label2 = new QLabel(tr("Controlled Devices"), this);
    label2->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(label2, 0, 1);

    mControllerNameEdit = new QLineEdit(this);
    mControllerNameEdit->setObjectName(QStringLiteral("controllerNameEdit"));
    mControllerNameEdit->setToolTip(tr("Choose a unique name to identify this controller"));
    mControllerNameEdit->setWhatsThis(tr("The name chosen for the Custom Controller is used to identify it inside "
                                         "the network.  Therefore, it has to be unique."));
    mControllerNameEdit->setPlaceholderText(tr("Enter a name here"));
    mControllerNameEdit->setProperty("blockPos", QStringLiteral("left"));
    // The name it is given whole, its digits at their widest, and a name typed as long as the devices keep
    // it: the columns share the window's width by their stretch alone, which cut such a name even on a wide
    // screen.
    const QString longestTyped(Tebil::Cus::NameValidator::MaxLength, QLatin1Char('n'));
    mControllerNameEdit->setMinimumWidth(std::max(
        Tebik::lineEditWidthShowing(mControllerNameEdit,
                                    defaultControllerName(QDateTime(QDate(2000, 10, 30), QTime(20, 00, 00)))),
        Tebik::lineEditWidthShowing(mControllerNameEdit, longestTyped)));
    mColourButton = new Tebik::ColourButton(this);
    mColourButton->setObjectName(QStringLiteral("colourButton"));
    mColourButton->setProperty("blockPos", QStringLiteral("right"));
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    nameRow->addWidget(mControllerNameEdit);
    nameRow->addWidget(mColourButton);
    grid->addLayout(nameRow, 2, 0);

    mDevicesListEdit = new QLineEdit(this);
    mDevicesListEdit->setObjectName(QStringLiteral("devicesListEdit"));
    // The text comes from updateDevicesList alone; the user changes it by connecting controls or
    // replacing a device.
    mDevicesListEdit->setReadOnly(true);
    mDevicesListEdit->setWhatsThis(tr("Devices appear in this list as soon as you connect any controls to them."));
    mDevicesListEdit->setPlaceholderText(tr("No devices controlled so far"));
    mDevicesListEdit->setProperty("blockPos", QStringLiteral("left"));
    mReplaceDeviceButton = namedButton(QStringLiteral("replaceDeviceButton"), tr("Replace Device"), this);
    mReplaceDeviceButton->setProperty("blockPos", QStringLiteral("right"));
    auto *devicesRow = new QHBoxLayout;
    devicesRow->setSpacing(0);
    devicesRow->addWidget(mDevicesListEdit);
    devicesRow->addWidget(mReplaceDeviceButton);
    grid->addLayout(devicesRow, 2, 1, 1, 2);

    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 0);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line_2"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    grid->addWidget(line, 5, 0, 1, 3);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 6, 0);

    mControlsList = new Tebik::RowWiseHoverTableView(this);
    mControlsList->setObjectName(QStringLiteral("controlsList"));
    // With single selection of whole rows at most one row is selected, which is why updatePage may
    // simply take the first.
    mControlsList->setSelectionMode(QAbstractItemView::SingleSelection);
    mControlsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    mControlsList->setShowGrid(false);
    mControlsList->verticalHeader()->hide();
    mControlsList->setProperty("hasHeader", true);
    mControlsList->setProperty("joinWithBelow", true);
    mControlNameEdit = new QLineEdit(this);
    mControlNameEdit->setObjectName(QStringLiteral("controlNameEdit"));
    mControlNameEdit->setToolTip(tr("Name for the control to be added"));
    mControlNameEdit->setWhatsThis(tr("The name of the control to be added next."));
    mControlNameEdit->setPlaceholderText(tr("Enter a name here"));
    mControlNameEdit->setProperty("blockPos", QStringLiteral("bottom-left"));
    mControlTypeBox = new QComboBox(this);
    mControlTypeBox->setObjectName(QStringLiteral("controlTypeBox"));
    // The order is fixed: the index of an entry is cast straight to CusConCtlType, and
    // defaultControlName counts the same way. Index 1, for example, is Delay and gives "My Delay
    // Ctl". A new kind has to get the same place in all three.
    mControlTypeBox->addItems({tr("Gain"), tr("Delay"), tr("Mute"), tr("Level Meter"), tr("Parametric EQ")});
    mControlTypeBox->setWhatsThis(tr("The type of the control to be added next."));
    mControlTypeBox->setProperty("blockPos", QStringLiteral("centre"));
    // The list opens below the box, each kind where it was the last time: laid over the box by the current kind, as
    // the base style lays it, every kind moved with each pick, and a click where "Delay" had been took another kind.
    mControlTypeBox->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    mAddControlButton = new QPushButton(this);
    mAddControlButton->setObjectName(QStringLiteral("addControlButton"));
    mAddControlButton->setIcon(Tebik::GlobalStyleParams::instance()->icon(QStringLiteral("circle-add"), 1));
    mAddControlButton->setToolTip(tr("Add Control"));
    mAddControlButton->setWhatsThis(tr("Click this button to add another control to this Custom Controller."));
    mAddControlButton->setProperty("blockPos", QStringLiteral("bottom-right"));
    // Return and Enter in the dialog press this button, apart from the case that keyPressEvent
    // holds back.
    mAddControlButton->setDefault(true);
    auto *addRow = new QHBoxLayout;
    addRow->setContentsMargins(0, 0, 0, 0);
    addRow->addWidget(mControlNameEdit, 1);
    addRow->addWidget(mControlTypeBox);
    addRow->addWidget(mAddControlButton);
    auto *controlsColumn = new QVBoxLayout;
    // Without spacing the table and the row below it touch, so that they can be drawn as one
    // block.
    controlsColumn->setSpacing(0);
    controlsColumn->addWidget(mControlsList);
    controlsColumn->addLayout(addRow);
    grid->addLayout(controlsColumn, 7, 0);

    mDefinitionStack = new QStackedWidget(this);
    mDefinitionStack->setObjectName(QStringLiteral("controlDefinitionStack"));
    mPageMulti = new CusConConnectorWidgetMulti(mDefinitionStack);
    mPageMulti->setObjectName(QStringLiteral("definitionPageMulti"));
    mPageMeter = new CusConDefinitionWidgetMeter(mDefinitionStack);
    mPageMeter->setObjectName(QStringLiteral("definitionPageMeter"));
    mPageEq = new CusConDefinitionWidgetEq(mDefinitionStack);
    mPageEq->setObjectName(QStringLiteral("definitionPageEq"));
    // A controller cloned or loaded has no control chosen yet: its channel panes are greyed and empty until one
    // is. The sentence stands in the channels the control would be connected to.
    auto *channels = mPageMulti->findChild<QAbstractItemView *>(QStringLiteral("channelsTable"));
    // The table is looked up by its object name in the finished page. Should it not be found, the
    // hint covers the whole stack instead.
    QWidget *hintArea = channels ? channels->viewport() : mDefinitionStack;
    // The function gives the hint its place: an empty rectangle while the stack is enabled, the
    // full area while it is disabled. updatePage switches the stack and sets the hint's text along
    // with it.
    mNoControlHint = new Tebik::EmptyRoomHint(
        hintArea, [this, hintArea] { return mDefinitionStack->isEnabled() ? QRect() : hintArea->rect(); });
    // Having the stack as parent does not yet make a widget one of its pages; addWidget does that.
    mDefinitionStack->addWidget(mPageMulti);
    mDefinitionStack->addWidget(mPageMeter);
    mDefinitionStack->addWidget(mPageEq);
    grid->addWidget(mDefinitionStack, 7, 1, 1, 2);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 8, 0);

    mSaveButton = namedButton(QStringLiteral("saveButton"), tr("Save to File"), this);
    mLoadButton = namedButton(QStringLiteral("loadButton"), tr("Load from File"), this);
    mWarningLabel = new QLabel(tr("Warning!"), this);
    mWarningLabel->setObjectName(QStringLiteral("warningLabel"));
    mWarningLabel->setWordWrap(true);
    mWarningLabel->setMaximumWidth(300);
    // Squeezed by the buttons beside it, a wrapped warning became a column of single words.
    mWarningLabel->setMinimumWidth(200);
    // Only the state at the start; updateState sets the flag anew with each warning, since some
    // are mere hints.
    mWarningLabel->setProperty("isAlert", true);
    mEditValuesButton = namedButton(QStringLiteral("editValuesButton"), tr("Edit Values"), this);
    mReplaceCusConButton = namedButton(QStringLiteral("replaceCusConButton"), tr("Replace Controller"), this);
    mReplaceCusConButton->setProperty("ziz4_style", QString());
    mOkButton = namedButton(QStringLiteral("okButton"), tr("Create Controller"), this);
    mOkButton->setProperty("ziz4_style", QStringLiteral("accent"));
    mOkButton->setProperty("important", true);
    mCancelButton = namedButton(QStringLiteral("cancelButton"), tr("Cancel"), this);
    // Only the add button reacts to Enter, and not from the controller's name (keyPressEvent).
    for (QPushButton *button : {mSaveButton, mLoadButton, mEditValuesButton, mReplaceCusConButton, mOkButton,
                                mCancelButton, mReplaceDeviceButton})
        button->setAutoDefault(false);
    auto *buttonRow = new QHBoxLayout;
    // Kept so that fitWarning can tell the layout that its spacer has changed.
    mButtonRow = buttonRow;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(mSaveButton);
    buttonRow->addWidget(mLoadButton);
    buttonRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Centred in a row of steady height (fitWarning).
    buttonRow->addWidget(mWarningLabel, 1, Qt::AlignVCenter);
    // Takes no width and shows nothing. Its height, set in fitWarning, keeps the row from
    // shrinking when the warning is short or empty.
    mWarningRoom = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttonRow->addItem(mWarningRoom);
    buttonRow->addWidget(mEditValuesButton);
    buttonRow->addWidget(mReplaceCusConButton);
    buttonRow->addWidget(mOkButton);
    buttonRow->addWidget(mCancelButton);
    grid->addLayout(buttonRow, 9, 0, 1, 3);
    // The label's own resize and font changes are what fitWarning has to follow; they arrive in
    // eventFilter.
    mWarningLabel->installEventFilter(this);
}

// Runs once, after buildForm and after the controls list was given its model: an earlier
// connection to the list's selection model would be to one that setModel replaces.
void CusConCreatorWindow::connectForm()
{
    using Tebil::Cus::DefinitionModel;
    connect(mControlNameEdit, &QLineEdit::textChanged, this, &CusConCreatorWindow::updateAddButton);
    // The same text can become acceptable or be refused without being edited, when the rules of
    // the validator change, so the button has to follow the validator as well as the text.
    connect(mControlNameValidator, &QValidator::changed, this, &CusConCreatorWindow::updateAddButton);
    // textEdited comes only from the user's own editing. setText does not emit it, so a name
    // filled in by the window stays automatic.
    connect(mControlNameEdit, &QLineEdit::textEdited, this,
            [this] { mControlNameEdit->setProperty(kAutomaticProperty, false); });
    connect(mControllerNameEdit, &QLineEdit::textEdited, this,
            [this] { mControllerNameEdit->setProperty(kAutomaticProperty, false); });
    // The name is changed before the validator learns the new kind. A name the user typed stays,
    // and is then judged for that kind.
    connect(mControlTypeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        updateAutomaticControlName();
        mControlNameValidator->setCtlType(Tebik::CusConCtlType(index));
    });
    // Typing stops at the cap wherever it falls, often after a blank: the field shows the name as it is taken.
    connect(mControllerNameEdit, &QLineEdit::editingFinished, this, [this] {
        // setText moves the cursor to the end and clears the undo history, so it is called only
        // when trailing blanks really have to go. "Stage " becomes "Stage"; "Stage" is left
        // untouched.
        if (takenControllerName() != mControllerNameEdit->text())
            mControllerNameEdit->setText(takenControllerName());
    });
    // textChanged also comes from setText. A name set by setDefinition or
    // updateAutomaticControllerName therefore marks the window as edited, and the callers clear
    // that again at their end.
    connect(mControllerNameEdit, &QLineEdit::textChanged, this, [this] {
        updateState();
        markDirty();
    });
    connect(mNameValidator, &QValidator::changed, this, &CusConCreatorWindow::updateState);
    connect(mColourButton, &Tebik::ColourButton::valueChanged, this, &CusConCreatorWindow::markDirty);
    connect(mModel, &DefinitionModel::controlledDevicesChanged, this, &CusConCreatorWindow::updateDevicesList);
    connect(mModel, &DefinitionModel::modelStateChanged, this, &CusConCreatorWindow::updateState);
    connect(mModel, &DefinitionModel::definitionActuallyChanged, this, &CusConCreatorWindow::markDirty);
    connect(mModel, &QAbstractItemModel::rowsRemoved, this, &CusConCreatorWindow::updateAddButton);
    connect(mModel, &QAbstractItemModel::rowsInserted, this, &CusConCreatorWindow::updateAddButton);
    // The definition page follows the selection, whether the user clicked a row or addControl
    // selected it.
    connect(mControlsList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CusConCreatorWindow::updatePage);
    connect(mSaveButton, &QPushButton::clicked, this, &CusConCreatorWindow::saveToFile);
    connect(mLoadButton, &QPushButton::clicked, this, &CusConCreatorWindow::loadFromFile);
    connect(mEditValuesButton, &QPushButton::clicked, this, &CusConCreatorWindow::editValues);
    connect(mOkButton, &QPushButton::clicked, this, &CusConCreatorWindow::accept);
    connect(mReplaceCusConButton, &QPushButton::clicked, this, &CusConCreatorWindow::replaceController);
    connect(mCancelButton, &QPushButton::clicked, this, &CusConCreatorWindow::reject);
    // showNormal also brings the dialog back if it was minimised.
    connect(mReplaceDeviceButton, &QPushButton::clicked, mReplaceDeviceDialog, &QWidget::showNormal);
    // The three pages report the device by its unique id, and the one dialog opens with that
    // device for each of them.
    const auto showReplaceFor = [this](uint32_t uniqueId) { mReplaceDeviceDialog->showForUniqueId(uniqueId); };
    connect(mPageMulti, &CusConConnectorWidgetMulti::replaceDeviceRequested, this, showReplaceFor);
    connect(mPageMeter, &CusConDefinitionWidgetMeter::replaceDeviceRequested, this, showReplaceFor);
    connect(mPageEq, &CusConDefinitionWidgetEq::replaceDeviceRequested, this, showReplaceFor);
    connect(mSubmitDialog, &CusConDefinitionSubmitDialog::completed, this, &CusConCreatorWindow::onSubmissionCompleted);
    connect(mSubmitDialog, &CusConDefinitionSubmitDialog::finished, this,
            [this](CusConDefinitionSubmitDialog::Result result) { onSubmissionFinished(int(result)); });
    connect(mAddControlButton, &QPushButton::clicked, this, &CusConCreatorWindow::addControl);
}

const Tebik::CusConValues &CusConCreatorWindow::values() const
{
    return mVirtual->values();
}

// Counts holds, not selected devices: holdPresetSync adds one only for a device whose sync manager
// is a SyncManagerAmp2. Three devices of which two are such amplifiers give 2, and a hidden window
// gives 0.
int CusConCreatorWindow::syncHoldCount() const
{
    return int(mHolds.size());
}

CusConUI::PreviewWindow *CusConCreatorWindow::previewWindow() const
{
    return mPreview;
}

// Null for a new controller, for one loaded from a file, and after the installed one was erased.
Tebil::Cus::DeviceSyncer *CusConCreatorWindow::installedController() const
{
    return mInstalled;
}

// Takes name and kind from the fields below the list. It checks neither itself: updateAddButton
// keeps the button disabled while the name is refused or the list is full.
void CusConCreatorWindow::addControl()
{
    Tebik::CusConCtlDefinition control;
    control.name = mControlNameEdit->text().toLatin1().toStdString();
    control.type = Tebik::CusConCtlType(mControlTypeBox->currentIndex());
    // The other kinds keep the default values of the freshly made definition.
    if (control.type == Tebik::CusConCtlType::EqParametric)
        control.defaultValueEq = Tebil::Cus::defaultEqValue(kCreatorEqBands);
    const int row = mModel->addControl(control);
    // The next control gets a fresh name even when the user typed this one.
    mControlNameEdit->setProperty(kAutomaticProperty, true);
    // Has to come after the control was added: the new name is chosen against the names in the
    // model, and the one just used must be among them.
    updateAutomaticControlName();
    // Selecting the row leads through selectionChanged to updatePage, so the page for connecting
    // the new control opens at once.
    mControlsList->selectRow(row);
}

// Does nothing once the user has typed a name. Otherwise it starts from the default name of the
// chosen kind and has it made unique among the model's controls. The setText runs updateAddButton
// through textChanged.
void CusConCreatorWindow::updateAutomaticControlName()
{
    if (!isAutomatic(mControlNameEdit))
        return;
    mControlNameEdit->setText(Tebil::uniqueName(defaultControlName(mControlTypeBox->currentIndex()),
                                                mModel->controlNames(), kCreatorMaxControlName));
}

void CusConCreatorWindow::updateAutomaticControllerName()
{
    if (!isAutomatic(mControllerNameEdit))
        return;
    // Through textChanged this runs updateState and marks the window as edited; a caller that
    // wants it unedited calls setDirty(false) afterwards.
    mControllerNameEdit->setText(defaultControllerName(QDateTime::currentDateTime()));
}

// The button needs a name the validator accepts and fewer than MaxControls rows, so it goes off as
// the last free row is filled and comes back when a control is removed. Its accent look is for the
// empty list alone, where adding a control is the first thing to do.
void CusConCreatorWindow::updateAddButton()
{
    const bool hasControls = mModel->rowCount() > 0;
    mAddControlButton->setEnabled(hasAcceptableInput(mControlNameEdit) && mModel->rowCount() < MaxControls);
    Tebik::repolish(mControlNameEdit);
    Tebik::setStyleString(mAddControlButton, "ziz4_style", hasControls ? QString() : QStringLiteral("accent"));
    // On the accent green the sign takes the button's dark text colour, as its drawing has it: white reads at 2:1
    // there.
    mAddControlButton->setIcon(
        Tebik::GlobalStyleParams::instance()->icon(QStringLiteral("circle-add"), hasControls ? 1 : 3));
}

// Shows the page that belongs to the kind of the selected control and points it at that row. It
// reads the selection and the model afresh, so it may be called at any time once both exist.
void CusConCreatorWindow::updatePage()
{
    const QModelIndexList rows = mControlsList->selectionModel()->selectedRows();
    const QString why = rows.isEmpty() ? tr("Choose a control in the list to connect it to channels.") : QString();
    mDefinitionStack->setToolTip(why);
    mNoControlHint->setText(why);
    if (rows.isEmpty()) {
        mDefinitionStack->setEnabled(false);
        mDefinitionStack->setCurrentWidget(mPageMulti);
        // Takes the connections of the control shown before off the page; otherwise it would go on
        // showing a control that is no longer selected, or no longer there.
        mPageMulti->setConnectionModel(nullptr);
        return;
    }
    mDefinitionStack->setEnabled(true);
    const int row = rows.first().row();
    const Tebik::CusConCtlType kind = mModel->entry(row).control.type;
    // Three kinds share one page, since each is just connected to channels. The EQ page already
    // has the model and is told only the row; the other two are handed that row's connection
    // model.
    switch (kind) {
    case Tebik::CusConCtlType::Gain:
    case Tebik::CusConCtlType::Delay:
    case Tebik::CusConCtlType::Mute:
        mDefinitionStack->setCurrentWidget(mPageMulti);
        mPageMulti->setConnectionModel(mModel->connectionModel(row));
        break;
    case Tebik::CusConCtlType::LevelMeter:
        mDefinitionStack->setCurrentWidget(mPageMeter);
        mPageMeter->setConnectionModel(mModel->connectionModel(row));
        break;
    case Tebik::CusConCtlType::EqParametric:
        mDefinitionStack->setCurrentWidget(mPageEq);
        mPageEq->setControl(row);
        break;
    default:
        // A kind without a page is logged by its number, and the stack keeps the page it had.
        qWarning().noquote() << "Unknown definitiontype" << QStringLiteral("CusConCtlType(%1)").arg(int(kind));
        break;
    }
}

// Forgets the installed controller without deleting it, as it came from mCusManager. The pointer
// is cleared before the buttons are updated: should the name validator report a change there, the
// nested updateState finds no installed controller and does not come back here.
void CusConCreatorWindow::dropInstalledController()
{
    if (mInstalled)
        mInstalled->disconnect(this);
    mInstalled = nullptr;
    updateCreateReplaceButtons();
}

// Decides from the model's state, the name and the installed controller which of the two submit
// buttons work and what the warning says. The model goes first; the name is judged only once the
// model is valid, so the user gets one reason at a time.
void CusConCreatorWindow::updateState()
{
    using State = Tebil::Cus::DefinitionState;
    if (mInstalled && (mInstalled->state() == State::BeingErased || mInstalled->state() == State::Erased))
        dropInstalledController();

    // Read only after an erased controller was dropped, because dropping it changes the name the
    // validator counts as the current one.
    const bool nameAcceptable = hasAcceptableInput(mControllerNameEdit);
    // Compares the name as it will be stored: with "Stage" installed, "Stage " with a blank at its
    // end is still the same name.
    const bool sameName = mInstalled && Tebil::Cus::definitionName(mInstalled) == takenControllerName();
    const bool installedOffline = mInstalled && mInstalled->state() == State::Offline;

    bool create = false;
    bool replace = false;
    QString why;
    // Puts the text on the label and also keeps it in why, which becomes the tooltip of the
    // disabled create button.
    const auto warn = [this, &why](Warning warning, bool alert) {
        const QString text = warningText(warning);
        // Wrapped beside the buttons, a warning ends on two words, never on one alone.
        mWarningLabel->setText(Tebik::lastWordsKeptTogether(text));
        Tebik::setStyleFlag(mWarningLabel, "isAlert", alert);
        why = text;
    };
    switch (mModel->modelState()) {
    case Tebil::Cus::DefinitionModel::NoDevices:
        warn(Warning::NoDevices, false);
        break;
    case Tebil::Cus::DefinitionModel::TooManyDevices:
        warn(Warning::TooManyDevices, true);
        break;
    case Tebil::Cus::DefinitionModel::DevicesOffline:
        warn(Warning::DevicesOffline, true);
        break;
    case Tebil::Cus::DefinitionModel::ControlsIncomplete:
        warn(Warning::ControlsIncomplete, true);
        break;
    case Tebil::Cus::DefinitionModel::Valid:
        if (!nameAcceptable) {
            warn(Warning::NameRefused, true);
        } else if (sameName) {
            warn(Warning::SameName, false);
            // An installed controller that is offline cannot be replaced. As its name is kept too,
            // neither button works until it is back or the name is changed.
            replace = !installedOffline;
        } else {
            mWarningLabel->clear();
            create = true;
            // True as well when nothing is installed, which has no effect:
            // updateCreateReplaceButtons hides the button then. With "Stage" installed and online,
            // the name "Stage 2" enables both buttons.
            replace = !installedOffline;
        }
        break;
    }
    // Called once the text is final, as the height of the label depends on it.
    fitWarning();
    mOkButton->setEnabled(create);
    mOkButton->setToolTip(create ? QString() : why);
    mReplaceCusConButton->setEnabled(replace);
    Tebik::repolish(mControllerNameEdit);
    // The accent green outweighs the greyed look: a button that cannot be pressed does not get it.
    Tebik::setStyleString(mOkButton, "ziz4_style", create && !sameName ? QStringLiteral("accent") : QString());
    // At most one of the two buttons gets the accent: this one while the name is still that of the
    // installed controller, the create button once the name is a new one.
    Tebik::setStyleString(mReplaceCusConButton, "ziz4_style",
                          replace && sameName ? QStringLiteral("accent") : QString());
    // A level meter's connection waits for its device under unique id 0: no device to replace yet. One the
    // definition names that is not on the network can be replaced, though the list above leaves it out.
    QSet<quint32> replaceable = mModel->connectedDeviceIds();
    replaceable.remove(0);
    mReplaceDeviceButton->setEnabled(!replaceable.isEmpty());
    mReplaceDeviceButton->setToolTip(
        replaceable.isEmpty() ? tr("No device is controlled yet: connect a control to a channel first.") : QString());
}

// Return counts without modifiers; Enter on the keypad carries the keypad modifier itself, so that
// one is masked out before the check. Shift+Return, for example, goes on to QDialog.
void CusConCreatorWindow::keyPressEvent(QKeyEvent *event)
{
    // Return in the controller's name ends typing it; pressing the default button there added a control.
    const bool pressesDefault =
        (event->key() == Qt::Key_Return && !event->modifiers())
        || (event->key() == Qt::Key_Enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
    if (pressesDefault && focusWidget() == mControllerNameEdit) {
        // Accepting the event keeps it from travelling on to a parent widget. The line edit saw
        // the key before the dialog did and has dealt with it.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Only listens: the event goes on to the base class in each case, so the label still handles its
// own resize.
bool CusConCreatorWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mWarningLabel && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        fitWarning();
    return QDialog::eventFilter(watched, event);
}

void CusConCreatorWindow::fitWarning()
{
    // The warning wraps anew whenever the window's width changes, and comes and goes with the definition's state. A
    // row as high as the warning of the moment moved the rows above by a line or two each time: the row keeps the
    // height the longest warning needs at the warning's least width, where it has the most lines, and the warning in
    // it is as high as its lines at its width.
    Tebik::fitWrappedLabelHeight(mWarningLabel);
    // An alert may be drawn bolder than a hint, and both are measured in either weight.
    QFont bold = mWarningLabel->font();
    // The weight is set on a copy of the font; the label itself keeps its own.
    bold.setBold(true);
    // Is never shown and serves only for measuring. It needs the same wrapping, margins and fonts
    // as the real label, or its heights would not hold for that one.
    QLabel longest;
    longest.setWordWrap(true);
    longest.setContentsMargins(mWarningLabel->contentsMargins());
    longest.setMargin(mWarningLabel->margin());
    int room = 0;
    for (const QFont &font : {mWarningLabel->font(), bold}) {
        longest.setFont(font);
        // Six texts in two weights make twelve heights, of which the largest counts. If the
        // tallest warning needs 34 pixels in the normal font and 51 in bold, the row keeps 51.
        for (Warning warning : {Warning::NoDevices, Warning::TooManyDevices, Warning::DevicesOffline,
                                Warning::ControlsIncomplete, Warning::NameRefused, Warning::SameName}) {
            // Has to be prepared just as updateState does it: words kept together can move a line
            // break and so add a line.
            longest.setText(Tebik::lastWordsKeptTogether(warningText(warning)));
            room = std::max(room, longest.heightForWidth(mWarningLabel->minimumWidth()));
        }
    }
    // An unchanged height ends here. That matters because a new layout can resize the label, which
    // calls this method again through eventFilter.
    if (room == mWarningRoom->sizeHint().height())
        return;
    mWarningRoom->changeSize(0, room, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // changeSize alone is not noticed by a layout; it has to be invalidated to take in the
    // spacer's new size.
    mButtonRow->invalidate();
}

// Depends on mInstalled alone, so it has to be called wherever that pointer changes, as
// setDefinition and dropInstalledController do. It sets texts, visibility and the validator's
// current name; whether the buttons can be pressed is up to updateState.
void CusConCreatorWindow::updateCreateReplaceButtons()
{
    if (mInstalled) {
        const QString name = Tebil::Cus::definitionName(mInstalled);
        mReplaceCusConButton->setVisible(true);
        mReplaceCusConButton->setText(tr("Replace \"%1\"").arg(name));
        mNameValidator->setCurrentName(name);
        mOkButton->setText(tr("Create New Controller"));
    } else {
        mReplaceCusConButton->setVisible(false);
        mNameValidator->setCurrentName(QString());
        mOkButton->setText(tr("Create Controller"));
    }
}

void CusConCreatorWindow::updateDevicesList()
{
    std::vector<Tebik::Device *> devices = mModel->controlledDevices();
    // Sorting by unique id keeps the order steady, however the controls were connected. Device 7
    // "Left" and device 3 "Right" are shown as "Right, Left". The comparison reads through the
    // pointers, so none may be null.
    std::sort(devices.begin(), devices.end(),
              [](const Tebik::Device *a, const Tebik::Device *b) { return a->uniqueId() < b->uniqueId(); });
    QStringList names;
    for (const Tebik::Device *device : devices)
        names << device->name();
    mDevicesListEdit->setText(names.join(QStringLiteral(", ")));
}

// Does not call QDialog::accept, which would close the window at once. It stays until
// onSubmissionFinished closes it or leaves it open.
void CusConCreatorWindow::accept()
{
    submit(nullptr);
}

void CusConCreatorWindow::replaceController()
{
    submit(mInstalled);
}

// Both submit buttons end here. toReplace is the controller to be overwritten, or null to create a
// new one. The definition is built anew from the model, with the name and colour taken from the
// fields at this moment.
void CusConCreatorWindow::submit(Tebil::Cus::DeviceSyncer *toReplace)
{
    mSubmitDialog->submit(mModel->controlledDevices(),
                          mModel->buildDefinition(takenControllerName(), mColourButton->colour()), toReplace,
                          mVirtual->values());
}

// The name without blanks at its end. Comparing, saving and submitting use this method, so they
// agree on the name even while the field still shows what was typed.
QString CusConCreatorWindow::takenControllerName() const
{
    return Tebik::withoutTrailingBlanks(mControllerNameEdit->text());
}

// Readies the window for the next controller with a fresh name. The order counts: setting the name
// marks the window as edited, and only the call after it clears that, so that a close() that
// follows asks nothing.
void CusConCreatorWindow::onSubmissionCompleted()
{
    mControllerNameEdit->setProperty(kAutomaticProperty, true);
    updateAutomaticControllerName();
    setDirty(false);
}

void CusConCreatorWindow::onSubmissionFinished(int result)
{
    setEnabled(true);
    // Any result other than BackToCreator closes the window, by way of closeEvent and its question
    // about unsaved edits.
    if (result != CusConDefinitionSubmitDialog::BackToCreator)
        close();
}

// Cancel and the Escape key come here. Going through close() instead of QDialog::reject makes
// closeEvent ask about unsaved edits, where hiding the dialog would pass that by.
void CusConCreatorWindow::reject()
{
    close();
}

// Returns true only if the file was saved. Otherwise the window stays marked as edited, and
// askToSave hands the false on to its caller, which then does not close or load.
bool CusConCreatorWindow::saveToFile()
{
    const std::unique_ptr<Tebik::CusConDefinition> definition =
        mModel->buildDefinition(takenControllerName(), mColourButton->colour());
    // A copy, so the pointer given to the file dialog stays valid and the values stay the same
    // while that is open.
    const Tebik::CusConValues values = mVirtual->values();
    if (!Zuv::Cus::saveCusConWithDialog(this, *definition, &values))
        return false;
    setDirty(false);
    return true;
}

void CusConCreatorWindow::loadFromFile()
{
    // Loading replaces the edits: unsaved ones are offered for saving first.
    if (mDirty && !askToSave(true))
        return;
    const QString path = Tebik::Prompt::instance().getOpenFileName(this, tr("Load Custom Controller from File..."),
                                                                   Zuv::Cus::cusConDirectory(),
                                                                   Zuv::Cus::cusConFileFilter());
    // An empty path means that the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    const Tebil::Cus::CusConFile file = Tebil::Cus::readCusConFile(path);
    // Checked before anything is changed, so an unreadable file leaves the present definition in
    // place.
    if (!file.definition) {
        Tebik::Prompt::instance().critical(
            this, tr("Unreadable Custom Controller"),
            tr("The file \"%1\" could not be read as a Custom Controller definition.").arg(path));
        return;
    }
    // A loaded file is not tied to an installed controller, whatever id it has, so it starts out
    // as a new one. The values are null if the file has none.
    setDefinition(*file.definition, false, file.values.get());
    // Reached only when a file was really loaded; a cancelled or failed attempt does not change
    // the directory that is offered next.
    Zuv::Cus::rememberCusConDirectory(path);
}

// The one way in for a new, cloned, loaded or installed definition. It fills the model first, then
// the fields, finds the installed controller and updates what depends on them. values may be null.
// Unsaved edits are overwritten without a question, so a caller has to ask beforehand.
void CusConCreatorWindow::setDefinition(const Tebik::CusConDefinition &definition, bool editsInstalled,
                                        const Tebik::CusConValues *values)
{
    // A controller edited before must no longer call updateState for a definition that is not its
    // own.
    if (mInstalled)
        mInstalled->disconnect(this);
    mDefinition = std::make_unique<Tebik::CusConDefinition>(definition);
    mModel->setDefinition(definition);
    mControllerNameEdit->setText(definition.nameAsQString());
    mControlNameEdit->setProperty(kAutomaticProperty, true);
    mColourButton->setValue(definition.displayColour);
    // Looked up by its id, and only if the caller says that an installed controller is edited and
    // there is a manager. If the lookup gives null, the window goes on as for a new controller.
    mInstalled = editsInstalled && mCusManager ? mCusManager->syncer(QByteArray::fromStdString(definition.cusConId))
                                               : nullptr;
    if (mInstalled) {
        // The signal also comes for other changes; only one of the definition's state can alter
        // which buttons may be pressed.
        connect(mInstalled, &Tebil::Cus::DeviceSyncer::stateChanged, this, [this](bool hasDefinitionStateChanged) {
            if (hasDefinitionStateChanged)
                updateState();
        });
    }
    updateAutomaticControlName();
    // Comes after mInstalled was set and before updateState, which reads the verdict of a
    // validator whose current name is set here.
    updateCreateReplaceButtons();
    updateState();
    updatePage();
    // Values of another definition would not fit its controls.
    if (values && definition.acceptsValues(*values))
        mVirtual->setValues(*values);
    // Has to stay last: the name, the colour and the model set above can each mark the window as
    // edited.
    setDirty(false);
}

// An empty definition carries no name, so the fields are made automatic and filled after
// setDefinition. Filling in the name marks the window as edited again, hence the second
// setDirty(false).
void CusConCreatorWindow::newController()
{
    setDefinition(Tebik::CusConDefinition(QString(), QColor(Qt::green), QByteArray()), false, nullptr);
    mControllerNameEdit->setProperty(kAutomaticProperty, true);
    mControlNameEdit->setProperty(kAutomaticProperty, true);
    updateAutomaticControlName();
    updateAutomaticControllerName();
    setDirty(false);
}

// Opens at most one preview and brings an open one to the front. The preview is given mVirtual,
// the object whose values submit() and saveToFile() take. Without a manager it gets a null config
// repository.
void CusConCreatorWindow::editValues()
{
    if (!mPreview) {
        mPreview = new CusConUI::PreviewWindow(mVirtual, mCusManager ? mCusManager->configRepo() : nullptr, this);
        mPreview->setAttribute(Qt::WA_DeleteOnClose);
    }
    Tebik::showAndActivate(mPreview);
}

// For a caller that wants to know beforehand whether the window may close. Saving and discarding
// both clear the mark, so a close after a true answer does not ask a second time.
bool CusConCreatorWindow::queryClose()
{
    return !mDirty || askToSave(true);
}

void CusConCreatorWindow::markDirty()
{
    // Skips the call if the mark is already set, so the title is not written again with each typed
    // letter.
    if (!mDirty)
        setDirty(true);
}

// Does not call QDialog::closeEvent, which would call reject() and through that close() once more.
// Ignoring the event keeps the window open.
void CusConCreatorWindow::closeEvent(QCloseEvent *event)
{
    if (!mDirty || askToSave(!sLastWindowClosed))
        event->accept();
    else
        event->ignore();
}

void CusConCreatorWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Tebil::Cus::DeviceSelectionModel *selection = mModel->deviceSelection();
    // Covers the devices already selected; the connection below takes care of those found while
    // the window is shown.
    for (Tebik::Device *device : selection->devices())
        holdPresetSync(device);
    // A window can be shown many times. UniqueConnection keeps a second show from doubling the
    // slot; it works with member functions but not with lambdas.
    connect(selection, &Tebil::Cus::DeviceSelectionModel::deviceFound, this, &CusConCreatorWindow::holdPresetSync,
            Qt::UniqueConnection);
}

// The counterpart of showEvent: it first stops new holds from being added, then destroys those
// there are.
void CusConCreatorWindow::hideEvent(QHideEvent *event)
{
    disconnect(mModel->deviceSelection(), &Tebil::Cus::DeviceSelectionModel::deviceFound, this,
               &CusConCreatorWindow::holdPresetSync);
    mHolds.clear();
    QDialog::hideEvent(event);
}

void CusConCreatorWindow::holdPresetSync(Tebik::Device *device)
{
    // Without a device manager there are no sync managers to hold, and the window works without.
    if (!mDeviceManager)
        return;
    // The pages read the channel lists and active channels of these amplifiers from their presets.
    if (auto *manager = qobject_cast<Tebil::SyncManagerAmp2 *>(mDeviceManager->syncManagerFor(device)))
        mHolds.emplace_back(QSet<int>{Tebil::SyncCategory::Preset}, manager);
}

// Returns true if the caller may go on, be it to close the window or to load a file, and false if
// the edits have to stay. Without allowCancel the box offers only Save and Discard.
bool CusConCreatorWindow::askToSave(bool allowCancel)
{
    QMessageBox box(QMessageBox::Question, tr("Save Custom Controller?"),
                    tr("Do you want to save the current editing state before closing this window?"),
                    QMessageBox::Save | QMessageBox::Discard | (allowCancel ? QMessageBox::Cancel : QMessageBox::NoButton),
                    this);
    QAbstractButton *clicked = Tebik::Prompt::instance().exec(box);
    // A save that fails or is cancelled counts as a no, so the edits are not lost by it.
    if (clicked == box.button(QMessageBox::Save))
        return saveToFile();
    // No button at all counts as Cancel, but only where cancelling is allowed; otherwise it is
    // treated as Discard.
    if (allowCancel && (!clicked || clicked == box.button(QMessageBox::Cancel)))
        return false;
    // Discarding leaves the model as it is and only takes the mark away, so the same edits are not
    // asked about again.
    setDirty(false);
    return true;
}

// Keeps the flag and the star in the title together; setting mDirty elsewhere would let them drift
// apart.
void CusConCreatorWindow::setDirty(bool dirty)
{
    mDirty = dirty;
    setWindowTitle(dirty ? tr("Custom Controller Creator*") : tr("Custom Controller Creator"));
}
