// What the array designer's editor pages offer, walked from the widgets
// themselves: on every page (the Scenario tab, the Audience tab with each
// kind of listener object, the Device tab with each kind of device and each
// of its sections, the Subsystem tab, the scenario's properties) every
// editing control that is shown and enabled is changed as a user changes it:
// a spin box or a slider stepped with the arrow key, a check box or toggle
// clicked, a combo box moved to its next entry with the arrow key, a text
// typed and confirmed, a cell of any row of a table edited in its editor.
// Each change must mark the title with "*". The page is read again after
// each change, so what a change enables or shows is walked after it; a
// control shown disabled that no change enables fails the walk unless it is
// named with its reason. Once every page is walked, "Save Project as...",
// "Open Project..." of the project the walk started from (where every
// control must show what it showed before the walk) and "Open Project..." of
// the saved file must bring back every control as it was saved.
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
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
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

/*!
 * Controls a page shows disabled that no change of the walk enables: the
 * end of the control's path, and why. Each is what its page rightly keeps
 * from an edit, not what the walk fails to reach.
 */
const QList<QPair<QString, QString>> &neverEditable()
{
    static const QList<QPair<QString, QString>> controls{
        {QStringLiteral("Zuv::Dad::RiggingSubEditor#0/QWidget#0/Tebik::CautiousComboBox#0"),
         QStringLiteral("the part at the top of a rigging: the frame its definition hangs the array from, chosen with "
                        "the definition")},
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

//! A line edit of its own, not the one a spin box or an editable combo box types into, nor a cell's editor.
bool isOwnLineEdit(const QLineEdit *edit)
{
    const QWidget *parent = edit->parentWidget();
    return !qobject_cast<const QAbstractSpinBox *>(parent) && !qobject_cast<const QComboBox *>(parent);
}

//! Whether the widget is of a kind a user edits a value with, whether it takes an edit now or not.
bool isEditingKind(const QWidget *widget)
{
    if (qobject_cast<const QAbstractSlider *>(widget))
        return !qobject_cast<const QScrollBar *>(widget);
    if (qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget))
        return true;
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->isCheckable();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return isOwnLineEdit(edit) && !edit->isReadOnly();
    return false;
}

//! Whether a user can change the widget now: shown, enabled, not read-only, and with another value to take.
bool isEditableNow(const QWidget *widget)
{
    if (!isShownAndEnabled(widget))
        return false;
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->count() > 1;
    if (const auto *slider = qobject_cast<const QAbstractSlider *>(widget))
        return slider->maximum() > slider->minimum();
    return true;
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

//! Whether the cell is one a user edits, editable or checkable, whether it takes an edit now or not.
bool isEditingCell(const QAbstractItemView *view, int row, int column)
{
    const QAbstractItemModel *model = view->model();
    if (!model || row >= model->rowCount() || column >= model->columnCount())
        return false;
    return model->flags(model->index(row, column)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
}

//! Whether a user can change the cell now: enabled, and editable or checkable.
bool isEditableCell(const QAbstractItemView *view, int row, int column)
{
    return isEditingCell(view, row, column)
           && (view->model()->flags(view->model()->index(row, column)) & Qt::ItemIsEnabled);
}

/*!
 * One editing control of a page: a widget, or a cell of a view (its row
 * and column after "@").
 */
struct Control
{
    QString path;
    int row = -1;
    int column = -1;
    //! Values first, then choices, then switches: see editingControls.
    int rank = 0;

    QString name() const
    {
        return column < 0 ? path : QStringLiteral("%1@%2,%3").arg(path).arg(row).arg(column);
    }
};

QString idleReason(const Control &control)
{
    for (const auto &[path, reason] : neverEditable()) {
        if (control.path.endsWith(path))
            return reason;
    }
    return QString();
}

//! Where the control stands among the page's controls, by what its change may do to the others.
int rankOf(QWidget *widget, int row, int column)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
        const QModelIndex cell = view->model()->index(row, column);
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
}

//! The page's editing controls as it shows them now.
struct PageControls
{
    //! Those a user can change now, in the order the walk changes them.
    QList<Control> editable;
    //! Those shown disabled: a user cannot change them now.
    QList<Control> idle;
    //! Combo boxes of one entry or none: nothing to choose yet, walked once the project offers more.
    QMap<QString, QString> single;
    //! The controls and cells that edit nothing the project stores, each with its reason.
    QStringList notStored;
};

/*!
 * The editing controls under root. Choices and switches come last: one may
 * take the page into a state where others are read-only (a shelf band's
 * quality, the first angle of a rigging aimed by hand), or show others (a
 * source with outputs to choose from); the page is read again after each
 * change, so those it shows are walked after what showed them.
 */
PageControls editingControls(QWidget *root)
{
    PageControls page;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisible() || qobject_cast<QHeaderView *>(widget))
            continue;
        const QString path = pathOf(widget, root);
        if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            const QAbstractItemModel *model = view->model();
            const auto *table = qobject_cast<const QTableView *>(view);
            if (!model || view->editTriggers() == QAbstractItemView::NoEditTriggers)
                continue;
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    if ((table && (table->isColumnHidden(column) || table->isRowHidden(row)))
                        || !isEditingCell(view, row, column))
                        continue;
                    const Control cell{path, row, column, rankOf(widget, row, column)};
                    if (isActionCell(model->index(row, column)))
                        page.notStored << QStringLiteral("%1@%2 - a button that acts on the row, no value").arg(path).arg(column);
                    else if (isShownAndEnabled(view) && isEditableCell(view, row, column))
                        page.editable << cell;
                    else
                        page.idle << cell;
                }
            }
            continue;
        }
        if (!isEditingKind(widget))
            continue;
        // A radio button already on changes nothing when clicked: its others are the controls.
        const auto *radio = qobject_cast<QRadioButton *>(widget);
        if (radio && radio->isChecked())
            continue;
        const QString reason = notStoredReason(widget);
        if (!reason.isEmpty()) {
            page.notStored << QStringLiteral("%1 - %2").arg(path, reason);
            continue;
        }
        const Control control{path, -1, -1, rankOf(widget, -1, -1)};
        if (!widget->isEnabled())
            page.idle << control;
        else if (isEditableNow(widget))
            page.editable << control;
        else if (qobject_cast<QComboBox *>(widget))
            page.single.insert(path, qobject_cast<QComboBox *>(widget)->currentText());
        // What is left is read-only: a readout of what the page computes or sums (a weight, a level, a headroom).
    }
    page.notStored.removeDuplicates();
    std::stable_sort(page.editable.begin(), page.editable.end(),
                     [](const Control &a, const Control &b) { return a.rank < b.rank; });
    return page;
}

