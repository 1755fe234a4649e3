// What the array designer's editor pages offer, walked from the widgets
// themselves: on every page (the Scenario tab, the Audience tab with each
// kind of listener object, the Device tab with each kind of device and each
// of its sections, the Subsystem tab, the scenario's properties) every
// editing control that is shown and enabled is changed as a user changes it:
// a spin box stepped with the arrow key, a check box or toggle clicked, a
// combo box moved to its next entry with the arrow key, a text typed and
// confirmed, a cell of a table edited in its editor. Each change must mark
// the title with "*". Once every page is walked, "Save Project as..." and
// "Open Project..." must bring back every control as it was saved.
//
// The controls are found by introspection, so a control added to a page
// later is walked as well; the few that edit nothing the project stores are
// named below, each with its reason, and the walk prints what it changed and
// what it left out.
#include "everykindhall.h"

#include "tebik/widgets/tables/tableroles.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "zuv/dadui/audience/listenerobjecteditor.h"
#include "zuv/dadui/autoeq/autoeqdialog.h"
#include "zuv/dadui/autoeq/autoeqeditor.h"
#include "zuv/dadui/autoeq/modelcurvewidget.h"
#include "zuv/dadui/presetlib/presetlibraryeditor.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/editors/objecteditorheader.h"
#include "zuv/dadui/project/scenarioeditor.h"
#include "zuv/dadui/project/scenariopropertiesdialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolBox>

#include <algorithm>
#include <functional>
#include <iostream>

namespace {

//! Controls on the pages that edit nothing the project stores: the object name, and why.
const QList<QPair<QString, QString>> &notStored()
{
    static const QList<QPair<QString, QString>> controls{
        {QStringLiteral("objectSelector"), QStringLiteral("chooses the object the editor shows")},
        {QStringLiteral("filterMountingBox"),
         QStringLiteral("filters the presets the library list shows by the device's mounting")},
        {QStringLiteral("filterButton"), QStringLiteral("filters the presets the selector offers")},
        {QStringLiteral("quickSearchEdit"), QStringLiteral("searches the presets the list shows")},
    };
    return controls;
}

QString notStoredReason(const QWidget *widget)
{
    for (const auto &[name, reason] : notStored()) {
        if (widget->objectName() == name)
            return reason;
    }
    return QString();
}

/*!
 * The widget's place below root: the object names, or the class where there
 * is none, each with its place among the siblings it shares that with
 * ("sourceDeviceBox#2": the routing editor has one in each row).
 */
QString pathOf(const QWidget *widget, const QWidget *root)
{
    QStringList steps;
    for (const QWidget *w = widget; w && w != root; w = w->parentWidget()) {
        const QString name = w->objectName();
        const auto alike = [w, &name](const QObject *other) {
            const auto *sibling = qobject_cast<const QWidget *>(other);
            return sibling && sibling->objectName() == name && (!name.isEmpty() || sibling->metaObject() == w->metaObject());
        };
        int place = 0;
        int count = 0;
        if (const QWidget *parent = w->parentWidget()) {
            for (const QObject *sibling : parent->children()) {
                if (sibling == w)
                    place = count;
                if (alike(sibling))
                    ++count;
            }
        }
        const QString step = name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
        steps.prepend(count > 1 || name.isEmpty() ? QStringLiteral("%1#%2").arg(step).arg(place) : step);
    }
    return steps.join(QLatin1Char('/'));
}

QWidget *widgetAt(QWidget *root, const QString &path)
{
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (pathOf(widget, root) == path)
            return widget;
    }
    return nullptr;
}

bool isShownAndEnabled(const QWidget *widget)
{
    return widget->isVisible() && widget->isEnabled();
}

//! Whether a user can change the widget now: shown, enabled and not read-only.
bool isEditableNow(const QWidget *widget)
{
    if (!isShownAndEnabled(widget))
        return false;
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return !edit->isReadOnly();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
        return !text->isReadOnly();
    return true;
}

