// What the Designer's window offers, walked from the window itself: every
// visible, enabled editing control of each tab (each output page, each
// crossover type, each limiter type of an output), of the plots and of the
// project column is changed as a user changes it: a spin box stepped, a
// check box or toggle clicked, a combo box moved to its next item, a line
// edit typed, a table cell edited. Each change must put the "*" into the
// title, and after "Save Project" each control must show, once the project
// as the page was entered and then the saved one are opened again, what each
// of them holds. The controls come from the widgets on the page, so one
// added later is walked without touching this test; one that edits nothing
// the project keeps is named below with the reason. The window is walked
// over a new project of the demo module's type, of each other kind of preset
// and, for the project column, of every device type the Designer offers.
#include "designerwindowfixture.h"

#include "zuv/designer/abstractconfigurationwidget.h"
#include "zuv/designer/configurationglassoverlay.h"
#include "zuv/designer/crossoverconfigurationwidget.h"
#include "zuv/designer/limiter/limitereditor.h"
#include "zuv/designer/limiterconfigurationwidget.h"
#include "zuv/designer/plots/plotgroup.h"
#include "zuv/designer/project/devicetypeselector.h"
#include "zuv/designer/project/projectmanagementui.h"

#include "tebil/curves/signalflowsim.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/projectsettings.h"

#include "tebik/config/devicefamily.h"
#include "tebik/preset/util/tableroles.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "waituntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace DesignerTest {
namespace {

/*!
 * Answers every question as one that keeps the project and goes on: a
 * conversion is taken, a box that would start a new project is cancelled,
 * any other confirmed; a dialog is accepted as it comes (the custom routing
 * of the bridging box).
 */
class ConvertingPrompt : public ScriptedPrompt
{
public:
    QAbstractButton *exec(QMessageBox &box) override
    {
        boxes.append({QStringLiteral("box"), box.windowTitle(), box.text(), box.textFormat()});
        QAbstractButton *confirm = nullptr;
        for (QAbstractButton *b : box.buttons()) {
            const QString text = QString(b->text()).remove(QLatin1Char('&'));
            if (b->isHidden() || text.startsWith(QLatin1String("Start a"), Qt::CaseInsensitive))
                continue;
            if (text.startsWith(QLatin1String("Convert")))
                return b;
            if (!confirm && box.buttonRole(b) == QMessageBox::AcceptRole)
                confirm = b;
        }
        return confirm;
    }
    int execDialog(QDialog &dialog) override
    {
        dialog.accept();
        return dialog.result();
    }
};

//! One editing control: a widget, or a cell of an item view.
struct Control
{
    enum Kind { Spin, Toggle, Choice, Text, Cell };
    Kind kind;
    QPointer<QWidget> widget;
    QPersistentModelIndex cell;
    int row = -1;
    int column = -1;
    //! Where it sits, the same after a reopen.
    QString key;
    //! What a user reads on the page.
    QString name;
};

//! A tab's page by the tab's text: the tabs take their pages out and back in as outputs come and go.
QString tabPageSegment(const QWidget *w)
{
    const QWidget *stack = w->parentWidget();
    const auto *tabs = stack ? qobject_cast<const QTabWidget *>(stack->parentWidget()) : nullptr;
    const int index = tabs ? tabs->indexOf(const_cast<QWidget *>(w)) : -1;
    return index >= 0 ? QStringLiteral("[%1]").arg(tabs->tabText(index).remove(QLatin1Char('&'))) : QString();
}

QString segment(const QWidget *w)
{
    const QString page = tabPageSegment(w);
    if (!page.isEmpty())
        return page;
    const QString own = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    const QWidget *parent = w->parentWidget();
    if (!parent)
        return own;
    int same = 0;
    int index = 0;
    for (const QObject *sibling : parent->children()) {
        const auto *s = qobject_cast<const QWidget *>(sibling);
        if (!s)
            continue;
        const QString name =
            s->objectName().isEmpty() ? QString::fromLatin1(s->metaObject()->className()) : s->objectName();
        if (name != own)
            continue;
        if (s == w)
            index = same;
        ++same;
    }
    return same > 1 ? own + QLatin1Char('#') + QString::number(index) : own;
}

QString keyOf(const QWidget *w, const QWidget *top)
{
    QStringList parts;
    for (const QWidget *p = w; p && p != top; p = p->parentWidget())
        parts.prepend(segment(p));
    return parts.join(QLatin1Char('/'));
}

//! The label whose buddy the widget is, among its siblings.
QString buddyText(const QWidget *w)
{
    if (!w->parentWidget())
        return {};
    for (const QLabel *label : w->parentWidget()->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->buddy() == w)
            return label->text().remove(QLatin1Char('&'));
    }
    return {};
}