//! What the control shows: the value a user reads from it.
QString stateOf(QWidget *widget, int row, int column)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
        const QModelIndex cell = view->model()->index(row, column);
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
    if (auto *slider = qobject_cast<QAbstractSlider *>(widget))
        return QString::number(slider->value());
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

//! A slider one step up, or down where it stands at its top, as the arrow keys step it.
void stepSlider(QAbstractSlider *slider)
{
    slider->setFocus();
    const int before = slider->value();
    QTest::keyClick(slider, Qt::Key_Up);
    if (slider->value() == before)
        QTest::keyClick(slider, Qt::Key_Down);
}

//! The editor the view opens in the cell, changed as the control it is, and Return.
void editCell(QAbstractItemView *view, int row, int column)
{
    const QModelIndex cell = view->model()->index(row, column);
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
    // Return has the delegate commit and close the editor on a queued call, which runs first; the value of an editor
    // still open goes into the cell as the editor is left, as the view does when the focus moves on.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (open && open->isVisible()) {
        QAbstractItemDelegate *delegate = view->itemDelegate(cell);
        Q_EMIT delegate->commitData(open);
        if (open)
            Q_EMIT delegate->closeEditor(open, QAbstractItemDelegate::NoHint);
    }
}

//! The control changed as a user changes it.
void change(QWidget *widget, int row, int column)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        editCell(view, row, column);
    else if (auto *slider = qobject_cast<QAbstractSlider *>(widget))
        stepSlider(slider);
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
        return quietAfterAnEdit();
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

/*
 * What the walk reads from a page, on a small one: a slider (not a scroll
 * bar) and every row of a table are controls to change, a disabled box is
 * one a later change may enable, a combo box of one entry has nothing to
 * choose, and a read-only box is a readout. A slider steps as its arrow key
 * steps it.
 */
