/*
 * Builds the scenario page and keeps its two text fields in step with the scenario row. An edit
 * goes through writeValue() into the scenario; a change reported by the scenario comes back
 * through loadWidget(), and mWidgets ties column names to editors for that way back. Two flags
 * stop the echo: mUpdating mutes writes while an editor is being loaded, and mWriting mutes loads
 * while an edit is being stored. The audience and device tables are views over sorted proxy
 * models, and a double click on a row is passed on as a signal carrying the object behind it.
 */
#include "zuv/dadui/project/scenarioeditor.h"

#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/devices/devicestatusmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariofiltermodels.h"

#include "tebik/preset/util/keeptogether.h"
#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/tables/rowwisehoverdelegatedecorator.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"

#include <QAction>
#include <QGridLayout>
#include <QHelpEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace Zuv::Dad {

namespace {

constexpr int kScenarioEditorRowHeight = 24;
// Column 0 of both tables' models is asked for the row's object under this role, as a QObject
// pointer. The double-click handlers and the status tooltip depend on it.
constexpr int kScenarioObjectRole = Qt::UserRole + 2;

QLabel *scenarioEditorHeading(const char *objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setProperty("ziz4_style", QStringLiteral("heading"));
    return label;
}

//! Explains the device table's status icons, which carry no text of their own.
class DeviceStatusTipDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Handles tooltips of the status column alone; other help events and columns get the standard
    // treatment, such as a tooltip from the item's own data.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() == QEvent::ToolTip && index.column() == Tebil::DeviceStatusModel::StatusColumn) {
            const QString tip = ScenarioEditor::deviceStatusToolTip(index);
            // Moving from a device with diagnostics to one without must take down the tip still on
            // screen.
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(event->globalPos(), tip, view, view->visualRect(index));
            // Reported as handled even without a tip, so the view does not look for another one.
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
};

//! The look both object lists share: no focus, no selection, no grid, no headers, fixed rows.
void setUpScenarioList(QTableView *table, const char *objectName)
{
    table->setObjectName(QString::fromLatin1(objectName));
    table->setFocusPolicy(Qt::NoFocus);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setShowGrid(false);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    // Fixed mode keeps rows at the default size set next, whatever their contents ask for.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kScenarioEditorRowHeight);
    table->setProperty("joinWithBelow", true);
}

QPushButton *scenarioAddButton(const char *objectName, const QList<QAction *> &actions, QWidget *parent)
{
    // A free function has no tr() of its own; borrowing the editor's puts the text in that class's
    // translation context.
    auto *button = new QPushButton(Tebik::GlobalStyleParams::instance()->icon(QStringLiteral("circle-add"), 0),
                                   ScenarioEditor::tr("Add"), parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setProperty("joinWithAbove", true);
    // The menu belongs to the parent widget. The actions are merely shown in it: addActions()
    // takes no ownership, so whoever made them must keep them alive.
    auto *menu = new QMenu(parent);
    menu->addActions(actions);
    button->setMenu(menu);
    return button;
}

// The layout is returned without a parent and the caller has to insert it into another layout,
// which then owns it. Table and button already have their parent.
QVBoxLayout *scenarioListBlock(const char *objectName, QTableView *table, QPushButton *button)
{
    auto *block = new QVBoxLayout;
    block->setObjectName(QString::fromLatin1(objectName));
    // No gap between table and button, so that the two, marked as joined by their style
    // properties, touch.
    block->setSpacing(0);
    QMargins margins = block->contentsMargins();
    margins.setBottom(0);
    block->setContentsMargins(margins);
    block->addWidget(table);
    block->addWidget(button);
    return block;
}

} // namespace