//! A line edit of its own, not the one a spin box or an editable combo box types into, nor a cell's editor.
bool isOwnLineEdit(const QLineEdit *edit)
{
    const QWidget *parent = edit->parentWidget();
    return !qobject_cast<const QAbstractSpinBox *>(parent) && !qobject_cast<const QComboBox *>(parent)
           && !edit->isReadOnly();
}

/*!
 * Whether the cell is an action rather than a value, as the table roles say:
 * a button of the general tables triggers an action, and the remove button
 * of an EQ table's row takes the row away. An EQ table's other buttons and
 * the general tables' toggles flip a flag of the row when clicked.
 */
bool isActionCell(const QModelIndex &cell)
{
    if (cell.data(Tebik::CellKind).toString() == QLatin1String("button"))
        return true;
    return cell.data(Tebik::EditorKindRole).toString() == QLatin1String("button")
           && cell.data(Tebik::ButtonStyleRole).toString() == QLatin1String("remove");
}

//! Whether a user can change the first row's cell now: enabled, and editable or checkable.
bool isEditableCell(const QAbstractItemView *view, int column)
{
    const QAbstractItemModel *model = view->model();
    if (!model || model->rowCount() == 0)
        return false;
    const Qt::ItemFlags flags = model->flags(model->index(0, column));
    return (flags & Qt::ItemIsEnabled) && (flags & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
}

//! The cells of the view's first row that a user edits; an action cell edits no value (named in \a actions).
QList<int> editedColumns(const QAbstractItemView *view, QList<int> &actions)
{
    QList<int> columns;
    const QAbstractItemModel *model = view->model();
    if (!model || model->rowCount() == 0 || view->editTriggers() == QAbstractItemView::NoEditTriggers)
        return columns;
    for (int column = 0; column < model->columnCount(); ++column) {
        const auto *table = qobject_cast<const QTableView *>(view);
        if ((table && table->isColumnHidden(column)) || !isEditableCell(view, column))
            continue;
        if (isActionCell(model->index(0, column)))
            actions << column;
        else
            columns << column;
    }
    return columns;
}

/*!
 * One editing control of a page: a widget, or a cell of the first row of a
 * view (its column after "@").
 */
struct Control
{
    QString path;
    int column = -1;

    QString name() const { return column < 0 ? path : QStringLiteral("%1@%2").arg(path).arg(column); }
};

//! The editing controls under root that a user can change now, in the order the page holds them.
QList<Control> editingControls(QWidget *root, QStringList &leftOut)
{
    QList<Control> controls;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!isShownAndEnabled(widget) || qobject_cast<QHeaderView *>(widget))
            continue;
        bool editing = false;
        if (const auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
            editing = !spin->isReadOnly();
        else if (const auto *button = qobject_cast<QAbstractButton *>(widget))
            // A radio button already on changes nothing when clicked: its others are the controls.
            editing = button->isCheckable() && !(qobject_cast<QRadioButton *>(widget) && button->isChecked());
        else if (const auto *combo = qobject_cast<QComboBox *>(widget))
            editing = combo->count() > 1;
        else if (const auto *edit = qobject_cast<QLineEdit *>(widget))
            editing = isOwnLineEdit(edit);
        else if (const auto *text = qobject_cast<QPlainTextEdit *>(widget))
            editing = !text->isReadOnly();
        const QString path = pathOf(widget, root);
        if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            QList<int> actions;
            for (int column : editedColumns(view, actions))
                controls << Control{path, column};
            for (int column : actions)
                leftOut << QStringLiteral("%1@%2 - a button that acts on the row, no value").arg(path).arg(column);
            continue;
        }
        if (!editing)
            continue;
        const QString reason = notStoredReason(widget);
        if (!reason.isEmpty()) {
            leftOut << QStringLiteral("%1 - %2").arg(path, reason);
            continue;
        }
        controls << Control{path};
    }
    // Choices and switches last: one may take the page into a state where others are read-only (a shelf band's
    // quality, the first angle of a rigging aimed by hand), and those would be left unwalked.
    const auto rank = [root](const Control &control) {
        QWidget *widget = widgetAt(root, control.path);
        if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            const QModelIndex cell = view->model()->index(0, control.column);
            const QString kind = cell.data(Tebik::EditorKindRole).toString() + cell.data(Tebik::CellKind).toString();
            return kind.contains(QLatin1String("valuelist")) || kind.contains(QLatin1String("listmodel")) ? 1
                   : kind.contains(QLatin1String("button")) || kind.contains(QLatin1String("toggle"))   ? 2
                                                                                                         : 0;
        }
        if (qobject_cast<QComboBox *>(widget))
            return 1;
        if (qobject_cast<QAbstractButton *>(widget))
            return 2;
        return 0;
    };
    std::stable_sort(controls.begin(), controls.end(),
                     [&rank](const Control &a, const Control &b) { return rank(a) < rank(b); });
    return controls;
}

