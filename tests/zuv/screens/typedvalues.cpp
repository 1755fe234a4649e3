#include "typedvalues.h"

#include "buttonicons.h"
#include "screenshots.h"
#include "textfit.h"
#include "waituntil.h"

#include "tebik/widgets/tables/tableroles.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <functional>

namespace ScreenTest {

namespace {

//! The widget and its named ancestors up to \a root: what the output calls a control.
QString controlName(const QWidget *widget, const QWidget *root)
{
    QStringList steps;
    for (const QWidget *w = widget; w && w != root->parentWidget(); w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            steps.prepend(w->objectName());
    const QString kind = QString::fromLatin1(widget->metaObject()->className());
    return (steps.isEmpty() ? QStringList{kind} : steps.mid(qMax(0, steps.size() - 2))).join(QLatin1Char('/'))
           + (widget->objectName().isEmpty() ? QLatin1Char(' ') + kind : QString());
}

/*!
 * The controls the walk leaves as they are, by object name: what they set
 * reaches beyond the page, and the windows after depend on it.
 */
const QList<QPair<QString, QString>> &leftAlone()
{
    static const QList<QPair<QString, QString>> controls{
        {QStringLiteral("presetSelector"), QStringLiteral("recalls a preset in the device")},
        {QStringLiteral("objectSelector"), QStringLiteral("chooses the object the page shows")},
    };
    return controls;
}

//! Why the walk leaves \a widget as it is; empty for a control it sets.
QString leftAloneFor(const QWidget *widget)
{
    for (const auto &[name, reason] : leftAlone())
        if (widget->objectName() == name)
            return reason;
    return QString();
}

bool isShownEditable(const QWidget *widget)
{
    return widget->isVisible() && widget->isEnabled();
}

//! Whether \a widget is a cell's editor or index widget, which the cell it belongs to is walked with.
bool isInAView(const QWidget *widget, const QWidget *root)
{
    for (const QWidget *w = widget->parentWidget(); w && w != root; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(w))
            return true;
    return false;
}

/*!
 * The values of the box's range whose texts are the widest candidates: a
 * step inside each end, the ends, and below each power of ten within it the
 * value with every digit and decimal a 9 ("-9.9", "999.99"), which a short
 * end leaves out.
 */
QList<double> rangeValues(double minimum, double maximum, int decimals)
{
    // A step inside each end first: of texts as wide, the one with the most decimals ("-79.9 dB", not "-80 dB").
    const double unit = std::pow(10.0, -decimals);
    QList<double> values{minimum + unit, maximum - unit, minimum, maximum};
    for (double power = 1.0; power <= std::max(std::abs(minimum), std::abs(maximum)); power *= 10.0) {
        for (const double value : {power - unit, -(power - unit)})
            if (value > minimum && value < maximum && !values.contains(value))
                values << value;
    }
    return values;
}

//! A number as a user types it into \a box: the digits, without the unit.
QString typedNumber(const QAbstractSpinBox *box, double value)
{
    QLocale locale = box->locale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (const auto *real = qobject_cast<const QDoubleSpinBox *>(box))
        return locale.toString(value, 'f', real->decimals());
    return locale.toString(qRound64(value));
}

/*!
 * The value of \a box's range whose text the box shows widest, found with
 * the box's signals blocked, and the box at its value again; false for a box
 * of no number.
 */
bool widestValue(QAbstractSpinBox *box, double &widest)
{
    auto *real = qobject_cast<QDoubleSpinBox *>(box);
    auto *whole = qobject_cast<QSpinBox *>(box);
    if (!real && !whole)
        return false;
    const QSignalBlocker blocker(box);
    const double before = real ? real->value() : whole->value();
    const QList<double> values = real ? rangeValues(real->minimum(), real->maximum(), real->decimals())
                                      : rangeValues(whole->minimum(), whole->maximum(), 0);
    int most = -1;
    for (const double value : values) {
        if (real)
            real->setValue(value);
        else
            whole->setValue(int(value));
        const int width = box->fontMetrics().horizontalAdvance(box->text());
        if (width > most) {
            most = width;
            widest = value;
        }
    }
    if (real)
        real->setValue(before);
    else
        whole->setValue(int(before));
    return true;
}

//! \a text typed into \a field over what it holds, as a user selects it all and types.
void typeOver(QWidget *field, const QString &text)
{
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

//! The field left, as a user clicks elsewhere: what it holds is taken.
void leave(QWidget *field)
{
    field->clearFocus();
}

/*!
 * Until the buttons \a edit shows beside a text typed into it (its clear
 * button) have faded in: they start transparent as the text comes, and half
 * faded, an icon is judged at a contrast the user never sees for long.
 */
void awaitFieldButtons(QLineEdit *edit)
{
    if (edit->text().isEmpty())
        return;
    for (QToolButton *button : edit->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!button->property("opacity").isValid())
            continue;
        QPointer<QToolButton> alive(button);
        ZuvTest::waitUntil([alive] { return !alive || alive->property("opacity").toDouble() >= 1.0; }, 2000);
    }
}

//! The item of \a combo with the widest text.
int longestItem(const QComboBox *combo)
{
    int longest = 0;
    for (int i = 1; i < combo->count(); ++i)
        if (combo->fontMetrics().horizontalAdvance(combo->itemText(i))
            > combo->fontMetrics().horizontalAdvance(combo->itemText(longest)))
            longest = i;
    return longest;
}

//! \a combo at \a index, as a user chooses it from the list.
void choose(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    Q_EMIT combo->textActivated(combo->itemText(index));
}

//! Whether the cell takes a value a user types or chooses: editable, and no button that acts on the row.
bool isValueCell(const QAbstractItemView *view, const QModelIndex &cell)
{
    const Qt::ItemFlags flags = view->model()->flags(cell);
    if (!(flags & Qt::ItemIsEnabled) || !(flags & Qt::ItemIsEditable))
        return false;
    if (const auto *table = qobject_cast<const QTableView *>(view))
        if (table->isColumnHidden(cell.column()) || table->isRowHidden(cell.row()))
            return false;
    return cell.data(Tebik::CellKind).toString() != QLatin1String("button")
           && cell.data(Tebik::EditorKindRole).toString() != QLatin1String("button");
}

//! The cells of the first row and the first column (a table may show its items as columns).
QList<QPersistentModelIndex> valueCells(const QAbstractItemView *view)
{
    QList<QPersistentModelIndex> cells;
    const QAbstractItemModel *model = view->model();
    if (!model || model->rowCount() == 0 || view->editTriggers() == QAbstractItemView::NoEditTriggers)
        return cells;
    const auto add = [&](const QModelIndex &cell) {
        if (isValueCell(view, cell) && !cells.contains(cell))
            cells << cell;
    };
    for (int column = 0; column < model->columnCount(); ++column)
        add(model->index(0, column));
    for (int row = 1; row < model->rowCount(); ++row)
        add(model->index(row, 0));
    return cells;
}

QString cellName(const QAbstractItemView *view, const QModelIndex &cell, const QWidget *root)
{
    const QAbstractItemModel *model = view->model();
    return QStringLiteral("%1 cell %2,%3 (%4)")
        .arg(controlName(view, root))
        .arg(cell.row())
        .arg(cell.column())
        .arg(model->headerData(cell.column(), Qt::Horizontal).toString() + QLatin1Char('/')
             + model->headerData(cell.row(), Qt::Vertical).toString());
}

class Walk
{
public:
    Walk(const QString &name, QWidget *window, QWidget *page, QStringList &set, QSet<QString> &walked)
        : mName(name)
        , mWindow(window)
        , mPage(page ? page : window)
        , mSet(set)
        , mWalked(walked)
    {
    }

    void spinBox(QAbstractSpinBox *box)
    {
        double widest = 0;
        if (!widestValue(box, widest))
            return;
        const auto *real = qobject_cast<QDoubleSpinBox *>(box);
        const QString before = typedNumber(box, real ? real->value() : qobject_cast<QSpinBox *>(box)->value());
        const QString typed = typedNumber(box, widest);
        if (typed == before)
            return;
        QPointer<QAbstractSpinBox> alive(box);
        const QString shown = box->text();
        const QString control = controlName(box, mPage);
        typeOver(box, typed);
        leave(box);
        judge(control, box->text());
        if (alive && alive->isVisible()) {
            typeOver(alive, before);
            leave(alive);
        }
        expectBack(control, [alive, shown] { return !alive || alive->text() == shown; });
    }

    void comboBox(QComboBox *combo)
    {
        const int before = combo->currentIndex();
        const int longest = longestItem(combo);
        if (longest == before)
            return;
        QPointer<QComboBox> alive(combo);
        const QString control = controlName(combo, mPage);
        choose(combo, longest);
        judge(control, combo->itemText(longest));
        if (alive && alive->isVisible())
            choose(alive, before);
        expectBack(control, [alive, before] { return !alive || alive->currentIndex() == before; });
    }

    void lineEdit(QLineEdit *edit)
    {
        const QString before = edit->text();
        QPointer<QLineEdit> alive(edit);
        const QString control = controlName(edit, mPage);
        typeOver(edit, fortyCharacterName());
        leave(edit);
        // What a field shows beside a text typed into it, its clear button, is judged with it.
        awaitFieldButtons(edit);
        judge(control, edit->text(), Icons::Judged);
        if (alive && alive->isVisible()) {
            typeOver(alive, before);
            leave(alive);
        }
        expectBack(control, [alive, before] { return !alive || alive->text() == before; });
    }

    void cell(QAbstractItemView *view, const QPersistentModelIndex &cell)
    {
        if (!cell.isValid())
            return;
        const QVariant before = cell.data(Qt::EditRole);
        const QString name = cellName(view, cell, mPage);
        const QList<QWidget *> earlier = view->viewport()->findChildren<QWidget *>();
        view->scrollTo(cell);
        view->setCurrentIndex(cell);
        view->edit(cell);
        QPointer<QWidget> editor;
        for (QWidget *child : view->viewport()->findChildren<QWidget *>())
            if (!earlier.contains(child) && child->isVisible() && !editor)
                editor = child;
        if (!editor)
            return;
        QString typed;
        if (auto *box = qobject_cast<QAbstractSpinBox *>(editor.data())) {
            double widest = 0;
            if (widestValue(box, widest)) {
                typed = typedNumber(box, widest);
                typeOver(box, typed);
            }
        } else if (auto *combo = qobject_cast<QComboBox *>(editor.data())) {
            typed = combo->itemText(longestItem(combo));
            combo->setCurrentIndex(longestItem(combo));
        } else if (auto *edit = qobject_cast<QLineEdit *>(editor.data())) {
            typed = fortyCharacterName();
            typeOver(edit, typed);
        }
        judge(name + QStringLiteral(", its editor open"), typed);
        // Return ends the edit, as the delegate takes it; a delegate that keeps the editor open is closed.
        if (editor)
            QTest::keyClick(editor, Qt::Key_Return);
        if (editor) {
            QAbstractItemDelegate *delegate = view->itemDelegate(cell);
            Q_EMIT delegate->commitData(editor);
            if (editor)
                Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        if (!cell.isValid())
            return;
        const bool selected = view->selectionModel() && view->selectionModel()->isSelected(cell);
        judge(name + (selected ? QStringLiteral(", selected") : QString()), cell.data().toString());
        if (selected && cell.isValid()) {
            view->clearSelection();
            judge(name, cell.data().toString());
        }
        if (cell.isValid())
            view->model()->setData(cell, before, Qt::EditRole);
        expectBack(name, [cell, before] { return !cell.isValid() || cell.data(Qt::EditRole) == before; });
    }

    QStringList problems() const { return mProblems; }

    /*!
     * Whether the control of this \a signature is walked already: a page
     * shown again with the same control (another object in the same tab)
     * says nothing new.
     */
    bool walkedBefore(const QString &signature)
    {
        if (mWalked.contains(signature))
            return true;
        mWalked.insert(signature);
        return false;
    }

private:
    //! The control as it was before the walk set it, once what its value started has settled; a problem if not.
    void expectBack(const QString &control, const std::function<bool()> &back)
    {
        if (!ZuvTest::waitUntil(back, 5000))
            mProblems << QStringLiteral("%1: %2 did not take its value back").arg(mName, control);
    }

    enum class Icons { AsTheyAre, Judged };

    /*!
     * The window's texts as they stand with \a control set to \a value, and
     * where \a icons asks, the icons of its buttons: a problem the walk met
     * with an earlier control is told once.
     */
    void judge(const QString &control, const QString &value, Icons icons = Icons::AsTheyAre)
    {
        awaitLaidOut(mWindow);
        const QString set = QStringLiteral("%1: %2 = \"%3\"").arg(mName, control, value);
        mSet << set;
        QStringList found;
        for (const Clipped &clipped : clippedTexts(mWindow))
            found << clipped.describe();
        if (icons == Icons::Judged)
            found << buttonIconProblems(mWindow);
        for (const QString &problem : qAsConst(found)) {
            if (!mSeen.contains(problem)) {
                mSeen.insert(problem);
                mProblems << QStringLiteral("%1: %2").arg(set, problem);
            }
        }
        // Boxes a change raised were answered and judged on the way: not pages of this walk.
        shots->takeJudged();
    }

    QString mName;
    QWidget *mWindow;
    QWidget *mPage;
    QStringList &mSet;
    QSet<QString> &mWalked;
    QStringList mProblems;
    QSet<QString> mSeen;
};

//! What makes a control's widest value: the widget, and its range, items or length.
QString signatureOf(const QWidget *widget)
{
    QString signature = QString::number(reinterpret_cast<quintptr>(widget), 16);
    if (const auto *real = qobject_cast<const QDoubleSpinBox *>(widget))
        signature += QStringLiteral(" %1 %2 %3 %4%5")
                         .arg(real->minimum())
                         .arg(real->maximum())
                         .arg(real->decimals())
                         .arg(real->prefix(), real->suffix());
    else if (const auto *whole = qobject_cast<const QSpinBox *>(widget))
        signature += QStringLiteral(" %1 %2 %3%4")
                         .arg(whole->minimum())
                         .arg(whole->maximum())
                         .arg(whole->prefix(), whole->suffix());
    else if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        for (int i = 0; i < combo->count(); ++i)
            signature += QLatin1Char('|') + combo->itemText(i);
    else if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        signature += QLatin1Char(' ') + QString::number(edit->maxLength());
    return signature;
}

//! What makes a cell's widest value: its view, its column, and what its editor is made of.
QString signatureOf(const QAbstractItemView *view, const QModelIndex &cell)
{
    QString signature = QStringLiteral("%1@%2").arg(signatureOf(static_cast<const QWidget *>(view))).arg(cell.column());
    for (const int role : {int(Tebik::EditorKindRole), int(Tebik::CellKind), int(Tebik::MinimumRole),
                           int(Tebik::MaximumRole), int(Tebik::UnitSuffixRole), int(Tebik::ValueListRole)})
        signature += QLatin1Char('|') + cell.data(role).toStringList().join(QLatin1Char(','))
                     + cell.data(role).toString();
    // The first column of a table that shows its items as columns holds a parameter in each row.
    return cell.column() == 0 ? signature + QStringLiteral("#%1").arg(cell.row()) : signature;
}

} // namespace

QString fortyCharacterName()
{
    return QStringLiteral("Main Hall Upper Left Hang Array Wing 207");
}

QStringList widestValueProblems(const QString &name, QWidget *window, QWidget *page, QStringList &set,
                                QSet<QString> &walked)
{
    Walk walk(name, window, page, set, walked);
    QWidget *root = page ? page : window;
    // Keys go where the focus is: the window is the active one, as it is for the user who types.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        qWarning().noquote() << name << "is not the active window: keys may go elsewhere";
    // Found before any changes: a choice may bring other controls, which its own page walk meets.
    QList<QPointer<QWidget>> controls;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (widget->window() != window || !isShownEditable(widget) || isInAView(widget, root))
            continue;
        const QString reason = leftAloneFor(widget);
        if (reason.isEmpty())
            controls << widget;
        else if (!walked.contains(reason + controlName(widget, root))) {
            walked.insert(reason + controlName(widget, root));
            set << QStringLiteral("%1: %2 left as it is - %3").arg(name, controlName(widget, root), reason);
        }
    }
    for (const QPointer<QWidget> &control : qAsConst(controls)) {
        if (!control || !isShownEditable(control))
            continue;
        if (!qobject_cast<QAbstractItemView *>(control.data()) && walk.walkedBefore(signatureOf(control)))
            continue;
        if (auto *box = qobject_cast<QAbstractSpinBox *>(control.data())) {
            if (!box->isReadOnly())
                walk.spinBox(box);
        } else if (auto *combo = qobject_cast<QComboBox *>(control.data())) {
            if (combo->count() > 1)
                walk.comboBox(combo);
        } else if (auto *edit = qobject_cast<QLineEdit *>(control.data())) {
            if (!edit->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget())
                && !qobject_cast<QComboBox *>(edit->parentWidget()))
                walk.lineEdit(edit);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(control.data())) {
            if (!qobject_cast<QHeaderView *>(view))
                for (const QPersistentModelIndex &cell : valueCells(view))
                    if (control && !walk.walkedBefore(signatureOf(view, cell)))
                        walk.cell(view, cell);
        }
    }
    return walk.problems();
}

} // namespace ScreenTest