ScenarioEditor::ScenarioEditor(Tebil::ScenarioDbManager *manager, const QList<QAction *> &addObjectActions,
                               const QList<QAction *> &addDeviceActions, QAction *propertiesAction, QWidget *parent)
    : QWidget(parent)
    , mManager(manager)
    , mScenario(manager->scenario())
    , mNameEdit(new QLineEdit(this))
    , mDescriptionEdit(new QPlainTextEdit(this))
    , mListenerTable(new QTableView(this))
    , mDevicesTable(new Tebik::RowWiseHoverTableView(this))
    , mAddObjectButton(scenarioAddButton("addObjectButton", addObjectActions, this))
    , mAddDeviceButton(scenarioAddButton("addDeviceButton", addDeviceActions, this))
    , mPropertiesButton(new QPushButton(this))
    , mListenerSort(new QSortFilterProxyModel(this))
    , mDeviceSort(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("Zuv__Dad__ScenarioEditor"));
    resize(361, 663);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(scenarioEditorHeading("descriptionLabel_2", tr("<h3>Title</h3>"), this), 0, 0);
    mNameEdit->setObjectName(QStringLiteral("nameEdit"));
    mNameEdit->setProperty("important", true);
    grid->addWidget(mNameEdit, 1, 0);
    grid->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 0);
    grid->addWidget(scenarioEditorHeading("descriptionLabel", tr("<h3>Description</h3>"), this), 3, 0);
    mDescriptionEdit->setObjectName(QStringLiteral("descriptionEdit"));
    mDescriptionEdit->setPlaceholderText(tr("Where does this installation happen? What is it used for?"));
    mDescriptionEdit->setFixedHeight(80);
    mDescriptionEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mDescriptionEdit->setTabChangesFocus(true);
    grid->addWidget(mDescriptionEdit, 4, 0);
    grid->addWidget(scenarioEditorHeading("label", tr("<h3>Audience</h3>"), this), 5, 0);
    setUpScenarioList(mListenerTable, "listenerTable");
    grid->addLayout(scenarioListBlock("verticalLayout_2", mListenerTable, mAddObjectButton), 6, 0);
    grid->addWidget(scenarioEditorHeading("label_3", tr("<h3>Devices</h3>"), this), 10, 0);
    setUpScenarioList(mDevicesTable, "devicesTable");
    grid->addLayout(scenarioListBlock("verticalLayout", mDevicesTable, mAddDeviceButton), 11, 0);
    grid->addWidget(scenarioEditorHeading("label_4", tr("<h3>Advanced</h3>"), this), 12, 0);
    mPropertiesButton->setObjectName(QStringLiteral("propertiesButton"));
    mPropertiesButton->setText(tr("Edit further properties..."));
    mPropertiesButton->setIcon(Tebik::GlobalStyleParams::instance()->icon(QStringLiteral("settings"), 0));
    grid->addWidget(mPropertiesButton, 13, 0);
    setTabOrder(mNameEdit, mDescriptionEdit);
    setTabOrder(mDescriptionEdit, mAddObjectButton);
    setTabOrder(mAddObjectButton, mAddDeviceButton);
    setTabOrder(mAddDeviceButton, mPropertiesButton);

    // Audience objects grouped by type; the sort is stable, so equal types keep the model's order.
    mListenerSort->setSourceModel(manager->listenerObjectsModel());
    mListenerSort->setSortRole(Qt::DisplayRole);
    // Column 1 is the sort key though it is hidden below. The proxy's dynamic sorting, on by
    // default, also puts objects added later in their place.
    mListenerSort->sort(1, Qt::AscendingOrder);
    mListenerTable->setModel(mListenerSort);
    // Hidden columns are still read: column 1 for the order and column 0 for the object behind a
    // row. Column 2 alone is shown and takes the full width.
    for (int column = 0; column < mListenerSort->columnCount(); ++column)
        mListenerTable->setColumnHidden(column, column != 2);
    mListenerTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    mListenerTable->setIconSize(QSize(18, 18));

    // The device rows pass through three layers: status column added, virtual matrix filtered out,
    // then sorted. Indexes from the table belong to the outermost proxy, and reading a sibling's
    // data through them reaches the right device without mapping rows by hand.
    auto *status = new Tebil::DeviceStatusModel(manager->devicesModel(), this);
    auto *withoutMatrix = new Tebil::FilterModelNoVirtualMatrix(status, this);
    mDeviceSort->setSourceModel(withoutMatrix);
    mDeviceSort->sort(1, Qt::AscendingOrder);
    mDevicesTable->setModel(mDeviceSort);
    for (int column = 0; column < mDeviceSort->columnCount(); ++column)
        mDevicesTable->setColumnHidden(column, column != 2 && column != Tebil::DeviceStatusModel::StatusColumn);
    mDevicesTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    mDevicesTable->horizontalHeader()->setSectionResizeMode(Tebil::DeviceStatusModel::StatusColumn,
                                                            QHeaderView::Fixed);
    // A header does not make a section narrower than its minimum, and the style's default may
    // exceed 24. Lowering it first lets the status column become a square of 24 by 24 with the row
    // height.
    mDevicesTable->horizontalHeader()->setMinimumSectionSize(kScenarioEditorRowHeight);
    mDevicesTable->setColumnWidth(Tebil::DeviceStatusModel::StatusColumn, kScenarioEditorRowHeight);
    // A view does not own its delegate; both delegates get the table as parent, which ends them
    // with it.
    mDevicesTable->setItemDelegate(
        new Tebik::RowWiseHoverDelegateDecorator(new DeviceStatusTipDelegate(mDevicesTable), mDevicesTable));

    // An empty list says what it takes and where it comes from: the Add below it.
    Tebik::EmptyRoomHint::whileEmpty(mListenerTable, tr("No audience yet: Add below places an audience area, where the simulation "
                                      "maps the sound, or a listener position."));
    Tebik::EmptyRoomHint::whileEmpty(mDevicesTable, tr("No device yet: Add below places a loudspeaker system or takes in the "
                                     "devices connected to this computer."));

    connect(mListenerTable, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // The clicked cell may be in any visible column, so the object is fetched from column 0 of
        // the same row. The signal carries null if that cell holds no ListenerObject.
        Q_EMIT listenerDoubleClicked(
            qobject_cast<Tebil::ListenerObject *>(index.sibling(index.row(), 0).data(kScenarioObjectRole).value<QObject *>()));
    });
    connect(mDevicesTable, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        Q_EMIT deviceDoubleClicked(
            qobject_cast<Tebil::DeviceObject *>(index.sibling(index.row(), 0).data(kScenarioObjectRole).value<QObject *>()));
    });
    // The action may be null; the button is then left without a connection.
    if (propertiesAction)
        connect(mPropertiesButton, &QPushButton::clicked, propertiesAction, &QAction::trigger);

    // Keys must be the scenario's column names, since loadWidget() uses the key both to find the
    // editor and to read the value.
    mWidgets.insert(QStringLiteral("name"), mNameEdit);
    mWidgets.insert(QStringLiteral("description"), mDescriptionEdit);
    // textEdited reports the user's typing and not setText(), whereas textChanged of the
    // description below also fires when the text is set by code. That is the case mUpdating has to
    // catch.
    connect(mNameEdit, &QLineEdit::textEdited, this,
            [this](const QString &text) { writeValue(QStringLiteral("name"), text); });
    connect(mDescriptionEdit, &QPlainTextEdit::textChanged, this,
            [this] { writeValue(QStringLiteral("description"), mDescriptionEdit->toPlainText()); });
    // Setting a value while mWriting is on would load the text just typed back into its own
    // editor, which can disturb cursor and undo history during typing.
    connect(mScenario, &Tebik::SqlSingeltonTable::somethingChanged, this, [this](const QString &column) {
        if (!mWriting)
            loadWidget(column);
    });
    connect(mScenario, &Tebil::Scenario::reloaded, this, &ScenarioEditor::updateWidgets);

    // First fill, after mWidgets is complete; entries inserted later would stay unloaded until the
    // next change or reload.
    updateWidgets();
}