//! What the control shows: the value a user reads from it.
QString stateOf(QWidget *widget, int column)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
        const QModelIndex cell = view->model()->index(0, column);
        return cell.data().toString() + QLatin1Char('|') + cell.data(Qt::CheckStateRole).toString();
    }
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
        return spin->text();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
        return text->toPlainText();
    return QString();
}

/*!
 * Where a user clicks a button: a check box or radio button on its
 * indicator and text (the rest of a wide one takes no click), any other in
 * its middle.
 */
QPoint clickPoint(QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox *>(button))
        element = QStyle::SE_CheckBoxClickRect;
    else if (qobject_cast<QRadioButton *>(button))
        element = QStyle::SE_RadioButtonClickRect;
    else
        return button->rect().center();
    return button->style()->subElementRect(element, &option, button).center();
}

//! A spin box one step up, or down where it stands at its top, as the arrow keys step it; then Return.
void stepSpinBox(QAbstractSpinBox *spin)
{
    spin->setFocus();
    const QString before = spin->text();
    QTest::keyClick(spin, Qt::Key_Up);
    if (spin->text() == before)
        QTest::keyClick(spin, Qt::Key_Down);
    QTest::keyClick(spin, Qt::Key_Return);
}

//! A combo box on its next entry, or its previous at the last, as the arrow keys move it.
void moveComboBox(QComboBox *combo)
{
    combo->setFocus();
    const int before = combo->currentIndex();
    QTest::keyClick(combo, Qt::Key_Down);
    if (combo->currentIndex() == before)
        QTest::keyClick(combo, Qt::Key_Up);
}

//! A character more at the end of the text, typed, and Return.
void typeIntoLineEdit(QLineEdit *edit)
{
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("2"));
    QTest::keyClick(edit, Qt::Key_Return);
}

//! The editor the view opens in the cell, changed as the control it is, and Return.
void editCell(QAbstractItemView *view, int column)
{
    const QModelIndex cell = view->model()->index(0, column);
    if (!(view->model()->flags(cell) & Qt::ItemIsEditable)) {
        // A check box in the cell: the view toggles it on a click in the indicator.
        const bool on = cell.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        view->model()->setData(cell, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return;
    }
    const QList<QWidget *> before = view->viewport()->findChildren<QWidget *>();
    view->setCurrentIndex(cell);
    view->edit(cell);
    QWidget *editor = nullptr;
    for (QWidget *child : view->viewport()->findChildren<QWidget *>()) {
        if (!before.contains(child) && child->isVisible() && !editor)
            editor = child;
    }
    if (!editor) {
        // A cell that flips on activation: a click in it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(cell).center());
        return;
    }
    QPointer<QWidget> open(editor);
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor)) {
        stepSpinBox(spin);
    } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        moveComboBox(combo);
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        typeIntoLineEdit(edit);
    }
    // The value goes into the cell as the editor is left, as the view does when the focus moves on.
    if (open) {
        QAbstractItemDelegate *delegate = view->itemDelegate(cell);
        Q_EMIT delegate->commitData(open);
        if (open)
            Q_EMIT delegate->closeEditor(open, QAbstractItemDelegate::NoHint);
    }
}

//! The control changed as a user changes it.
void change(QWidget *widget, int column)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        editCell(view, column);
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
        stepSpinBox(spin);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, clickPoint(button));
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        moveComboBox(combo);
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        typeIntoLineEdit(edit);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(widget)) {
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, QStringLiteral(" 2"));
        text->clearFocus();
    }
}