//! The tabs, group boxes and label on the way to the widget, as a user reads them.
QString nameOf(const QWidget *w, const QWidget *top)
{
    QStringList parts;
    for (const QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget()) {
        if (const auto *group = qobject_cast<const QGroupBox *>(p)) {
            if (!group->title().isEmpty())
                parts.prepend(group->title());
        }
        const QWidget *stack = p->parentWidget();
        if (const auto *tabs = stack ? qobject_cast<const QTabWidget *>(stack->parentWidget()) : nullptr) {
            const int index = tabs->indexOf(const_cast<QWidget *>(p));
            if (index >= 0)
                parts.prepend(tabs->tabText(index).remove(QLatin1Char('&')));
        }
    }
    QString own = buddyText(w);
    if (own.isEmpty()) {
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            own = button->text().remove(QLatin1Char('&'));
    }
    if (own.isEmpty())
        own = w->objectName();
    own += QStringLiteral(" (%1)").arg(QLatin1String(w->metaObject()->className()));
    parts << own;
    return parts.join(QStringLiteral(" / "));
}

bool insideItemView(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(p))
            return true;
    }
    return false;
}

/*!
 * A table paints the buttons of its cells (a band's "active", its removal)
 * as widgets of their own when a row comes into view: every row is brought
 * into view once, as a user scrolls to it.
 */
void showCellButtons(QWidget *root, QWidget *window)
{
    for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>()) {
        if (!view->isVisibleTo(window) || !view->model() || qobject_cast<QHeaderView *>(view))
            continue;
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            view->scrollTo(view->model()->index(row, 0, view->rootIndex()));
            view->viewport()->repaint();
        }
    }
}

/*!
 * Every editing control under \a root that a user can reach in the window as
 * it is shown now; what is shown there but takes no edit goes into
 * \a unreachable with the reason, by its key. Numbers and texts come first,
 * then choices, then toggles, the device type last: a choice can take a
 * number away (a band's type its quality), a toggle a choice (a lock its
 * characteristic), the device type whole boxes (the output routing).
 */