TEST(DadWindowWalkControls, ReadsSlidersEveryRowAndDisabledControlsOfAPage)
{
    QWidget page;
    auto *slider = new QSlider(Qt::Horizontal, &page);
    slider->setObjectName(QStringLiteral("levelSlider"));
    slider->setRange(0, 10);
    auto *scroll = new QScrollBar(&page);
    scroll->setObjectName(QStringLiteral("scroll"));
    auto *disabled = new QSpinBox(&page);
    disabled->setObjectName(QStringLiteral("disabledBox"));
    disabled->setEnabled(false);
    auto *readout = new QSpinBox(&page);
    readout->setObjectName(QStringLiteral("readoutBox"));
    readout->setReadOnly(true);
    auto *single = new QComboBox(&page);
    single->setObjectName(QStringLiteral("singleBox"));
    single->addItem(QStringLiteral("only"));
    QStandardItemModel rows(2, 1);
    auto *table = new QTableView(&page);
    table->setObjectName(QStringLiteral("table"));
    table->setModel(&rows);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    const PageControls read = editingControls(&page);
    QStringList editable;
    for (const Control &control : read.editable)
        editable << control.name();
    QStringList idle;
    for (const Control &control : read.idle)
        idle << control.name();
    editable.sort();
    const QStringList toChange{QStringLiteral("levelSlider"), QStringLiteral("table@0,0"), QStringLiteral("table@1,0")};
    const QStringList toEnable{QStringLiteral("disabledBox")};
    const QStringList nothingToChoose{QStringLiteral("singleBox")};
    EXPECT_EQ(editable, toChange);
    EXPECT_EQ(idle, toEnable);
    EXPECT_EQ(read.single.keys(), nothingToChoose);

    change(slider, -1, -1);
    EXPECT_EQ(stateOf(slider, -1, -1), QStringLiteral("1"));
    slider->setValue(10);
    change(slider, -1, -1);
    EXPECT_EQ(stateOf(slider, -1, -1), QStringLiteral("9")) << "a slider at its top steps down";
}

