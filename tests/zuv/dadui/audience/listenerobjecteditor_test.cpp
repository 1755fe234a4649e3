// The "Audience" tab over a working scenario file: what each kind of listener
// object shows, the selection flow through the header, creating, cloning,
// colouring, removing and exporting, subsystems, and the level read-outs of a
// position under the real simulation of one placed system.

#include "listenerobjectsfixture.h"
#include "simulationworld.h"
#include "waituntil.h"

#include "zuv/dadui/audience/exportaudiencedistributiondialog.h"
#include "zuv/dadui/audience/lisoareageompages.h"
#include "zuv/dadui/audience/listeneraveragemembermodel.h"
#include "zuv/dadui/audience/listenerobjecteditor.h"
#include "zuv/dadui/audience/lisoaveragepage.h"
#include "zuv/dadui/editors/objecteditorheader.h"

#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/stylesheettext.h"
#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listeneraverage.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/simulation/simulation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <QScrollArea>

#include <algorithm>
#include <limits>

using Zuv::Dad::ListenerObjectEditor;

namespace {

// Stands in for the colour dialog as the program-wide prompt while it lives, and keeps the titles
// and starting colours it was called with. The destructor resets the prompt to null.
class ColourPrompt : public Tebik::Prompt
{
public:
    ColourPrompt() { Tebik::Prompt::install(this); }
    ~ColourPrompt() override { Tebik::Prompt::install(nullptr); }
    QColor getColour(const QColor &initial, QWidget *, const QString &title) override
    {
        titles << title;
        initials << initial;
        return answer;
    }
    // Left as constructed this is an invalid colour, which the editor takes as a cancelled dialog.
    QColor answer;
    QStringList titles;
    QList<QColor> initials;
};

class ListenerEditorTest : public ScenarioDbTest::ListenerObjectsTest
{
protected:
    ListenerEditorTest()
    {
        // The actions are appended from type 0 upwards, so the index in newActions equals the
        // object type. A test that triggers an action by its type depends on this order.
        for (int type = 0; type <= Tebil::ListenerObject::Average; ++type) {
            auto *action = new QAction(QStringLiteral("new %1").arg(type), &actionOwner);
            // The type is captured by value, because the loop variable is gone when the action is
            // triggered.
            QObject::connect(action, &QAction::triggered, model, [this, type] { model->createObject(type); });
            newActions << action;
        }
    }
    // The editor is shown because several tests measure laid-out sizes and real visibility. It is
    // owned by the test, so it is destroyed before the fixture's actions and scenario.
    std::unique_ptr<ListenerObjectEditor> makeEditor()
    {
        auto editor = std::make_unique<ListenerObjectEditor>(manager.get(), newActions);
        editor->show();
        return editor;
    }
    // Writes a separator as "--", so the order of a whole menu can be compared as a list of texts.
    static QStringList menuTexts(QMenu *menu)
    {
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
        return texts;
    }