class DadWindowContract : public AppTest::EveryKindHall
{
protected:
    //! A page of an editor: its name and the road to it, which gives the widget its controls lie in.
    struct Page
    {
        QString name;
        std::function<QWidget *()> road;
    };

    //! The device of the id shown in the Device tab with the section of that name made current; null without one.
    QWidget *deviceSection(int id, const QString &section)
    {
        return showDevice(id) ? toolBoxSection(section) : nullptr;
    }
    bool showDevice(int id)
    {
        Tebil::DevicesModel *devices = scenario()->devicesModel();
        const int row = devices->rowOfId(id);
        auto *device = row < 0 ? nullptr : qobject_cast<Tebil::DeviceObject *>(devices->objectAt(row));
        if (device)
            dad->showDeviceObject(device);
        return device != nullptr;
    }
    QWidget *toolBoxSection(const QString &section)
    {
        QToolBox *box = dad->deviceEditor()->toolBox();
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemText(i) == section && box->isItemEnabled(i)) {
                box->setCurrentIndex(i);
                return box->widget(i);
            }
        }
        return nullptr;
    }
    //! The header with its name edit shown, as its edit button shows it.
    static QWidget *headerForRenaming(Zuv::Dad::ObjectEditorHeader *header)
    {
        if (!header->nameEdit()->isVisible())
            header->editButton()->click();
        return header;
    }
    /*!
     * The selection group of the column alone, or of the column and the
     * array, shown in the Device tab, as the plan's Select mode makes it (its
     * clicks are the plan's own tests'; the systems the walk moves may lie
     * under other objects of the plan).
     */
    void selectGroup(bool ofTwo)
    {
        Tebil::DevicesModel *devices = scenario()->devicesModel();
        const auto systemOfId = [devices](int id) {
            const int row = devices->rowOfId(id);
            return row < 0 ? nullptr : qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->objectAt(row));
        };
        Tebil::SpeakerGroupObject *group = devices->selectionGroup();
        auto *column = systemOfId(mColumnId);
        auto *array = systemOfId(mArrayId);
        if (!group || !column || !array)
            return;
        if (!group->memberSystems().contains(column))
            group->addMember(column);
        if (ofTwo != group->memberSystems().contains(array))
            group->toggleMember(array);
        dad->showDeviceObject(group);
    }
    //! The hall's column and array, by id: the walk renames them.
    int mColumnId = -1;
    int mArrayId = -1;

    //! Every page the walk visits, each with the road to it, found again after the project was opened anew.
    QList<Page> pages()
    {
        mColumnId = sideColumn()->id();
        mArrayId = loudspeakerSystem(QStringLiteral("Main Array"))->id();
        QList<Page> pages;
        pages << Page{QStringLiteral("Scenario"), [this]() -> QWidget * {
                          dad->editorTabs()->setCurrentWidget(dad->scenarioEditor());
                          return dad->scenarioEditor();
                      }};
        Tebil::ListenerObjectsModel *listeners = scenario()->listenerObjectsModel();
        QSet<QString> listenerKinds;
        for (int row = 0; row < listeners->rowCount(); ++row) {
            Tebil::ListenerObject *object = listeners->listenerObjectAt(row);
            const QString kind = QString::fromLatin1(object->metaObject()->className());
            if (listenerKinds.contains(kind))
                continue;
            listenerKinds.insert(kind);
            const int id = object->id();
            const auto show = [this, id]() -> Zuv::Dad::ListenerObjectEditor * {
                Tebil::ListenerObjectsModel *model = scenario()->listenerObjectsModel();
                const int at = model->rowOfId(id);
                if (at < 0)
                    return nullptr;
                dad->showListenerObject(model->listenerObjectAt(at));
                return dad->listenerObjectEditor();
            };
            const QString name = QStringLiteral("Audience - %1").arg(kind.section(QStringLiteral("::"), -1));
            pages << Page{name, [show]() -> QWidget * { return show(); }};
            pages << Page{name + QStringLiteral(" - name"), [show]() -> QWidget * {
                              Zuv::Dad::ListenerObjectEditor *editor = show();
                              return editor ? headerForRenaming(editor->header()) : nullptr;
                          }};
        }
        // Each kind of device: the line array, the beam column, the subwoofer, the point source that may hang upside
        // down, the amplifier.
        for (Tebil::DeviceObject *device : scenario()->devicesModel()->deviceObjects()) {
            if (device->isVirtual())
                continue;
            const int id = device->id();
            const QString label = device->name();
            dad->showDeviceObject(device);
            QToolBox *box = dad->deviceEditor()->toolBox();
            for (int i = 0; i < box->count(); ++i) {
                if (!box->isItemEnabled(i))
                    continue;
                const QString section = box->itemText(i);
                pages << Page{QStringLiteral("Device - %1 - %2").arg(label, section),
                              [this, id, section] { return deviceSection(id, section); }};
            }
            pages << Page{QStringLiteral("Device - %1 - name").arg(label), [this, id]() -> QWidget * {
                              return showDevice(id) ? headerForRenaming(dad->deviceEditor()->header()) : nullptr;
                          }};
        }
        // The selection group of the plan, of the column alone (its DSP pages) and of two systems.
        for (const bool ofTwo : {false, true}) {
            selectGroup(ofTwo);
            QToolBox *box = dad->deviceEditor()->toolBox();
            for (int i = 0; i < box->count(); ++i) {
                if (!box->isItemEnabled(i))
                    continue;
                const QString section = box->itemText(i);
                pages << Page{QStringLiteral("Device - Selection of %1 - %2").arg(ofTwo ? 2 : 1).arg(section),
                              [this, ofTwo, section] {
                                  selectGroup(ofTwo);
                                  return toolBoxSection(section);
                              }};
            }
        }
        Tebil::AutoEqObject *subsystem = scenario()->autoEqsModel()->autoEqAt(0);
        const int subsystemId = subsystem ? subsystem->id() : -1;
        const auto showSubsystem = [this, subsystemId]() -> Zuv::Dad::AutoEqEditor * {
            Tebil::AutoEqsModel *model = scenario()->autoEqsModel();
            const int at = model->rowOfId(subsystemId);
            if (at < 0)
                return nullptr;
            dad->showAutoEqObject(model->autoEqAt(at));
            return dad->autoEqEditor();
        };
        pages << Page{QStringLiteral("Subsystem"), [showSubsystem]() -> QWidget * { return showSubsystem(); }};
        pages << Page{QStringLiteral("Subsystem - name"), [showSubsystem]() -> QWidget * {
                          Zuv::Dad::AutoEqEditor *editor = showSubsystem();
                          return editor ? headerForRenaming(editor->header()) : nullptr;
                      }};
        // "Auto EQ..." of the subsystem: the target on its "Model Curve" page.
        pages << Page{QStringLiteral("Subsystem - Auto EQ - Model Curve"), [showSubsystem]() -> QWidget * {
                          Zuv::Dad::AutoEqEditor *editor = showSubsystem();
                          if (!editor)
                              return nullptr;
                          if (!editor->dialog()->isVisible())
                              editor->applyAsIirButton()->click();
                          editor->dialog()->tabs()->setCurrentIndex(0);
                          return editor->dialog()->modelCurvePage();
                      }};
        pages << Page{QStringLiteral("Preset Lib"), [this]() -> QWidget * {
                          dad->editorTabs()->setCurrentWidget(dad->presetLibraryEditor());
                          return dad->presetLibraryEditor();
                      }};
        pages << Page{QStringLiteral("Scenario Properties"), [this]() -> QWidget * {
                          dad->scenarioPropertiesAction()->trigger();
                          return dad->scenarioPropertiesDialog();
                      }};
        return pages;
    }

    bool written()
    {
        return ZuvTest::waitUntil([this] { return isQuiet(); }, 10000);
    }
    /*!
     * The page brought up by its road, once the widgets it let go of are
     * gone: rows a page rebuilt stay its children until their deferred
     * deletion, and would share the names of the new ones.
     */
    static QWidget *reach(const Page &page)
    {
        QWidget *root = page.road();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return root;
    }
};