ScenarioEditor::~ScenarioEditor() = default;

// Stores one edited value. Loading a new description runs loadWidget(), the editor emits
// textChanged, and the call ends here because mUpdating is set, so a load does not count as an
// edit.
void ScenarioEditor::writeValue(const QString &column, const QVariant &value)
{
    if (mUpdating)
        return;
    // The flag covers the whole call because the change signal, connected directly, arrives before
    // setValue() returns.
    mWriting = true;
    mScenario->setValue(column, value);
    mWriting = false;
}

// Shows one column's stored value in its editor. The scenario reports changes of columns that have
// no editor here; those find no widget and are ignored.
void ScenarioEditor::loadWidget(const QString &column)
{
    QWidget *widget = mWidgets.value(column);
    if (!widget)
        return;
    // The former state is put back instead of false, so a load nested in another one does not lift
    // the outer guard early.
    const bool wasUpdating = mUpdating;
    mUpdating = true;
    Tebik::setEditorValue(widget, mScenario->value(column));
    mUpdating = wasUpdating;
}

// Works on an index of any column, and of any proxy above the device model, because it goes
// through the sibling in column 0. An invalid index or a row without a device gives an empty
// string, which the delegate takes as no tip.
QString ScenarioEditor::deviceStatusToolTip(const QModelIndex &index)
{
    auto *device = qobject_cast<Tebil::DeviceObject *>(
        index.sibling(index.row(), 0).data(kScenarioObjectRole).value<QObject *>());
    if (!device)
        return {};
    // A local list, so sorting does not reorder the device's own.
    QList<Tebil::DeviceDiagnostic> diagnostics = device->diagnostics();
    // Higher level means worse. Levels 1, 3, 0, 3 become 3, 3, 1, 0, with both 3s in the order the
    // device gave them; the 0 is then skipped and the tip has three paragraphs.
    std::stable_sort(diagnostics.begin(), diagnostics.end(),
                     [](const Tebil::DeviceDiagnostic &a, const Tebil::DeviceDiagnostic &b) { return a.level > b.level; });
    QString tip;
    // The texts are rich text already (line breaks, bold names); the tooltip wraps each of their lines, and
    // none of them ends in a word alone.
    const QString lineBreak = QStringLiteral("<br/>");
    for (const Tebil::DeviceDiagnostic &diagnostic : qAsConst(diagnostics)) {
        if (diagnostic.level <= 0)
            continue;
        // Lines are treated one by one, as each wraps by itself; a text of two lines becomes one
        // paragraph with the break between them restored.
        QStringList lines = diagnostic.text.split(lineBreak);
        for (QString &line : lines)
            line = Tebik::lastWordsKeptTogether(line);
        // The only placeholder is filled in a single pass, so percent signs in a diagnostic's text
        // stay as they are.
        tip += QStringLiteral("<p>%1</p>").arg(lines.join(lineBreak));
    }
    return tip;
}

// Connected to the scenario's reloaded signal too, where any column may have changed without being
// named.
void ScenarioEditor::updateWidgets()
{
    for (auto it = mWidgets.cbegin(); it != mWidgets.cend(); ++it)
        loadWidget(it.key());
}

} // namespace Zuv::Dad