QList<Control> editingControls(QWidget *root, QWidget *window, QMap<QString, QString> *unreachable = nullptr)
{
    showCellButtons(root, window);
    QList<Control> found;
    auto note = [unreachable, window](const QWidget *w, const char *reason) {
        if (unreachable)
            unreachable->insert(keyOf(w, window), nameOf(w, window) + QStringLiteral(": ") + QLatin1String(reason));
    };
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        const auto *button = qobject_cast<QAbstractButton *>(w);
        const bool editing = qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w)
                             || (button && button->isCheckable());
        if (!w->isEnabled()) {
            if (editing && !insideItemView(w))
                note(w, "disabled where the walk found it");
            continue;
        }
        const QString key = keyOf(w, window);
        const QString name = nameOf(w, window);
        if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            if (qobject_cast<QHeaderView *>(view) || view->editTriggers() == QAbstractItemView::NoEditTriggers)
                continue;
            QAbstractItemModel *model = view->model();
            const auto *list = qobject_cast<QListView *>(view);
            for (int row = 0; model && row < model->rowCount(view->rootIndex()); ++row) {
                for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
                    if (list && column != list->modelColumn())
                        continue;
                    const QModelIndex index = model->index(row, column, view->rootIndex());
                    const Qt::ItemFlags flags = model->flags(index);
                    // A cell that holds a button is clicked as that button (see showCellButtons).
                    if (!(flags & Qt::ItemIsEditable) || !(flags & Qt::ItemIsEnabled) || view->indexWidget(index)
                        || index.data(Tebik::EditorKindRole).toString() == QLatin1String("button"))
                        continue;
                    if (auto *table = qobject_cast<QTableView *>(view)) {
                        if (table->isColumnHidden(column) || table->isRowHidden(row))
                            continue;
                    }
                    const QString header = model->headerData(column, Qt::Horizontal).toString();
                    found.append({Control::Cell, view, QPersistentModelIndex(index), row, column,
                                  QStringLiteral("%1(%2,%3)").arg(key).arg(row).arg(column),
                                  QStringLiteral("%1, row %2, %3").arg(name).arg(row + 1).arg(header)});
                }
            }
            continue;
        }
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
            if (insideItemView(w))
                continue;
            if (spin->isReadOnly())
                note(w, "read-only: shows what follows from other values");
            else
                found.append({Control::Spin, w, {}, -1, -1, key, name});
            continue;
        }
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (button->isCheckable())
                found.append({Control::Toggle, w, {}, -1, -1, key, name});
            continue;
        }
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (insideItemView(w))
                continue;
            if (combo->count() > 1)
                found.append({Control::Choice, w, {}, -1, -1, key, name});
            else
                note(w, "offers one item: nothing to move to");
            continue;
        }
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            QWidget *parent = w->parentWidget();
            if (!edit->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(parent) && !qobject_cast<QComboBox *>(parent)
                && !insideItemView(w))
                found.append({Control::Text, w, {}, -1, -1, key, name});
        }
    }
    auto rank = [](const Control &c) {
        // The device type reshapes the whole window: last of all.
        if (qobject_cast<DeviceTypeSelector *>(c.widget.data()))
            return 3;
        if (c.kind == Control::Choice)
            return 1;
        if (c.kind == Control::Cell)
            return c.cell.data(Tebik::EditorKindRole).toString().contains(QLatin1String("list")) ? 1 : 0;
        return c.kind == Control::Toggle ? 2 : 0;
    };
    std::stable_sort(found.begin(), found.end(),
                     [&rank](const Control &a, const Control &b) { return rank(a) < rank(b); });
    return found;
}

//! What the control shows.
QString shown(const Control &c)
{
    if (!c.widget)
        return QStringLiteral("<gone>");
    switch (c.kind) {
    case Control::Spin:
        return static_cast<QAbstractSpinBox *>(c.widget.data())->text();
    case Control::Toggle:
        return static_cast<QAbstractButton *>(c.widget.data())->isChecked() ? QStringLiteral("checked")
                                                                            : QStringLiteral("unchecked");
    case Control::Choice:
        return static_cast<QComboBox *>(c.widget.data())->currentText();
    case Control::Text:
        return static_cast<QLineEdit *>(c.widget.data())->text();
    case Control::Cell:
        return c.cell.isValid() ? c.cell.data(Qt::DisplayRole).toString() : QStringLiteral("<gone>");
    }
    return {};
}

//! A spin box one step up (down at its top), a combo box to its next item (back at its end), as keys do it.
void stepOrMove(QWidget *w)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
        const QString before = spin->text();
        QTest::keyClick(spin, Qt::Key_Up);
        if (spin->text() == before)
            QTest::keyClick(spin, Qt::Key_Down);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        const int before = combo->currentIndex();
        QTest::keyClick(combo, Qt::Key_Down);
        if (combo->currentIndex() == before)
            QTest::keyClick(combo, Qt::Key_Up);
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        // The last letter typed over with another (or one typed into an empty field): the length a
        // validator allows stays.
        QTest::keyClick(edit, Qt::Key_End);
        const QString text = edit->text();
        const QString letter = text.endsWith(QLatin1Char('w')) ? QStringLiteral("x") : QStringLiteral("w");
        if (!text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, letter);
    }
}