    // Parent of the actions; it deletes them with the fixture.
    QObject actionOwner;
    QList<QAction *> newActions;
};

//! What the editor shows for one kind of object.
struct KindView
{
    // Object type to create; the fields after it are the expected state of the editor.
    int type;
    bool basic;
    // Whether the stack of extra pages is shown. A position has no extra page and hides it.
    bool stack;
    const char *page; // object name of the current page of the stack, when shown
    bool levels;
    // Covers both the mapping resolution and the export button, which appear together for areas.
    bool mapping;
    bool clonable;
    // Whether the left/right selector is shown, which applies to the right trapezium alone.
    bool leftRight;
};

TEST_F(ListenerEditorTest, EachKindShowsItsControlsAndBindsOnlyItsPage)
{
    const KindView kinds[] = {
        {Tebil::ListenerObject::Position, true, false, nullptr, true, false, false, false},
        {Tebil::ListenerObject::RectangleArea, true, true, "rectPage", false, true, true, false},
        {Tebil::ListenerObject::TrapeziumArea, true, true, "trapezPage", false, true, true, false},
        {Tebil::ListenerObject::RightTrapeziumArea, true, true, "trapezPage", false, true, true, true},
        {Tebil::ListenerObject::SectorArea, true, true, "sectorPage", false, true, true, false},
        {Tebil::ListenerObject::AnnularSectorArea, true, true, "annulPage", false, true, true, false},
        {Tebil::ListenerObject::Average, false, true, "averagePage", false, false, true, false},
    };
    auto editor = makeEditor();
    const QList<Zuv::Dad::LisoAreaGeomPage *> geometryPages{editor->rectPage(), editor->sectorPage(),
                                                            editor->annulPage(), editor->trapezPage()};
    for (const KindView &kind : kinds) {
        SCOPED_TRACE(kind.type);
        Tebil::ListenerObject *object = added(kind.type);
        ASSERT_TRUE(object);
        // A new object is shown as soon as it is created, so the loop needs no explicit selection.
        ASSERT_EQ(editor->currentObject(), object);
        // isVisibleTo() asks whether the widget would be seen if the editor were, so the result
        // does not depend on the window system having shown the window.
        EXPECT_EQ(editor->basicControlsWidget()->isVisibleTo(editor.get()), kind.basic);
        EXPECT_TRUE(editor->basicControlsWidget()->isEnabled());
        EXPECT_EQ(editor->extraStack()->isVisibleTo(editor.get()), kind.stack);
        if (kind.page) {
            EXPECT_EQ(editor->extraStack()->currentWidget()->objectName(), QLatin1String(kind.page));
        }
        for (QWidget *widget : editor->levelBoxes())
            EXPECT_EQ(widget->isVisibleTo(editor.get()), kind.levels);
        for (QWidget *widget : editor->levelLabels())
            EXPECT_EQ(widget->isVisibleTo(editor.get()), kind.levels);
        EXPECT_EQ(editor->resolutionBox()->isVisibleTo(editor.get()), kind.mapping);
        EXPECT_EQ(editor->exportDistriButton()->isVisibleTo(editor.get()), kind.mapping);
        EXPECT_EQ(editor->cloneAction()->isEnabled(), kind.clonable);
        EXPECT_EQ(editor->asymOriSelector()->isVisibleTo(editor.get()), kind.leftRight);
        EXPECT_TRUE(editor->isComputedBox()->isEnabled());
        EXPECT_TRUE(editor->createAutoEqButton()->isEnabled());
        EXPECT_TRUE(editor->header()->removeButton()->isEnabled());
        // Only the shown page is bound; the others let go of their objects.
        for (Zuv::Dad::LisoAreaGeomPage *page : geometryPages) {
            // Both trapezium kinds share one page, so the page is recognised by its object name
            // and not by the type. For a position the name is null and no page counts as current.
            const bool current = kind.page && page->objectName() == QLatin1String(kind.page);
            // A hidden page that kept its object would go on writing to it and following it. The
            // check runs in every round, so it also catches a page left bound by the kind before.
            EXPECT_EQ(page->connector()->object(), current ? object : nullptr) << qPrintable(page->objectName());
        }
        // The averaging page is bound through its member model and not through a connector, hence
        // the separate check.
        EXPECT_EQ(editor->averagePage()->memberModel()->average(),
                  kind.type == Tebil::ListenerObject::Average ? object : nullptr);
    }
}

TEST_F(ListenerEditorTest, ATallAreaFormScrollsInAShortColumnInsteadOfGrowingIt)
{
    // The editor column of the array designer on a 768-pixel-high screen.
    constexpr int shortColumn = 400;
    auto editor = makeEditor();
    editor->resize(editor->width(), shortColumn);
    for (int type : {int(Tebil::ListenerObject::RectangleArea), int(Tebil::ListenerObject::AnnularSectorArea),
                     int(Tebil::ListenerObject::Average)}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(added(type));
        // Lets the posted layout requests run, so that the size hints below belong to the new
        // form.
        QCoreApplication::processEvents();
        // The minimum height hint is what a surrounding layout must grant. If a tall form raised
        // it, the whole column would grow instead of scrolling.
        EXPECT_LE(editor->minimumSizeHint().height(), shortColumn);
        // Every row stays reachable: the last one lies inside the scrolled form.
        auto *scroll = editor->findChild<QScrollArea *>();
        ASSERT_TRUE(scroll);
        EXPECT_TRUE(scroll->widget()->isAncestorOf(editor->createAutoEqButton()));
    }
}

/*!
 * The empty room in \a form's sections: each gap between two shown sections
 * wider than the layout's spacing, and the room the stack's page keeps below
 * its last row. Empty when the sections follow each other closely.
 */
QStringList emptyBands(QWidget *form, const QStackedWidget *stack)
{
    // The direct children of the form are its sections. Their order as children need not be their
    // order on screen, so the visible ones are sorted by their top edge before neighbours are
    // compared.
    QList<QWidget *> sections;
    for (QWidget *child : form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            sections << child;
    std::sort(sections.begin(), sections.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    const int spacing = form->layout()->spacing();
    QStringList bands;
    for (int i = 1; i < sections.size(); ++i) {
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A section from
        // 0 with height 100 has its bottom at 99; if the next one starts at 106, the gap is 106 -
        // 99 - 1 = 6.
        const int gap = sections.at(i)->y() - sections.at(i - 1)->geometry().bottom() - 1;
        if (gap > spacing)
            bands << QStringLiteral("%1 px between %2 and %3")
                         .arg(gap)
                         .arg(sections.at(i - 1)->objectName(), sections.at(i)->objectName());
    }
    if (stack->isVisible()) {
        const QWidget *page = stack->currentWidget();
        // childrenRect() leaves hidden children out, so the room is measured below the last row
        // that is shown.
        const int below = stack->height() - (page->childrenRect().bottom() + 1);
        if (below > spacing)
            bands << QStringLiteral("%1 px below the last row of %2").arg(below).arg(page->objectName());
    }
    return bands;
}

/*!
 * Whatever kind is shown, its sections follow each other without an empty
 * band where another kind's page would lie, and its page is as high as its
 * rows; so a position's form fits a column of the array designer on a
 * 768-pixel-high screen whole, its last level read-out without scrolling.
 */
TEST_F(ListenerEditorTest, TheFormKeepsItsSectionsTogetherForEveryKind)
{
    auto editor = makeEditor();
    auto *scroll = editor->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    // High enough for the tallest form, so that no scroll bar appears and spare room shows up as a
    // gap if a section wrongly takes it.
    editor->resize(editor->width(), 1400);
    // Relies on the kinds being numbered without holes from Position to Average.
    for (int type = Tebil::ListenerObject::Position; type <= Tebil::ListenerObject::Average; ++type) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(added(type));
        editor->layout()->activate();
        // Delivers the pending layout requests of all objects at once, without running the other
        // events of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_FALSE(scroll->verticalScrollBar()->isVisible()) << "the column holds every kind's form";
        EXPECT_EQ(emptyBands(scroll->widget(), editor->extraStack()), QStringList());
    }

    constexpr int column = 600;
    // The last kind shown was the averaging group, so the position's form is measured after a
    // switch from a taller page, where left-over height would show.
    ASSERT_TRUE(added(Tebil::ListenerObject::Position));
    editor->resize(editor->width(), column);
    editor->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QWidget *last = editor->levelBoxes().last();
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible())
        << "the form needs " << scroll->widget()->minimumSizeHint().height() << " px of "
        << scroll->viewport()->height();
    // The point mapped is just below the box, so the box lies fully inside the viewport when its y
    // does not exceed the viewport's height.
    EXPECT_LE(last->mapTo(scroll->viewport(), QPoint(0, last->height())).y(), scroll->viewport()->height());
}

/*!
 * The program's style sheet, expanded as the program expands it when it
 * loads it (its variables and its logical lengths at the current scale).
 * Empty when the sheet cannot be read.
 */
QString applicationStyleSheet()
{
    QFile sheetFile(QStringLiteral(ZUV_APP_STYLE_SHEET));
    if (!sheetFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QString sheet = QString::fromUtf8(sheetFile.readAll());
    Tebik::expandStyleSheet(sheet, Tebik::parseStyleVariables(QStringLiteral(ZUV_APP_STYLE_VARIABLES)));
    return sheet;
}

//! Lays out the editor and its scrolled form as the event loop would before painting.
void settle(ListenerObjectEditor *editor)
{
    // Laying out the editor resizes the scrolled form, which can post new requests for the layouts
    // inside it. One round may therefore leave inner sizes behind; repeating it lets them catch
    // up.
    for (int round = 0; round < 3; ++round) {
        editor->layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

//! How high the editor's form column is, against what an averaging group's form needs.
struct ColumnCase
{
    const char *name; // where the column lies between them, as the case's name
    //! The column's height from the form's minimum and size hint.
    int (*height)(int minimum, int hint);
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ColumnCase. It prints the case's name in messages in place of the raw bytes of the struct.
void PrintTo(const ColumnCase &column, std::ostream *out)
{
    *out << column.name;
}

// Adds the parameter to the editor fixture, so the cases have the same scenario and actions as the
// other tests.
class GroupInAShortColumnTest : public ListenerEditorTest, public ::testing::WithParamInterface<ColumnCase>
{
};

/*!
 * An averaging group's preset buttons name their weighting in two lines.
 * Under the program's style sheet, whose minimum height is one line's, a
 * column too short for the whole form must take its room from elsewhere or
 * scroll, never cut a line of either button.
 */
TEST_P(GroupInAShortColumnTest, ThePresetButtonsShowBothLinesOfTheirTexts)
{
    const QString sheet = applicationStyleSheet();
    // An unreadable sheet comes back empty. Without this stop the test would run unstyled and miss
    // the minimum height that it is about.
    ASSERT_FALSE(sheet.isEmpty());
    auto editor = makeEditor();
    editor->setStyleSheet(sheet);
    ASSERT_TRUE(added(Tebil::ListenerObject::Average));
    auto *scroll = editor->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    QWidget *form = scroll->widget();
    // The hints read next are valid only once the style sheet and the group's page have been laid
    // out.
    settle(editor.get());
    const int column = GetParam().height(form->minimumSizeHint().height(), form->sizeHint().height());
    // Editor height less viewport height is what the header and the frames take. With an editor of
    // 700, a viewport of 640 and a wanted column of 500, the editor becomes 560 high.
    editor->resize(editor->width(), editor->height() - scroll->viewport()->height() + column);
    settle(editor.get());
    // Confirms that the editor accepted the height. If its own minimum had stopped the resize, the
    // case would test another column than its name says.
    ASSERT_EQ(scroll->viewport()->height(), column);

    const Zuv::Dad::LisoAveragePage *page = editor->averagePage();
    for (QPushButton *button : {page->allAreasButton(), page->allPosButton()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        ASSERT_TRUE(button->isVisible());
        // The size hint has room for both lines, while the style sheet's minimum height has room
        // for one; a button between the two would cut its text.
        EXPECT_GE(button->height(), button->sizeHint().height())
            << "the form is " << form->height() << " px high in a column of " << column << " px";
        // Reachable whole, by scrolling where the column is shorter than the form.
        scroll->ensureWidgetVisible(button, 0, 0);
        // The button's rectangle in viewport coordinates, after scrolling without a margin. It
        // must fit whole, which fails if the button is higher than the column or lies outside the
        // scrolled form.
        const QRect shown(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown));
    }
}

// The three columns lie between, at and below what the form needs. With a minimum of 300 and a
// hint of 400 they would be 350, 300 and 180 high. The last argument turns the name of a case into
// part of the test name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    ListenerEditor, GroupInAShortColumnTest,
    ::testing::Values(ColumnCase{"BetweenTheMinimumAndTheSizeHint",
                                 [](int minimum, int hint) { return (minimum + hint) / 2; }},
                      ColumnCase{"AsHighAsTheMinimum", [](int minimum, int) { return minimum; }},
                      ColumnCase{"ShorterThanTheMinimum", [](int minimum, int) { return minimum - 120; }}),
    [](const ::testing::TestParamInfo<ColumnCase> &info) { return std::string(info.param.name); });

TEST_F(ListenerEditorTest, AnUnknownKindShowsThePositionControlsDisabledAndNoPage)
{
    Tebil::ListenerObject *odd = added(Tebil::ListenerObject::RectangleArea);
    Tebil::ListenerObject *spot = added(Tebil::ListenerObject::Position);
    auto editor = makeEditor();
    // Writes a type that none of the known kinds uses, while the object is already shown as a
    // rectangle.
    odd->setValue(QStringLiteral("object_type"), 9);
    ASSERT_EQ(odd->objectType(), 9);
    // Selecting the shown object again does nothing, so the editor goes to the position and back
    // to build its controls for the new type.
    editor->selectObject(spot);
    editor->selectObject(odd);
    ASSERT_EQ(editor->currentObject(), odd);
    EXPECT_TRUE(editor->basicControlsWidget()->isVisibleTo(editor.get()));
    // The basic controls are visible but disabled, so the object can be seen but not edited
    // through them.
    EXPECT_FALSE(editor->basicControlsWidget()->isEnabled());
    EXPECT_FALSE(editor->extraStack()->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->levelBoxes().first()->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->resolutionBox()->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->cloneAction()->isEnabled());
    // The rectangle page was bound when the editor opened and has to let go, although the object
    // is the same one.
    EXPECT_EQ(editor->rectPage()->connector()->object(), nullptr);
}

TEST_F(ListenerEditorTest, WithoutObjectsEverythingBelowTheHeaderIsHiddenOrDisabled)
{
    ASSERT_EQ(model->rowCount(), 0);
    auto editor = makeEditor();
    EXPECT_EQ(editor->currentObject(), nullptr);
    // The casts give the list one element type, since the getters return different widget classes.
    for (QWidget *widget : {editor->basicControlsWidget(), static_cast<QWidget *>(editor->extraStack()),
                            static_cast<QWidget *>(editor->resolutionBox()),
                            static_cast<QWidget *>(editor->exportDistriButton()),
                            static_cast<QWidget *>(editor->asymOriSelector())})
        EXPECT_FALSE(widget->isVisibleTo(editor.get())) << qPrintable(widget->objectName());
    for (QWidget *widget : editor->levelBoxes())
        EXPECT_FALSE(widget->isVisibleTo(editor.get()));
    for (QWidget *widget : {static_cast<QWidget *>(editor->createAutoEqButton()),
                            static_cast<QWidget *>(editor->colourButton()),
                            static_cast<QWidget *>(editor->isComputedBox()),
                            static_cast<QWidget *>(editor->header()->editButton()),
                            static_cast<QWidget *>(editor->header()->removeButton())})
        EXPECT_FALSE(widget->isEnabled()) << qPrintable(widget->objectName());
    EXPECT_FALSE(editor->cloneAction()->isEnabled());
    EXPECT_FALSE(editor->exportAction()->isEnabled());
    // The action has no parent object, so it can be placed in a menu elsewhere without belonging
    // to the editor's object tree.
    EXPECT_EQ(editor->exportAction()->parent(), nullptr);

    // Every operation is skipped without an object.
    ColourPrompt prompt;
    // Qt ignores click() on a disabled button and trigger() on a disabled action, so this confirms
    // that the disabled state really keeps the operations from running.
    editor->colourButton()->click();
    editor->createAutoEqButton()->click();
    editor->cloneAction()->trigger();
    EXPECT_TRUE(prompt.titles.isEmpty());
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(manager->autoEqsModel()->rowCount(), 0);
}

TEST_F(ListenerEditorTest, TheAddMenuEndsWithTheCloneActionAndOpensOnRequest)
{
    auto editor = makeEditor();
    QMenu *menu = editor->header()->addButton()->menu();
    ASSERT_TRUE(menu);
    const QStringList texts = menuTexts(menu);
    // The creation actions given to the editor, then a separator and the clone action.
    ASSERT_EQ(texts.size(), newActions.size() + 2);
    EXPECT_EQ(texts.mid(texts.size() - 2),
              (QStringList{QStringLiteral("--"), QStringLiteral("Clone Current Audience Area")}));

    bool popped = false;
    // openAddMenu() returns after the menu has closed, so the check has to be queued beforehand.
    // The timer fires in the menu's own event loop, notes that it is open and closes it; without
    // the close the test would hang.
    QTimer::singleShot(0, menu, [&] {
        popped = menu->isVisible();
        menu->close();
    });
    editor->openAddMenu();
    EXPECT_TRUE(popped);

    // A new object from the menu is shown at once.
    newActions.at(Tebil::ListenerObject::SectorArea)->trigger();
    ASSERT_TRUE(editor->currentObject());
    EXPECT_EQ(editor->currentObject()->objectType(), int(Tebil::ListenerObject::SectorArea));
}

TEST_F(ListenerEditorTest, SelectionShowsAnObjectOnceAndFollowsInsertionsResetsAndRemovals)
{
    Tebil::ListenerObject *front = added(Tebil::ListenerObject::RectangleArea);
    Tebil::ListenerObject *spot = added(Tebil::ListenerObject::Position);
    auto editor = makeEditor();
    // On opening, the editor shows the first row.
    ASSERT_EQ(editor->currentObject(), front);
    // Created after the editor, so the first selection is not counted.
    QSignalSpy showing(editor.get(), &ListenerObjectEditor::showingObject);

    editor->selectObject(spot);
    ASSERT_EQ(showing.count(), 1);
    // Taking the entry out also empties the spy, so the next check can expect zero.
    EXPECT_EQ(showing.takeFirst().first().value<Tebil::ListenerObject *>(), spot);
    EXPECT_EQ(editor->connector()->object(), spot);

    // The shown object again: nothing is emitted and nothing rebound.
    editor->selectObject(spot);
    // A null selection is ignored and does not clear the editor; the empty state comes from the
    // model having no rows.
    editor->selectObject(nullptr);
    EXPECT_EQ(showing.count(), 0);
    EXPECT_EQ(editor->currentObject(), spot);

    // New objects (also clones) become the shown object at once.
    Tebil::ListenerObject *created = added(Tebil::ListenerObject::Average);
    EXPECT_EQ(editor->currentObject(), created);
    EXPECT_EQ(showing.count(), 1);
    editor->selectObject(front);
    front->setValue(QStringLiteral("name"), QStringLiteral("Floor"));
    // The clone is a new row like any other and becomes the shown object, so the original is
    // selected again only on request.
    editor->cloneAction()->trigger();
    ASSERT_TRUE(editor->currentObject());
    EXPECT_NE(editor->currentObject(), front);
    EXPECT_EQ(editor->currentObject()->value(QStringLiteral("name")).toString(),
              QStringLiteral("Clone of \"Floor\""));
    EXPECT_EQ(editor->header()->objectSelector()->currentText(), QStringLiteral("Clone of \"Floor\""));

    // After a reset the last row is shown.
    editor->selectObject(spot);
    // The shown object is checked by its row afterwards, not against a pointer taken before the
    // reset.
    model->loadAll();
    ASSERT_TRUE(editor->currentObject());
    EXPECT_EQ(model->rowOfId(editor->currentObject()->id()), model->rowCount() - 1);

    // Removing asks no question and brings the next selection; the last removal leaves the empty state.
    while (model->rowCount() > 0) {
        Tebil::ListenerObject *shown = editor->currentObject();
        ASSERT_TRUE(shown);
        // The id is read before the click, because the object may be deleted by the removal.
        const int id = shown->id();
        editor->header()->removeButton()->click();
        EXPECT_EQ(model->rowOfId(id), -1);
        // Carries out pending deleteLater() calls, so an editor that still held a removed object
        // would be exposed in the next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(editor->currentObject(), nullptr);
    EXPECT_FALSE(editor->basicControlsWidget()->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->header()->removeButton()->isEnabled());
}

TEST_F(ListenerEditorTest, TheExportActionFollowsWhetherTheScenarioHasAudienceAreas)
{
    auto editor = makeEditor();
    QAction *exportAction = editor->exportAction();
    // Greyed, the entry says why in its tool tip; usable, it reads as its text.
    const QString why = QStringLiteral("The project has no audience area to export the distribution over.");
    const QString usable = QStringLiteral("Export Distribution over Audience Area");
    EXPECT_FALSE(exportAction->isEnabled());
    EXPECT_EQ(exportAction->toolTip(), why);
    added(Tebil::ListenerObject::Position);
    // A position does not count as an area, so the entry stays greyed.
    EXPECT_FALSE(exportAction->isEnabled());
    EXPECT_EQ(exportAction->toolTip(), why);
    Tebil::ListenerObject *area = added(Tebil::ListenerObject::AnnularSectorArea);
    EXPECT_TRUE(exportAction->isEnabled());
    EXPECT_EQ(exportAction->toolTip(), usable);
    model->loadAll();
    // Reloading the model must not lose the state: the area is still there after the reset.
    EXPECT_TRUE(exportAction->isEnabled());
    // Looks the area up by its id, since the reset may have given its row another object.
    editor->selectObject(model->listenerObjectAt(model->rowOfId(area->id())));
    editor->header()->removeButton()->click();
    // The position is still in the scenario, so the action follows the number of areas and not the
    // number of objects.
    EXPECT_FALSE(exportAction->isEnabled());
    EXPECT_EQ(exportAction->toolTip(), why);
}

TEST_F(ListenerEditorTest, ExportsOpenTheDialogForTheShownAreaOrWithoutPreselection)
{
    Tebil::ListenerObject *first = added(Tebil::ListenerObject::RectangleArea);
    Tebil::ListenerObject *second = added(Tebil::ListenerObject::TrapeziumArea);
    Tebil::ListenerObject *spot = added(Tebil::ListenerObject::Position);
    first->setValue(QStringLiteral("name"), QStringLiteral("Stalls"));
    second->setValue(QStringLiteral("name"), QStringLiteral("Balcony"));
    auto editor = makeEditor();
    Zuv::Dad::ExportAudienceDistributionDialog *dialog = editor->exportDialog();
    QComboBox *areas = dialog->areaComboBox();

    editor->selectObject(second);
    editor->exportDistriButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    // Blocks the editor's window while open, but returns control at once, which is why the test
    // can go on and inspect the dialog.
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(areas->currentText(), QStringLiteral("Balcony"));
    // Closes the dialog, so the next request has to open it again for the visibility check to
    // hold.
    dialog->reject();

    // A position is no area: the dialog keeps its choice.
    editor->selectObject(spot);
    editor->exportAction()->trigger();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(areas->currentText(), QStringLiteral("Balcony"));
    dialog->reject();

    // An area's own export request reaches the same dialog.
    Q_EMIT model->distributionExportRequestedFor(qobject_cast<Tebil::ListenerAreaObject *>(first));
    // The request came from the model while the position was still shown, so the preselected area
    // is the one in the signal and not the current object.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(areas->currentText(), QStringLiteral("Stalls"));
    dialog->reject();
}

TEST_F(ListenerEditorTest, FieldsWriteTheirColumnsAndFollowChangesMadeElsewhere)
{
    // A right trapezium is the kind that shows the selector for left and right besides the fields
    // common to the areas.
    Tebil::ListenerObject *area = added(Tebil::ListenerObject::RightTrapeziumArea);
    auto editor = makeEditor();
    ASSERT_EQ(editor->currentObject(), area);

    editor->xBox()->setValue(4.5);
    editor->zBox()->setValue(-1.25);
    EXPECT_DOUBLE_EQ(area->value(QStringLiteral("pos_x")).toDouble(), 4.5);
    EXPECT_DOUBLE_EQ(area->value(QStringLiteral("pos_z")).toDouble(), -1.25);
    // Written to the object and not through the editor, to check the way from the column to the
    // box.
    area->setValue(QStringLiteral("pos_y"), -7.0);
    EXPECT_DOUBLE_EQ(editor->yBox()->value(), -7.0);

    // φ wraps: a step up from 360° gives 0°.
    editor->phiBox()->setValue(360.0);
    // 360 is the top of the range, and the step wraps to the bottom and is written like any other
    // edit.
    editor->phiBox()->stepUp();
    EXPECT_DOUBLE_EQ(editor->phiBox()->value(), 0.0);
    EXPECT_DOUBLE_EQ(area->value(QStringLiteral("dir_phi")).toDouble(), 0.0);

    // A new right trapezium is Right; Left mirrors it.
    EXPECT_EQ(editor->asymOriSelector()->currentText(), QStringLiteral("Right"));
    // Index 0 is Left, and the column receives the same number.
    editor->asymOriSelector()->setCurrentIndex(0);
    EXPECT_EQ(area->value(QStringLiteral("calc.orientation")).toInt(), 0);

    QComboBox *resolution = editor->resolutionBox();
    ASSERT_EQ(resolution->count(), 3);
    // The property marks a box whose item data goes into the column in place of the index:
    // choosing index 2 below writes 0.05, and writing 1.0 selects the item that carries 1.
    EXPECT_EQ(resolution->property("use_data").toBool(), true);
    resolution->setCurrentIndex(2);
    EXPECT_DOUBLE_EQ(area->value(QStringLiteral("mapping_resolution")).toDouble(), 0.05);
    area->setValue(QStringLiteral("mapping_resolution"), 1.0);
    EXPECT_EQ(resolution->currentText(), QStringLiteral("Medium Resolution (1 m)"));

    editor->isComputedBox()->setChecked(false);
    EXPECT_FALSE(area->value(QStringLiteral("is_computed")).toBool());

    // The shown values come from the newly shown object, and loading them writes nothing to it.
    Tebil::ListenerObject *other = added(Tebil::ListenerObject::SectorArea);
    // The switch loads new values into the same boxes. If that counted as editing, the old area
    // would lose its 4.5 and its cleared check mark, or the new one would inherit them.
    ASSERT_EQ(editor->currentObject(), other);
    EXPECT_TRUE(editor->isComputedBox()->isChecked());
    EXPECT_DOUBLE_EQ(area->value(QStringLiteral("pos_x")).toDouble(), 4.5);
    EXPECT_FALSE(area->value(QStringLiteral("is_computed")).toBool());
    EXPECT_DOUBLE_EQ(editor->xBox()->value(), other->value(QStringLiteral("pos_x")).toDouble());
}

TEST_F(ListenerEditorTest, TheColourDialogWritesTheChosenColourAndACancelChangesNothing)
{
    Tebil::ListenerObject *area = added(Tebil::ListenerObject::SectorArea);
    area->setValue(QStringLiteral("name"), QStringLiteral("Pit"));
    auto editor = makeEditor();
    ColourPrompt prompt;
    const QColor before = area->colour();
    // Renders the button's icon to an image, because icons cannot be compared by content directly.
    const auto buttonImage = [&] { return editor->colourButton()->icon().pixmap(16).toImage(); };
    const QImage iconBefore = buttonImage();

    // An invalid colour plays the cancelled dialog.
    prompt.answer = QColor();
    editor->colourButton()->click();
    ASSERT_EQ(prompt.titles, QStringList{QStringLiteral("Change Colour of \"Pit\"")});
    // The dialog starts from the colour the object has now.
    EXPECT_EQ(prompt.initials.first(), before);
    EXPECT_EQ(area->colour(), before);

    prompt.answer = QColor(0x12, 0xab, 0x5c);
    editor->colourButton()->click();
    // The colour is stored as text, a hash sign and two lower-case hexadecimal digits for each of
    // red, green and blue.
    EXPECT_EQ(area->value(QStringLiteral("colour")).toString(), QStringLiteral("#12ab5c"));
    EXPECT_NE(buttonImage(), iconBefore);
    // The button shows the same picture as the object's own icon, so the two must be drawn from
    // the same colour.
    EXPECT_EQ(buttonImage(), area->icon(0).pixmap(16).toImage());
}

TEST_F(ListenerEditorTest, ASubsystemIsCreatedForTheShownObject)
{
    Tebil::ListenerObject *area = added(Tebil::ListenerObject::RectangleArea);
    area->setValue(QStringLiteral("name"), QStringLiteral("Lawn"));
    auto editor = makeEditor();
    // The spy stores the signal's argument as a QVariant, which needs the pointer type to be
    // registered before the spy is created.
    qRegisterMetaType<Tebil::AutoEqObject *>();
    QSignalSpy created(editor.get(), &ListenerObjectEditor::subsystemCreated);
    editor->createAutoEqButton()->click();
    ASSERT_EQ(created.count(), 1);
    auto *autoEq = created.first().first().value<Tebil::AutoEqObject *>();
    ASSERT_TRUE(autoEq);
    EXPECT_EQ(autoEq->value(QStringLiteral("name")).toString(), QStringLiteral("Subsystem for Lawn"));
    // Looking the object up by its id shows that the subsystem really is in the scenario's model
    // and is not just a loose object handed out by the signal.
    EXPECT_EQ(manager->autoEqsModel()->autoEqObjectAt(manager->autoEqsModel()->rowOfId(autoEq->id())), autoEq);
}

TEST_F(ListenerEditorTest, LevelBoxesShowADashBelowTheirFloorAndStopAtTheirCeiling)
{
    Tebil::ListenerObject *spot = added(Tebil::ListenerObject::Position);
    auto editor = makeEditor();
    ASSERT_EQ(editor->currentObject(), spot);
    // Nothing is computed without a system: the lowest double stands for "no level".
    ASSERT_EQ(spot->value(QStringLiteral("calc.spl_total")).toDouble(), std::numeric_limits<double>::lowest());
    for (QDoubleSpinBox *box : editor->levelBoxes()) {
        EXPECT_EQ(box->text(), QStringLiteral("-")) << qPrintable(box->objectName());
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(box->buttonSymbols(), QAbstractSpinBox::NoButtons);
    }
    QDoubleSpinBox *total = editor->levelBoxes().first();
    // The box has a range from -100 to 200 with one decimal, and its lowest value is shown as a
    // dash. So -150 is raised to -100 and gives "-", -99.9 is the first level with a number, 96.04
    // is rounded to 96.0, and 250 is cut to 200.
    const struct
    {
        double level;
        const char *text;
    } cases[] = {{-150.0, "-"}, {-100.0, "-"}, {-99.9, "-99.9 dB"}, {96.04, "96.0 dB"}, {250.0, "200.0 dB"}};
    for (const auto &c : cases) {
        total->setValue(c.level);
        EXPECT_EQ(total->text(), QLatin1String(c.text)) << c.level;
    }
    EXPECT_EQ(editor->levelBoxes().at(1)->suffix(), QStringLiteral(" dBA"));
    EXPECT_EQ(editor->levelBoxes().at(2)->suffix(), QStringLiteral(" dBC"));
}

// Uses the simulated world in place of the plain scenario, and gives the test that needs real
// levels a suite of its own.
class ListenerEditorSimulationTest : public SimulationWorld::World
{
};

TEST_F(ListenerEditorSimulationTest, APositionShowsTheLevelsTheSimulationComputesAtItsPlace)
{
    placeManaged();
    auto *simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
    QSignalSpy built(simulation, &Tebil::Simulation::audioSystemChanged);
    simulation->setActive(true);
    // The signal may already have come during setActive(), where wait() would miss it; the count
    // covers that case.
    ASSERT_TRUE(built.wait(10000) || built.count() > 0);
    Tebil::ListenerObjectsModel *model = manager->listenerObjectsModel();
    // No creation actions are needed here, as the position is created through the model. The
    // editor exists before it and so shows it at once.
    ListenerObjectEditor editor(manager.get(), {});
    const int id = model->createObject(Tebil::ListenerObject::Position);
    auto *spot = qobject_cast<Tebil::ListenerPosition *>(model->listenerObjectAt(model->rowOfId(id)));
    ASSERT_TRUE(spot);
    ASSERT_EQ(editor.currentObject(), spot);
    spot->setValue(QStringLiteral("pos_x"), 8.0);
    // The levels are computed in the background, so the test polls until the position reports
    // them, for up to 30 seconds.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return spot->hasValidLevels(); }, 30000));
    const QList<QDoubleSpinBox *> boxes = editor.levelBoxes();
    // In the same order as levelBoxes(): total, A-weighted and C-weighted. The loop pairs them by
    // index.
    const QStringList columns{QStringLiteral("calc.spl_total"), QStringLiteral("calc.spl_aweighted"),
                              QStringLiteral("calc.spl_cweighted")};
    for (int i = 0; i < 3; ++i) {
        const double level = spot->value(columns.at(i)).toDouble();
        // A level at or below -100 would be shown as a dash, and the comparison below would say
        // nothing about the simulation.
        ASSERT_GT(level, -100.0) << qPrintable(columns.at(i));
        // The box rounds to one decimal, which can shift the value by up to 0.05, and stops at
        // 200, so the computed level is limited in the same way first.
        EXPECT_NEAR(boxes.at(i)->value(), qMin(level, 200.0), 0.05) << qPrintable(columns.at(i));
        EXPECT_NE(boxes.at(i)->text(), QStringLiteral("-"));
    }

    // A move drops the levels at once; the boxes show "-" until the new ones arrive.
    spot->setValue(QStringLiteral("pos_x"), 12.0);
    // The new levels may already be there at this point, so the dash is checked just in the case
    // where they are still missing.
    if (!spot->hasValidLevels()) {
        EXPECT_EQ(boxes.first()->text(), QStringLiteral("-"));
    }
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return spot->hasValidLevels(); }, 30000));
    // Compared with the level at the new place, which shows that the box follows the second result
    // and does not stay at the dash or the old value.
    EXPECT_NEAR(boxes.first()->value(), qMin(spot->value(columns.first()).toDouble(), 200.0), 0.05);
}

} // namespace