struct Edit
{
    QString page;
    Control control;
    QString saved;
};

} // namespace

TEST_F(DadWindowContract, EveryEditingControlOfEveryPageMarksTheTitleAndComesBackFromTheFile)
{
    dad->show();
    const QList<Page> walk = pages();
    QStringList changedLines;
    QStringList leftOutLines;
    QList<Edit> edits;
    for (const Page &page : walk) {
        QWidget *root = reach(page);
        ASSERT_TRUE(root) << qPrintable(page.name) << ": the page is not reached; the Device tab shows "
                          << qPrintable(dad->deviceEditor()->currentObject() ? dad->deviceEditor()->currentObject()->name()
                                                                             : QStringLiteral("nothing"))
                          << " with " << dad->deviceEditor()->toolBox()->count() << " sections";
        ASSERT_TRUE(written());
        QStringList notStoredHere;
        const QList<Control> controls = editingControls(root, notStoredHere);
        for (const QString &line : notStoredHere)
            leftOutLines << QStringLiteral("%1: %2").arg(page.name, line);
        for (const Control &control : controls) {
            // An edit may rebuild the page: each control is found again on the page as it is now.
            root = reach(page);
            QWidget *widget = root ? widgetAt(root, control.path) : nullptr;
            const QString what = QStringLiteral("%1: %2").arg(page.name, control.name());
            auto *view = qobject_cast<QAbstractItemView *>(widget);
            if (!widget || !isEditableNow(widget) || (view && !isEditableCell(view, control.column))) {
                leftOutLines << QStringLiteral("%1 - no longer to be edited after an earlier edit of the page").arg(what);
                continue;
            }
            const QString before = stateOf(widget, control.column);
            projects->setProjectDirty(false);
            ASSERT_FALSE(dad->windowTitle().contains(QLatin1Char('*')));
            change(widget, control.column);
            ASSERT_TRUE(written()) << qPrintable(what) << ": the edit was never written";
            root = reach(page);
            widget = root ? widgetAt(root, control.path) : nullptr;
            const QString after = widget ? stateOf(widget, control.column) : QString();
            EXPECT_NE(after, before) << qPrintable(what) << ": took no change as a user makes it";
            EXPECT_TRUE(dad->windowTitle().endsWith(QLatin1String("* - DAD")))
                << qPrintable(what) << ": " << qPrintable(before) << " -> " << qPrintable(after)
                << " left the title unmarked (\"" << qPrintable(dad->windowTitle()) << "\")";
            changedLines << QStringLiteral("%1: %2 -> %3").arg(what, before.left(40), after.left(40));
            edits << Edit{page.name, control, QString()};
        }
    }
    std::cout << "[ changed  ] " << changedLines.size() << " controls:\n  "
              << qPrintable(changedLines.join(QStringLiteral("\n  "))) << "\n[ left out ] " << leftOutLines.size()
              << " controls:\n  " << qPrintable(leftOutLines.join(QStringLiteral("\n  "))) << "\n";

    // Each control as the project is saved, after every edit of the walk.
    QMap<QString, Page> byName;
    for (const Page &page : walk)
        byName.insert(page.name, page);
    const auto current = [&](const Edit &edit) {
        QWidget *root = reach(byName.value(edit.page));
        QWidget *widget = root ? widgetAt(root, edit.control.path) : nullptr;
        return widget ? stateOf(widget, edit.control.column) : QStringLiteral("<not shown>");
    };
    for (Edit &edit : edits)
        edit.saved = current(edit);
    dad->scenarioPropertiesDialog()->close();
    dad->autoEqEditor()->dialog()->close();
    saveAndReopen(QStringLiteral("every-page-walked"));
    if (HasFatalFailure())
        return;
    for (const Edit &edit : edits) {
        const QString reopened = current(edit);
        EXPECT_EQ(reopened, edit.saved) << qPrintable(edit.page) << ": " << qPrintable(edit.control.name())
                                        << " shows another value in the reopened project";
    }
}