//! Changes the control as a user does and ends the edit.
void drive(const Control &c)
{
    QWidget *w = c.widget;
    switch (c.kind) {
    case Control::Spin:
    case Control::Choice:
    case Control::Text:
        w->setFocus();
        stepOrMove(w);
        if (c.kind != Control::Choice)
            QTest::keyClick(w, Qt::Key_Return);
        w->clearFocus();
        return;
    case Control::Toggle:
        static_cast<QAbstractButton *>(w)->click();
        return;
    case Control::Cell: {
        auto *view = static_cast<QAbstractItemView *>(w);
        const QModelIndex index = c.cell;
        view->scrollTo(index);
        // A click on the cell opens its editor (the tables edit on any trigger), else a double click.
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QWidget *editor = view->indexWidget(index);
        if (!editor) {
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
            editor = view->indexWidget(index);
        }
        if (!editor) {
            ADD_FAILURE() << c.name.toStdString() << ": no editor opens on the cell (kind \""
                          << index.data(Tebik::EditorKindRole).toString().toStdString() << "\", visible "
                          << view->isVisible() << ")";
            return;
        }
        editor->setFocus();
        stepOrMove(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(ZuvTest::waitUntil([view, index] { return !view->indexWidget(index); }, 5000))
            << c.name.toStdString() << ": the cell's editor stays open";
        return;
    }
    }
}

/*!
 * Controls that edit nothing the project keeps, by a pattern of their key,
 * with the reason: they must not mark the project.
 */
const QList<QPair<QRegularExpression, QString>> &notStored()
{
    static const QList<QPair<QRegularExpression, QString>> list = {
        {QRegularExpression(QStringLiteral("AccordeonWidgetItem[^/]*/QPushButton[^/]*$")),
         QStringLiteral("opens and closes a section of the page")},
        {QRegularExpression(QStringLiteral("/PlotGroup/")),
         QStringLiteral("what the plots show (curves, their range, the extra curve): a view of the project, kept in "
                        "the user's settings")},
    };
    return list;
}

QString notStoredReason(const Control &c)
{
    for (const auto &entry : notStored()) {
        if (entry.first.match(c.key).hasMatch())
            return entry.second;
    }
    return {};
}

//! One page as the walk sees it: how to get there, and what lies on it.
struct State
{
    QString name;
    //! Shows the page; its mode, if it has one, is what the project holds.
    std::function<void()> show;
    std::function<QWidget *()> root;
    //! The control that chose the page's mode: walked as the page is entered.
    QString modeKey;
    /*!
     * Controls walked under an earlier mode of the same page, with that
     * mode, when a control is walked under the first mode that shows it.
     */
    QMap<QString, QString> *walkedUnder = nullptr;
    QString mode;
};

//! One page of the window over a project of the device type.
struct WalkCase
{
    int deviceType;
    std::string page;
};

void PrintTo(const WalkCase &c, std::ostream *os)
{
    *os << "device type " << c.deviceType << ", " << c.page;
}

class DesignerControlWalk : public DesignerWindowFixture, public ::testing::WithParamInterface<WalkCase>
{
protected:
    void SetUp() override
    {
        DesignerWindowFixture::SetUp();
        // A vendor of the list with model ids of its own, whose model the project is: the model id takes input.
        mVendors.names.insert(2, QStringLiteral("Walkvendor"));
        // A new project of the type, as "New Project" makes it: its first preset is the type's default.
        installIconProvider();
        open(GetParam().deviceType);
        mFirsComplete = true;
        manager().clearProject();
        HmxDeveloperWindow &window = buildWindow();
        db().projectSettings()->setValues({{QStringLiteral("vendor_id"), 2}, {QStringLiteral("model_id"), 0x0102}});
        // A measurement on the first output, so that its calibration and the choice of measurement are on the page.
        const QString spk = writeFlatSpk(path("woofer.spk"));
        const int measurement = manager().measurementModel()->importSpkFile(spk);
        manager().workingPreset()->setValue(addr("/device/output[0]/measurement-id"), measurement);
        manager().extraMeasurementModel()->importSpkFile(spk);
        // Saves wait for the FIRs as in the program: a FIR stored after the save would mark the project again.
        manager().setFirCompletionCheck([this] { return manager().signalFlowSim()->allFirsComplete(); });
        window.resize(1440, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        Tebik::Prompt::install(&mPrompt);
        mFile = path("walk.hmxp");
        mPrompt.saveNames = QStringList{mFile};
        fileAction("Save Project as...")->trigger();
        quiesce();
        ASSERT_EQ(title(), QStringLiteral("walk - Divode Ridareri"));
    }
    void TearDown() override
    {
        Tebik::Prompt::install(&prompt);
        DesignerWindowFixture::TearDown();
    }

    HmxDeveloperWindow &w() { return *mDevWindow; }
    QString title() const { return mDevWindow->windowTitle(); }
    bool marked() const { return title().contains(QLatin1Char('*')); }
    QAction *fileAction(const char *text) { return menuAction(0, QString::fromLatin1(text)); }

    //! A tab whose FIRs went stale covers itself; the user asks for the recomputation.
    void uncover()
    {
        for (AbstractConfigurationWidget *tab : w().tabList()) {
            if (tab->overlay() && tab->overlay()->isVisible())
                tab->overlay()->recomputeButton()->click();
        }
        quiesce();
    }
    //! File > Save Project, the mark gone.
    void save()
    {
        // A user's next input comes after what the change posted (the simulation's rebuild for a new output).
        QCoreApplication::processEvents();
        // A user reaches only an enabled entry; an unnamed project has none to save to.
        ASSERT_TRUE(fileAction("Save Project")->isEnabled()) << title().toStdString();
        fileAction("Save Project")->trigger();
        quiesce();
        EXPECT_TRUE(ZuvTest::waitUntil([this] { return !marked(); }, 10000)) << title().toStdString();
    }
    //! File > Open Project... of the file, the project unmarked before and after.
    void openFile(const QString &file)
    {
        ASSERT_FALSE(marked());
        mPrompt.openNames = QStringList{file};
        fileAction("Open Project...")->trigger();
        quiesce();
        ASSERT_FALSE(marked()) << "opening " << file.toStdString() << " marked the project";
    }
    //! What each control shows now against what it should, by key.
    void compare(const QList<Control> &controls, const State &state, const QMap<QString, QString> &expected,
                 const char *when)
    {
        state.show();
        uncover();
        QMap<QString, Control> now;
        for (const Control &c : editingControls(state.root(), &w()))
            now.insert(c.key, c);
        for (const Control &c : controls) {
            if (!expected.contains(c.key))
                continue;
            // The same widget where the window kept it, else the one in its place.
            Control again = c;
            if (c.widget && c.kind == Control::Cell && !c.cell.isValid()) {
                // The table was filled anew: the cell at the same place, whatever it allows now.
                auto *view = static_cast<QAbstractItemView *>(c.widget.data());
                again.cell = view->model()->index(c.row, c.column, view->rootIndex());
            } else if (!c.widget) {
                const auto it = now.constFind(c.key);
                if (it == now.cend()) {
                    ADD_FAILURE() << c.name.toStdString() << " is not on the page " << when;
                    continue;
                }
                again = *it;
            }
            if (!again.widget || !again.widget->isVisibleTo(&w())) {
                ADD_FAILURE() << c.name.toStdString() << " is not shown " << when;
                continue;
            }
            EXPECT_EQ(shown(again).toStdString(), expected.value(c.key).toStdString())
                << c.name.toStdString() << " does not show " << when << " what that project holds";
        }
    }

    /*!
     * Changes one control; true when it was walked. A control the project
     * keeps must mark the title, one named as keeping nothing must not.
     */
    bool walkOne(const Control &c, QStringList &walked, QStringList &leftOut)
    {
        SCOPED_TRACE(c.name.toStdString());
        uncover();
        const bool cellGone = c.kind == Control::Cell
                              && (!c.cell.isValid() || !(c.cell.flags() & Qt::ItemIsEnabled)
                                  || !(c.cell.flags() & Qt::ItemIsEditable));
        if (!c.widget || !c.widget->isVisibleTo(&w()) || !c.widget->isEnabled() || cellGone) {
            leftOut << c.name + QStringLiteral(": hidden or disabled by an earlier change on the page");
            return false;
        }
        EXPECT_FALSE(marked()) << title().toStdString();
        const QString before = shown(c);
        const int boxes = mPrompt.boxes.size();
        drive(c);
        if (c.kind == Control::Choice && shown(c) == before && mPrompt.boxes.size() > boxes) {
            // The next item asked first and was declined to keep the project: a user picks another.
            auto *combo = static_cast<QComboBox *>(c.widget.data());
            const int from = combo->currentIndex();
            for (int step = 2; step < combo->count() && shown(c) == before; ++step) {
                const int item = (from + step) % combo->count();
                combo->setCurrentIndex(item);
                Q_EMIT combo->activated(item);
            }
            if (shown(c) == before) {
                leftOut << c.name + QStringLiteral(": every other item asks to start a new project, which the walk "
                                                   "declines to keep the project");
                return false;
            }
        }
        const QString reason = notStoredReason(c);
        mWalkedKeys.insert(c.key);
        if (!reason.isEmpty()) {
            QCoreApplication::processEvents();
            EXPECT_FALSE(marked()) << c.name.toStdString() << " is named as keeping nothing in the project, but "
                                   << "changing it marked the title";
            leftOut << c.name + QStringLiteral(": ") + reason;
            if (marked())
                save();
            return false;
        }
        const bool mark = ZuvTest::waitUntil([this] { return marked(); }, 3000);
        const QString after = shown(c);
        EXPECT_NE(after.toStdString(), before.toStdString())
            << c.name.toStdString() << " did not change when driven as a user does";
        EXPECT_TRUE(mark) << c.name.toStdString() << " changed from \"" << before.toStdString() << "\" to \""
                          << after.toStdString() << "\" but the title is not marked: " << title().toStdString();
        QString line = QStringLiteral("%1: %2 -> %3").arg(c.name, before, after);
        for (int i = boxes; i < mPrompt.boxes.size(); ++i)
            line += QStringLiteral(" [answered \"%1\"]").arg(mPrompt.boxes.at(i).title);
        walked << line;
        if (mark)
            save();
        return true;
    }

    /*!
     * Walks every control of the page once, those a change brings up too,
     * saves, opens the project again and compares what each control shows.
     */
    void walkState(const State &state, QStringList &walked, QStringList &leftOut)
    {
        SCOPED_TRACE(state.name.toStdString());
        state.show();
        uncover();
        QStringList done{state.modeKey};
        QList<Control> queue = editingControls(state.root(), &w(), &mUnreachable);
        ASSERT_FALSE(marked());
        const QString entryFile = path("entry.hmxp");
        QFile::remove(entryFile);
        ASSERT_TRUE(QFile::copy(mFile, entryFile));
        QMap<QString, QString> entry;
        for (const Control &c : queue)
            entry.insert(c.key, shown(c));
        QList<Control> changed;
        for (int i = 0; i < queue.size(); ++i) {
            const Control c = queue.at(i);
            if (done.contains(c.key))
                continue;
            done << c.key;
            if (state.walkedUnder && state.walkedUnder->contains(c.key)) {
                leftOut << QStringLiteral("%1: walked under %2").arg(c.name, state.walkedUnder->value(c.key));
                continue;
            }
            if (walkOne(c, walked, leftOut)) {
                changed << c;
                if (state.walkedUnder)
                    state.walkedUnder->insert(c.key, state.mode);
            }
            // What a change brings up is walked on the same page.
            for (const Control &more : editingControls(state.root(), &w())) {
                if (!done.contains(more.key))
                    queue << more;
            }
        }
        if (!state.modeKey.isEmpty()) {
            for (const Control &c : editingControls(state.root(), &w())) {
                if (c.key == state.modeKey)
                    changed << c;
            }
        }

        // The project as the page was entered is opened first: a control that the open does not
        // set anew would still show its change, and be taken as read back.
        // What the window no longer shows at the save (a box the device type hides) holds nothing to read back.
        QMap<QString, QString> atSave;
        for (const Control &c : changed) {
            if (c.widget && c.widget->isVisibleTo(&w()))
                atSave.insert(c.key, shown(c));
        }
        QMap<QString, QString> atEntry;
        for (auto it = entry.cbegin(); it != entry.cend(); ++it) {
            if (atSave.contains(it.key()) && atSave.value(it.key()) != it.value())
                atEntry.insert(it.key(), it.value());
        }
        openFile(entryFile);
        compare(changed, state, atEntry, "after \"Open Project...\" of the project as the page was entered");
        openFile(mFile);
        compare(changed, state, atSave, "after \"Open Project...\" of the project saved after the walk");
    }

    //! Selects the tab and, when it has them, its output page.
    void showTab(int tab, int output)
    {
        w().configurationTabs()->setCurrentIndex(tab);
        if (output >= 0)
            w().tabList().at(tab)->outputTabWidget()->setCurrentIndex(output);
    }
    //! Moves a mode's combo box to the item as a user does and saves the change it marks.
    void chooseMode(QComboBox *box, int item, QStringList &walked, const QString &name)
    {
        uncover();
        if (box->currentIndex() == item)
            return;
        const QString before = box->currentText();
        box->setFocus();
        while (box->currentIndex() != item) {
            const int was = box->currentIndex();
            QTest::keyClick(box, box->currentIndex() < item ? Qt::Key_Down : Qt::Key_Up);
            if (box->currentIndex() == was)
                break; // an item the keys skip: not offered
        }
        box->clearFocus();
        ASSERT_EQ(box->currentIndex(), item) << name.toStdString() << ": the keys do not reach " << item;
        EXPECT_TRUE(ZuvTest::waitUntil([this] { return marked(); }, 3000))
            << name.toStdString() << " changed from \"" << before.toStdString() << "\" to \""
            << box->currentText().toStdString() << "\" but the title is not marked";
        walked << QStringLiteral("%1: %2 -> %3").arg(name, before, box->currentText());
        save();
    }

    //! Every page of the tab: each output, under each crossover type or each limiter type of the output.
    void walkTab(int t, QStringList &walked, QStringList &leftOut)
    {
        QTabWidget *tabs = w().configurationTabs();
        AbstractConfigurationWidget *tab = w().tabList().at(t);
        const QString tabName = tabs->tabText(t).remove(QLatin1Char('&'));
        QTabWidget *outputs = tab->outputTabWidget();
        const int pages = outputs ? outputs->count() : 0;
        auto outputName = [outputs](int o) {
            return outputs ? outputs->tabText(o).remove(QLatin1Char('&')) : QString();
        };
        auto root = [tab] { return static_cast<QWidget *>(tab); };

        if (auto *crossover = qobject_cast<CrossoverConfigurationWidget *>(tab)) {
            QComboBox *type = crossover->typeChoice();
            const QString typeKey = keyOf(type, &w());
            // Under a FIR type every change designs FIRs anew (seconds each for Auto-LCPM): a control
            // is walked under the first type that shows it.
            std::vector<QMap<QString, QString>> walkedUnder(std::max(pages, 1));
            for (int k = 0; k < type->count(); ++k) {
                if (!(type->model()->flags(type->model()->index(k, 0)) & Qt::ItemIsEnabled)) {
                    leftOut << QStringLiteral("%1, %2: not offered for the device")
                                   .arg(nameOf(type, &w()), type->itemText(k));
                    continue;
                }
                showTab(t, 0);
                chooseMode(type, k, walked, nameOf(type, &w()));
                for (int o = 0; o < std::max(pages, 1); ++o) {
                    walkState({QStringLiteral("%1 (%2) / %3").arg(tabName, type->itemText(k), outputName(o)),
                               [this, t, o, pages] { showTab(t, pages ? o : -1); }, root, typeKey, &walkedUnder[o],
                               type->itemText(k)},
                              walked, leftOut);
                }
            }
            return;
        }
        if (auto *limiter = qobject_cast<LimiterConfigurationWidget *>(tab)) {
            for (int o = 0; o < pages; ++o) {
                QComboBox *type = limiter->editors().at(o)->typeSelector();
                showTab(t, o);
                if (!type->isVisibleTo(&w()) || !type->isEnabled()) {
                    // The device has one kind of limiter: the page as it is.
                    walkState({QStringLiteral("%1 / %2").arg(tabName, outputName(o)), [this, t, o] { showTab(t, o); },
                               root, QString(), nullptr, QString()},
                              walked, leftOut);
                    continue;
                }
                for (int k = 0; k < type->count(); ++k) {
                    showTab(t, o);
                    chooseMode(type, k, walked, nameOf(type, &w()));
                    walkState({QStringLiteral("%1 / %2 (%3)").arg(tabName, outputName(o), type->itemText(k)),
                               [this, t, o] { showTab(t, o); }, root, keyOf(type, &w()), nullptr, QString()},
                              walked, leftOut);
                }
            }
            return;
        }
        for (int o = 0; o < std::max(pages, 1); ++o) {
            walkState({QStringLiteral("%1 / %2").arg(tabName, outputName(o)),
                       [this, t, o, pages] { showTab(t, pages ? o : -1); }, root, QString(), nullptr, QString()},
                      walked, leftOut);
        }
    }

    ConvertingPrompt mPrompt;
    QString mFile;
    //! Shown as a page was entered, but in no state to be edited, by key.
    QMap<QString, QString> mUnreachable;
    //! Walked, or named as keeping nothing.
    QSet<QString> mWalkedKeys;
};

//! The pages the walk goes through: the window's tabs by their titles, then its other columns.
const char *const projectColumn = "Project column";
const char *const plots = "Plots";
const QStringList &walkedPages()
{
    static const QStringList pages{"Inputs", "Speakers", "Crossover", "EQ / Gain", "Limiter",
                                   QLatin1String(projectColumn), QLatin1String(plots)};
    return pages;
}

void print(const char *what, const QStringList &lines)
{
    std::cout << what << " (" << lines.size() << "):\n";
    for (const QString &line : lines)
        std::cout << "  " << line.toStdString() << "\n";
}

} // namespace

TEST_P(DesignerControlWalk, EveryEditingControlMarksTheTitleAndIsShownAgainAfterTheReopen)
{
    const QString page = QString::fromStdString(GetParam().page);
    QStringList walked;
    QStringList leftOut;
    QTabWidget *tabs = w().configurationTabs();
    // A tab the walk does not name would go unwalked.
    QStringList titles;
    for (int t = 0; t < tabs->count(); ++t)
        titles << tabs->tabText(t).remove(QLatin1Char('&'));
    EXPECT_EQ(titles.join(QLatin1Char('|')).toStdString(),
              walkedPages().mid(0, walkedPages().size() - 2).join(QLatin1Char('|')).toStdString())
        << "the window's tabs are not those the walk goes through";

    const int t = titles.indexOf(page);
    if (page == QLatin1String(plots)) {
        walkState({page, [] {}, [this] { return static_cast<QWidget *>(w().plotGroup()); }, QString(), nullptr,
                   QString()},
                  walked, leftOut);
    } else if (page == QLatin1String(projectColumn)) {
        walkState({page, [] {}, [this] { return w().leftColumn(); }, QString(), nullptr, QString()}, walked, leftOut);
    } else {
        ASSERT_GE(t, 0) << page.toStdString();
        walkTab(t, walked, leftOut);
    }
    for (auto it = mUnreachable.cbegin(); it != mUnreachable.cend(); ++it) {
        if (!mWalkedKeys.contains(it.key()))
            leftOut << it.value();
    }
    leftOut.removeDuplicates();
    print("Changed, marked and shown again after the reopen", walked);
    print("Left out", leftOut);
}

/*!
 * Every page of the demo speaker module's device type in every mode, and
 * every page but the crossover of a project of each other kind of preset the
 * Designer offers (their own editors: the preset metadata, the VX4 channels,
 * the outputs a kind has or lacks). Their crossover pages show the widgets
 * the demo module's walk drives, for more outputs, and under their FIR types
 * every change waits for FIR designs of seconds.
 */
std::vector<WalkCase> walkCases()
{
    const int demoModule = 141;
    std::vector<WalkCase> cases;
    std::vector<int> types{demoModule};
    QSet<int> kinds{Tebil::configTypeForDeviceType(demoModule)};
    for (int type : DeviceTypeSelector::deviceTypeList()) {
        const int kind = Tebil::configTypeForDeviceType(type);
        if (type != 0 && !kinds.contains(kind)) {
            kinds.insert(kind);
            types.push_back(type);
        }
    }
    for (int type : types) {
        for (const QString &page : walkedPages()) {
            if (type == demoModule || page != QLatin1String("Crossover"))
                cases.push_back({type, page.toStdString()});
        }
    }
    // What the project column offers follows the device type itself (the routing of the types that
    // route their outputs, bridging modes, the DSP version, the VX4 channels): each type's column.
    for (int type : DeviceTypeSelector::deviceTypeList()) {
        if (type != 0 && std::find(types.cbegin(), types.cend(), type) == types.cend())
            cases.push_back({type, projectColumn});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachPage, DesignerControlWalk, ::testing::ValuesIn(walkCases()),
                         [](const ::testing::TestParamInfo<WalkCase> &info) {
                             std::string name = "DeviceType" + std::to_string(info.param.deviceType);
                             for (char c : info.param.page) {
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             }
                             return name;
                         });

} // namespace DesignerTest