TEST_F(DadWindowContract, EveryEditingControlOfEveryPageMarksTheTitleAndComesBackFromTheFile)
{
    dad->show();
    const QList<Page> walk = pages();
    QMap<QString, Page> byName;
    for (const Page &page : walk)
        byName.insert(page.name, page);
    const auto current = [&](const QString &page, const Control &control) {
        QWidget *root = reach(byName.value(page));
        QWidget *widget = root ? widgetAt(root, control.path) : nullptr;
        return widget ? stateOf(widget, control.row, control.column) : QStringLiteral("<not shown>");
    };
    // What each control shows before the walk, in the project the walk starts from.
    QMap<QString, QString> unwalked;
    for (const Page &page : walk) {
        QWidget *root = reach(page);
        ASSERT_TRUE(root) << qPrintable(page.name) << ": the page is not reached";
        ASSERT_TRUE(written());
        const PageControls now = editingControls(root);
        for (const QList<Control> &controls : {now.editable, now.idle}) {
            for (const Control &control : controls)
                unwalked.insert(page.name + QLatin1Char('\n') + control.name(),
                                stateOf(widgetAt(root, control.path), control.row, control.column));
        }
    }

    QStringList changedLines;
    QStringList leftOutLines;
    QStringList shownLaterLines;
    QStringList singleLines;
    QList<Edit> edits;
    for (const Page &page : walk) {
        QWidget *root = reach(page);
        ASSERT_TRUE(root) << qPrintable(page.name) << ": the page is not reached; the Device tab shows "
                          << qPrintable(dad->deviceEditor()->currentObject() ? dad->deviceEditor()->currentObject()->name()
                                                                             : QStringLiteral("nothing"))
                          << " with " << dad->deviceEditor()->toolBox()->count() << " sections";
        ASSERT_TRUE(written());
        const PageControls entered = editingControls(root);
        QSet<QString> atEntry;
        for (const Control &control : entered.editable)
            atEntry.insert(control.name());
        QSet<QString> walked;
        QStringList notStoredHere;
        QMap<QString, QString> singleHere;
        // Idle controls as the page showed them, each first seen: a later change may enable them.
        QMap<QString, Control> idle;
        // An edit may rebuild the page or show, enable or take away others: the page is read again after each.
        for (int turn = 0;; ++turn) {
            ASSERT_LT(turn, 2000) << qPrintable(page.name) << ": every change shows more controls";
            root = reach(page);
            ASSERT_TRUE(root) << qPrintable(page.name);
            const PageControls now = editingControls(root);
            notStoredHere << now.notStored;
            for (auto it = now.single.cbegin(); it != now.single.cend(); ++it)
                singleHere.insert(it.key(), it.value());
            for (const Control &control : now.idle) {
                if (!idle.contains(control.name()))
                    idle.insert(control.name(), control);
            }
            const auto next = std::find_if(now.editable.cbegin(), now.editable.cend(),
                                           [&walked](const Control &c) { return !walked.contains(c.name()); });
            if (next == now.editable.cend())
                break;
            const Control control = *next;
            walked.insert(control.name());
            QWidget *widget = widgetAt(root, control.path);
            const QString what = QStringLiteral("%1: %2").arg(page.name, control.name());
            if (!atEntry.contains(control.name()))
                shownLaterLines << what;
            const QString before = stateOf(widget, control.row, control.column);
            projects->setProjectDirty(false);
            ASSERT_FALSE(dad->windowTitle().contains(QLatin1Char('*')));
            change(widget, control.row, control.column);
            ASSERT_TRUE(written()) << qPrintable(what) << ": the edit was never written";
            root = reach(page);
            widget = root ? widgetAt(root, control.path) : nullptr;
            const QString after = widget ? stateOf(widget, control.row, control.column) : QString();
            EXPECT_NE(after, before) << qPrintable(what) << ": took no change as a user makes it";
            EXPECT_TRUE(dad->windowTitle().endsWith(QLatin1String("* - DAD")))
                << qPrintable(what) << ": " << qPrintable(before) << " -> " << qPrintable(after)
                << " left the title unmarked (\"" << qPrintable(dad->windowTitle()) << "\")";
            changedLines << QStringLiteral("%1: %2 -> %3").arg(what, before.left(40), after.left(40));
            edits << Edit{page.name, control, QString()};
        }
        notStoredHere.removeDuplicates();
        for (auto it = singleHere.cbegin(); it != singleHere.cend(); ++it) {
            if (!walked.contains(it.key()))
                singleLines << QStringLiteral("%1: %2 (\"%3\")").arg(page.name, it.key(), it.value());
        }
        for (const QString &line : notStoredHere)
            leftOutLines << QStringLiteral("%1: %2").arg(page.name, line);
        for (const Control &control : qAsConst(idle)) {
            if (walked.contains(control.name()))
                continue;
            const QString reason = idleReason(control);
            EXPECT_FALSE(reason.isEmpty())
                << qPrintable(page.name) << ": " << qPrintable(control.name())
                << " is shown disabled and no change of the walk enables it: walk it after what enables it, or name "
                   "it with its reason";
            leftOutLines << QStringLiteral("%1: %2 - %3").arg(page.name, control.name(), reason);
        }
    }
    std::cout << "[ changed  ] " << changedLines.size() << " controls:\n  "
              << qPrintable(changedLines.join(QStringLiteral("\n  "))) << "\n[ shown later ] " << shownLaterLines.size()
              << " of them, enabled or shown by an earlier change of their page:\n  "
              << qPrintable(shownLaterLines.join(QStringLiteral("\n  "))) << "\n[ left out ] " << leftOutLines.size()
              << " controls:\n  " << qPrintable(leftOutLines.join(QStringLiteral("\n  "))) << "\n[ one entry ] "
              << singleLines.size() << " choices the project offers one entry of, walked once it offers more:\n  "
              << qPrintable(singleLines.join(QStringLiteral("\n  "))) << "\n";

    // Each control as the project is saved, after every edit of the walk.
    for (Edit &edit : edits)
        edit.saved = current(edit.page, edit.control);
    dad->scenarioPropertiesDialog()->close();
    dad->autoEqEditor()->dialog()->close();
    saveAndReopenOverAnother(QStringLiteral("every-page-walked"), projectPath(QStringLiteral("every-kind")), [&] {
        for (const Edit &edit : edits) {
            const auto before = unwalked.constFind(edit.page + QLatin1Char('\n') + edit.control.name());
            if (before == unwalked.cend() || *before == edit.saved)
                continue;
            EXPECT_EQ(current(edit.page, edit.control), *before)
                << qPrintable(edit.page) << ": " << qPrintable(edit.control.name())
                << " shows another value than the project the walk started from holds, opened after the walk";
        }
    });
    if (HasFatalFailure())
        return;
    for (const Edit &edit : edits) {
        EXPECT_EQ(current(edit.page, edit.control), edit.saved)
            << qPrintable(edit.page) << ": " << qPrintable(edit.control.name())
            << " shows another value in the reopened project";
    }
}
