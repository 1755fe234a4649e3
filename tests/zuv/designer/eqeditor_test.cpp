// The EQ editor with its table models on the embedded amplifier-module
// default: adding rows by mode, the buttons' states, the shared master and
// room views, the filter table's surplus rule and its column layout.
#include "celleditors.h"
#include "configurationtabfixture.h"
#include "waituntil.h"

#include "zuv/designer/copyeqstosiblingsdialog.h"
#include "zuv/designer/developertablemodels.h"
#include "zuv/designer/eqeditor.h"

#include "tebil/designer/siblingeqcopy.h"
#include "tebil/devpresets/defaultdeveloperpresets.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/widgets/eq/eqgui.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/plots/curveplot.h"

#include <QAbstractItemModelTester>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>

#include <QFontMetrics>

using namespace DesignerTabsTest;
using DesignerTest::addr;

namespace {

// Tests the EQ editor and its table models directly on a default preset the fixture owns, without
// a configuration tab around them. A test makes its model on the stack, and editor() ties it to
// one list of the preset and a room EQ mode, then shows the editor. Clicks, typed keys or direct
// tree changes follow, and the result is read from the tree, the model or the editor's filtered
// view. The editors hold plain pointers to preset and model, so mEditors is cleared in TearDown,
// and earlier in loops whose model ends with each pass.
class EqEditors : public ConfigurationTabTest
{
protected:
    // The base has to be set up and the defaults opened before a preset can be taken from them. A
    // failed ASSERT here makes gtest skip the test body, which would dereference mPreset.
    void SetUp() override
    {
        ConfigurationTabTest::SetUp();
        openDefaultsOnly();
        mPreset = defaultPreset(141, 2);
        ASSERT_TRUE(mPreset);
    }
    void TearDown() override
    {
        // The editors are destroyed while the preset they point to and the base fixture's state
        // still exist.
        mEditors.clear();
        PresetManagerTest::TearDown();
    }

    // The fixture owns the editor, the caller keeps the model. The editor is given a size and
    // shown because the tests click its buttons and measure its columns. Without copyButton the
    // copy button is hidden.
    EqEditor *editor(QAbstractItemModel *model, const QString &name, const Tebik::TIAddr &list, int mode,
                     bool copyButton = true)
    {
        auto *e = new EqEditor;
        mEditors.emplace_back(e);
        e->setup(mPreset.get(), model, name, list, sRepo, copyButton);
        e->setRoomEqMode(mode);
        e->resize(600, 500);
        e->show();
        return e;
    }

    Tebik::TreeItem *item(const char *address) const { return mPreset->item(addr(address)); }
    // Gives the is-special flags in tree order, so one comparison checks the number of rows, their
    // order and their kind.
    QList<bool> specials(const char *list, const char *tag) const
    {
        QList<bool> flags;
        for (const Tebik::TreeItem *child : item(list)->children(QString::fromLatin1(tag)))
            flags.append(child->childFlag(QStringLiteral("is-special"), false));
        return flags;
    }

    // Declared before mEditors, so it is destroyed after them even if TearDown did not clear the
    // list.
    std::unique_ptr<Tebik::DPreset> mPreset;
    std::vector<std::unique_ptr<EqEditor>> mEditors;
};

} // namespace

// Needs no preset, so it runs without the fixture on an editor that was never set up.
TEST(EqEditorPlot, GainAxisLabelsEveryTenDecibels)
{
    EqEditor editor;
    editor.eqGui()->updateAxes();
    const QList<double> ticks = editor.eqGui()->axisScaleDiv(QwtPlot::yLeft).ticks(QwtScaleDiv::MajorTick);
    EXPECT_EQ(ticks, (QList<double>{-20, -10, 0, 10, 20}));

    // Squeezed as far as a crowded tab can: the axis still holds its title and its labels keep apart.
    Tebik::EqGui *plot = editor.eqGui();
    // The minimum height is the worst case a layout may give the plot. The layout is updated by
    // hand, because the axis and canvas geometry read below depends on it.
    plot->resize(400, plot->minimumHeight());
    plot->updateLayout();
    QwtScaleWidget *axis = plot->axisWidget(QwtPlot::yLeft);
    const QwtText title = plot->axisTitle(QwtPlot::yLeft);
    // The title of a left axis is drawn upwards, so its text length has to fit the axis height.
    EXPECT_GE(axis->height(), QFontMetrics(title.usedFont(axis->font())).horizontalAdvance(title.text()));
    const QwtScaleMap map = plot->canvasMap(QwtPlot::yLeft);
    const double labelHeight = plot->axisScaleDraw(QwtPlot::yLeft)->labelSize(axis->font(), -10.0).height();
    // Pixels between two neighbouring labels, taken as an absolute value since canvas y grows
    // downwards while gain grows upwards.
    EXPECT_GT(std::abs(map.transform(10.0) - map.transform(0.0)), labelHeight);
}

TEST_F(EqEditors, AddStopsAtTheElementMaximumAndCopyNeedsASiblingEachSayingWhyWhenGreyed)
{
    item("/device/input[0]")->setChildCount(QStringLiteral("eq"), 0);
    DeveloperEqTableModel model;
    EqEditor *e = editor(&model, QStringLiteral("EQ"), addr("/device/input[0]"), 0);
    EXPECT_EQ(e->addButton()->text(), QStringLiteral("Add EQ"));
    EXPECT_EQ(e->copyButton()->text(), QStringLiteral("Copy EQ to..."));
    EXPECT_FALSE(e->copyButton()->isEnabled()) << "a single input";
    // Greyed, each button says why.
    EXPECT_EQ(e->copyButton()->toolTip(), QStringLiteral("The preset has no sibling channel to copy to."));
    EXPECT_EQ(e->addButton()->toolTip(), QString());
    // Read from the preset's own description, so the test follows the device's limit instead of
    // repeating a number.
    const int max = item("/device/input[0]")->description()->childSpec(QStringLiteral("eq")).maxElements;
    for (int i = 0; i < max; ++i) {
        // Checked before each click, the last one included: with max - 1 rows the button must
        // still work, with max rows it must not.
        ASSERT_TRUE(e->addButton()->isEnabled()) << i;
        QTest::mouseClick(e->addButton(), Qt::LeftButton);
    }
    EXPECT_EQ(model.rowCount(), max);
    EXPECT_FALSE(e->addButton()->isEnabled());
    EXPECT_EQ(e->addButton()->toolTip(), QStringLiteral("Full: the device has room for %1 here.").arg(max));
    // The row is removed through the model, not the editor, so the button has to notice changes
    // made elsewhere. Row 3 requires a maximum of at least four.
    ASSERT_TRUE(model.removeRows(3, 1));
    EXPECT_TRUE(e->addButton()->isEnabled());
    EXPECT_EQ(e->addButton()->toolTip(), QString());

    // A second input gives each input a sibling, which is all the copy button was waiting for.
    mPreset->deviceItem()->setChildCount(QStringLiteral("input"), 2);
    DeveloperEqTableModel second;
    EqEditor *withSibling = editor(&second, QStringLiteral("EQ"), addr("/device/input[1]"), 0);
    EXPECT_TRUE(withSibling->copyButton()->isEnabled());
    EXPECT_EQ(withSibling->copyButton()->toolTip(), QString());
    EXPECT_TRUE(editor(&second, QStringLiteral("EQ"), addr("/device/input[1]"), 0, false)->copyButton()->isHidden());
}

TEST_F(EqEditors, MasterAndRoomEditorsShareOneListAndEachShowsItsRows)
{
    item("/device/input[0]")->setChildCount(QStringLiteral("eq"), 0);
    DeveloperEqTableModel model;
    EqEditor *master = editor(&model, QStringLiteral("Master EQ"), addr("/device/input[0]"), 2);
    EqEditor *room = editor(&model, QStringLiteral("Room EQ"), addr("/device/input[0]"), 1);
    // The testers watch the filtered views, not the shared model. In fatal mode they abort at the
    // first signal or index that breaks the rules of Qt's item models, which covers the inserts
    // and the move between views below.
    QAbstractItemModelTester masterTester(master->shownModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester roomTester(room->shownModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    QTest::mouseClick(master->addButton(), Qt::LeftButton);
    QTest::mouseClick(room->addButton(), Qt::LeftButton);
    QTest::mouseClick(master->addButton(), Qt::LeftButton);
    // Rows are appended to the shared list in click order, and a room EQ is one with is-special
    // set: master, room, master.
    EXPECT_EQ(specials("/device/input[0]", "eq"), (QList<bool>{false, true, false}));
    EXPECT_EQ(master->shownModel()->rowCount(), 2);
    EXPECT_EQ(room->shownModel()->rowCount(), 1);
    // The plot draws the filtered rows, which is why the two curves can differ on one list.
    EXPECT_EQ(master->eqGui()->model(), master->shownModel());

    // A room EQ's gain shapes only the room editor's curve.
    auto peak = [](EqEditor *e) {
        double top = 0.0;
        const QwtSeriesData<QPointF> *samples = e->eqGui()->mainCurve()->data();
        for (size_t i = 0; i < samples->size(); ++i)
            top = std::max(top, std::abs(samples->sample(i).y()));
        return top;
    };
    const QStringList eqTypes = item("/device/input[0]/eq[0]/eqtype")->description()->valueList();
    // The type is found by its text, and its position in the value list serves as the binary value
    // below.
    const auto bell = std::find_if(eqTypes.cbegin(), eqTypes.cend(),
                                   [](const QString &t) { return t.contains(QLatin1String("Bell")); });
    // Without this stop, a missing bell would put the position one past the last type.
    ASSERT_NE(bell, eqTypes.cend()) << eqTypes.join(QLatin1Char(',')).toStdString();
    // All three become bells, but only the middle one, the room EQ, gets 9 dB. The limits of 6 and
    // 0.5 dB leave room for the curve's sampling.
    for (int k = 0; k < 3; ++k) {
        const Tebik::TIAddr eq = Tebik::deviceInputAddr(0).child(QStringLiteral("eq"), k);
        mPreset->item(eq.child(QStringLiteral("eqtype")))->setBinaryValue(int(bell - eqTypes.cbegin()));
        mPreset->setValue(eq.child(QStringLiteral("gain")), k == 1 ? 9.0 : 0.0, false);
    }
    QCoreApplication::processEvents();
    EXPECT_GT(peak(room), 6.0);
    EXPECT_LT(peak(master), 0.5);

    // Turning a master EQ into a room EQ moves it between the views.
    mPreset->setValue(addr("/device/input[0]/eq[0]/is-special"), true, false);
    EXPECT_EQ(master->shownModel()->rowCount(), 1);
    EXPECT_EQ(room->shownModel()->rowCount(), 2);
}

TEST_F(EqEditors, ModeZeroTakesTheOutputsConfigurableFlag)
{
    HmxDeveloperFilterTableModel filters;
    EqEditor *e = editor(&filters, QStringLiteral("IIR Filter"), addr("/device/output[0]"), 0, false);
    EXPECT_TRUE(e->eqGui()->isHidden());
    EXPECT_EQ(e->addButton()->text(), QStringLiteral("Add IIR Filter"));
    // The assertion on the flag makes sure the preset really took the value; the filter added next
    // must carry the same one. Testing both values rules out a constant.
    for (bool configurable : {true, false}) {
        mPreset->setValue(addr("/device/output[0]/iirs-configurable"), configurable, false);
        ASSERT_EQ(mPreset->value(addr("/device/output[0]/iirs-configurable")).toBool(), configurable);
        QTest::mouseClick(e->addButton(), Qt::LeftButton);
        EXPECT_EQ(specials("/device/output[0]", "filter").last(), configurable);
    }

    // Not directly under an output: the default stays.
    item("/device/input[0]")->setChildCount(QStringLiteral("eq"), 0);
    // The loop left the output's flag false. Setting it again shows that an EQ of an input does
    // not look at it.
    mPreset->setValue(addr("/device/output[0]/iirs-configurable"), true, false);
    DeveloperEqTableModel eqs;
    EqEditor *input = editor(&eqs, QStringLiteral("EQ"), addr("/device/input[0]"), 0);
    QTest::mouseClick(input->addButton(), Qt::LeftButton);
    // The expected flag comes from a temporary item built from the EQ's description, so the test
    // holds whatever the default is.
    const bool defaultFlag = Tebik::TreeItem(item("/device/input[0]")->description()->childDescription(QStringLiteral("eq")), true)
                                 .childFlag(QStringLiteral("is-special"), false);
    EXPECT_EQ(specials("/device/input[0]", "eq"), (QList<bool>{defaultFlag}));
}

TEST_F(EqEditors, EqTableSizesAndInactiveColours)
{
    item("/device/input[0]")->setChildCount(QStringLiteral("eq"), 2);
    DeveloperEqTableModel model;
    // The model is used without an editor here; setPreset alone ties it to the list.
    model.setPreset(mPreset.get(), addr("/device/input[0]"));
    const QList<QSize> sizes{{25, 20}, {98, 20}, {80, 20}, {50, 20}, {55, 20}, {25, 20}};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(model.index(0, c).data(Qt::SizeHintRole).toSize(), sizes.at(c)) << c;
    mPreset->setValue(addr("/device/input[0]/eq[0]/active"), true, false);
    mPreset->setValue(addr("/device/input[0]/eq[1]/active"), false, false);
    // An active row leaves the background to the view, an inactive one is coloured across all six
    // columns.
    for (int c = 0; c < 6; ++c) {
        EXPECT_FALSE(model.index(0, c).data(Qt::BackgroundRole).isValid()) << c;
        EXPECT_EQ(model.index(1, c).data(Qt::BackgroundRole).value<QColor>(), QColor::fromHsv(37, 5, 235)) << c;
        EXPECT_EQ(model.index(1, c).data(Qt::ForegroundRole).value<QColor>(), QColor::fromHsv(37, 5, 80)) << c;
    }
}

TEST_F(EqEditors, TheCheckBoxColumnIsNamedAndASwitchedOffRowSaysWhy)
{
    // The EQ bands of an input and the crossover IIR filters of an output grey a switched-off row alike.
    struct Case
    {
        // Held through the common base class, so that both models run through the same checks. It
        // also makes a Case movable but not copyable, hence the loop by reference.
        std::unique_ptr<AbstractTreeTableModel> model;
        const char *list;
        const char *rowTag;
        // The word the texts use for a row: a "band" for the EQ model, a "filter" for the filter
        // model.
        const char *kind;
    };
    Case cases[2] = {{std::make_unique<DeveloperEqTableModel>(), "/device/input[0]", "eq", "band"},
                     {std::make_unique<HmxDeveloperFilterTableModel>(), "/device/output[0]", "filter", "filter"}};
    for (Case &c : cases) {
        SCOPED_TRACE(c.rowTag);
        const Tebik::TIAddr list = addr(c.list);
        mPreset->item(list)->setChildCount(QString::fromLatin1(c.rowTag), 2);
        c.model->setPreset(mPreset.get(), list);
        const Tebik::TIAddr row0 = list.child(QString::fromLatin1(c.rowTag), 0);
        const Tebik::TIAddr row1 = list.child(QString::fromLatin1(c.rowTag), 1);
        for (const Tebik::TIAddr &row : {row0, row1}) {
            // Regular rows: a surplus special filter has a colour and a tooltip of its own.
            if (mPreset->contains(row.child(QStringLiteral("is-special"))))
                mPreset->setValue(row.child(QStringLiteral("is-special")), false, false);
        }
        mPreset->setValue(row0.child(QStringLiteral("active")), true, false);
        mPreset->setValue(row1.child(QStringLiteral("active")), false, false);

        // Strings are compared as std::string so that gtest prints them readably when they differ.
        EXPECT_EQ(c.model->headerData(0, Qt::Horizontal).toString().toStdString(), "On");
        EXPECT_EQ(c.model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString().toStdString(),
                  QStringLiteral("On: a %1 left unchecked is switched off and greyed out.").arg(c.kind).toStdString());
        EXPECT_FALSE(c.model->headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
        EXPECT_EQ(c.model->headerData(0, Qt::Vertical).toInt(), 1) << "the row numbers stay";

        const std::string why =
            QStringLiteral("This %1 is switched off: check its box in the On column to switch it on.")
                .arg(c.kind)
                .toStdString();
        // The reason is given on each cell of the row, so it appears wherever the mouse rests. The
        // active row above has no tooltip at all.
        for (int column = 0; column < c.model->columnCount(); ++column) {
            EXPECT_TRUE(c.model->index(1, column).data(Qt::BackgroundRole).isValid()) << column << ": greyed";
            EXPECT_EQ(c.model->index(1, column).data(Qt::ToolTipRole).toString().toStdString(), why) << column;
            EXPECT_FALSE(c.model->index(0, column).data(Qt::ToolTipRole).isValid()) << column;
        }
        // Switched on, the row is neither greyed nor explained.
        mPreset->setValue(row1.child(QStringLiteral("active")), true, false);
        EXPECT_FALSE(c.model->index(1, 1).data(Qt::BackgroundRole).isValid());
        EXPECT_FALSE(c.model->index(1, 1).data(Qt::ToolTipRole).isValid());
    }
}

TEST_F(EqEditors, FilterTableMarksSurplusSpecialFilters)
{
    Tebik::TreeItem *output = item("/device/output[0]");
    output->setChildCount(QStringLiteral("filter"), 3);
    HmxDeveloperFilterTableModel model;
    model.setPreset(mPreset.get(), addr("/device/output[0]"));
    // Checks the table against Qt's model rules while the values change below, and aborts on the
    // first breach.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.columnCount(), 7);
    EXPECT_EQ(model.index(0, 6).data(Tebik::EditorKindRole).toString(), QStringLiteral("button"));
    EXPECT_EQ(model.index(0, 6).data(Tebik::ButtonStyleRole).toString(), QStringLiteral("remove"));
    EXPECT_FALSE(model.index(0, 6).data(Qt::DisplayRole).isValid());
    // Exactly enabled and nothing more: the remove button's cell can be pressed but neither
    // selected nor edited.
    EXPECT_EQ(model.flags(model.index(0, 6)), Qt::ItemIsEnabled);
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("Max."));

    const QStringList types = output->child(QStringLiteral("filter"))->child(QStringLiteral("filtertype"))->description()->valueList();
    ASSERT_GE(types.size(), 2);
    const QString &first = types.at(0);
    const QString &second = types.at(1);
    // special first type, special second type between them, special first type again
    const QList<QPair<QString, bool>> rows{{first, true}, {second, true}, {first, true}};
    // The type is set by its position in the value list. Each row is also made active, because a
    // switched-off row has a grey of its own that would mix with the surplus colour.
    for (int r = 0; r < rows.size(); ++r) {
        mPreset->item(Tebik::deviceOutputAddr(0).child(QStringLiteral("filter"), r).child(QStringLiteral("filtertype")))
            ->setBinaryValue(int(types.indexOf(rows.at(r).first)));
        mPreset->setValue(Tebik::deviceOutputAddr(0).child(QStringLiteral("filter"), r).child(QStringLiteral("is-special")),
                          rows.at(r).second, false);
        mPreset->setValue(Tebik::deviceOutputAddr(0).child(QStringLiteral("filter"), r).child(QStringLiteral("active")), true,
                          false);
    }
    // Row 0 is the first special filter of its type and row 1 the first of another, so both are
    // usable. Row 2 repeats the type of row 0 and is surplus, although row 1 stands between them.
    EXPECT_EQ((QList<bool>{model.isSurplus(0), model.isSurplus(1), model.isSurplus(2)}),
              (QList<bool>{false, false, true}));
    EXPECT_EQ(model.index(2, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(243, 243, 35, 217));
    EXPECT_EQ(model.index(2, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(model.index(2, 1).data(Qt::ToolTipRole).toString(),
              QStringLiteral("surplus %1 filter unusable in Controller").arg(first));
    EXPECT_FALSE(model.index(1, 1).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.index(0, 1).data(Qt::BackgroundRole).isValid());

    // A regular filter is never surplus, and an earlier regular one does not count.
    mPreset->setValue(addr("/device/output[0]/filter[0]/is-special"), false, false);
    // With row 0 regular, row 2 is now the first special filter of its type.
    EXPECT_FALSE(model.isSurplus(2));
    mPreset->setValue(addr("/device/output[0]/filter[2]/is-special"), false, false);
    EXPECT_FALSE(model.isSurplus(2));
    EXPECT_FALSE(model.index(2, 1).data(Qt::ToolTipRole).isValid());
}

TEST_F(EqEditors, FilterTableHidesMaxForOrdinaryOutputsAndDividesTheWidth)
{
    HmxDeveloperFilterTableModel model;
    // The output's own is-special flag decides about column 5, "Max."; it is not the flag of the
    // filters.
    mPreset->setValue(addr("/device/output[0]/is-special"), false, false);
    EqEditor *e = editor(&model, QStringLiteral("IIR Filter"), addr("/device/output[0]"), 0, false);
    EXPECT_TRUE(e->tableView()->isColumnHidden(5));
    // The hidden column has a share of 0 and the others still add up to 1.
    EXPECT_EQ(e->columnFractions(), (QList<double>{0.08, 0.24, 0.28, 0.2, 0.12, 0, 0.08}));

    // The editor already exists, so it has to follow the flag by itself, showing the column and
    // taking the second set of shares.
    mPreset->setValue(addr("/device/output[0]/is-special"), true, false);
    EXPECT_FALSE(e->tableView()->isColumnHidden(5));
    const QList<double> fractions{0.08, 0.2, 0.27, 0.16, 0.11, 0.1, 0.08};
    EXPECT_EQ(e->columnFractions(), fractions);
    // Where a share would cut a column, the column has what it needs, and the columns fill the viewport.
    QTableView *table = e->tableView();
    // QTableView narrows the access of sizeHintForColumn to protected; through the base class it
    // can be called.
    const QAbstractItemView &cells = *table;
    // Checks one division of the given width. A column may be narrower than its share only if its
    // contents need less: with a share of 80 pixels and a need of 60 at least 60 are asked, with a
    // need of 90 at least 80.
    const auto divided = [&](int width) {
        int sum = 0;
        for (int c = 0; c < fractions.size(); ++c) {
            const int share = int(std::lround(width * fractions.at(c)));
            EXPECT_GE(table->columnWidth(c), std::min(cells.sizeHintForColumn(c), share)) << c;
            sum += table->columnWidth(c);
        }
        // The rounded shares need not add up to the width, the columns must.
        EXPECT_EQ(sum, width);
    };
    const int width = table->viewport()->width();
    divided(width);

    // A resized viewport is divided again; wide enough for every share, by the shares.
    e->resize(1400, 500);
    QCoreApplication::processEvents();
    const int wider = table->viewport()->width();
    // If the viewport kept its width, the second division would prove nothing.
    ASSERT_NE(wider, width);
    divided(wider);
    // The last column is left out: with the others at their rounded shares it takes what remains,
    // which can be off its own share by the rounding.
    for (int c = 0; c + 1 < fractions.size(); ++c)
        EXPECT_EQ(table->columnWidth(c), int(std::lround(wider * fractions.at(c)))) << c;
}

/*!
 * A channel EQ in a table as narrow as the Designer's Speakers tab gives it
 * at 1366x768, with the column shares it is designed with, its first band
 * given each of the widest values a user types: every value cell is as wide
 * as its text needs, the columns still fill the viewport.
 */
TEST_F(EqEditors, ATypedValueLongerThanItsShareReadsWholeInItsColumn)
{
    item("/device/input[0]")->setChildCount(QStringLiteral("eq"), 2);
    DeveloperEqTableModel model;
    EqEditor *e = editor(&model, QStringLiteral("EQ"), addr("/device/input[0]"), 0);
    // These shares add up to 1, so at 420 pixels a long value can only get more room from other
    // columns.
    e->setColumnWidths({0.09, 0.30, 0.22, 0.15, 0.15, 0.09});
    e->resize(420, 500);
    QTableView *table = e->tableView();
    const QAbstractItemView &cells = *table;
    const struct
    {
        const char *tag;
        double value;
    } typed[] = {{"gain", -12.5}, {"gain", -79.9}, {"frequency", 23999}, {"quality", 999.99}};
    // The values pile up on the same band: the gain stays at -79.9 while the long frequency and
    // then the long quality are set, so the last passes have several wide cells at once.
    for (const auto &band : typed) {
        SCOPED_TRACE(band.tag);
        mPreset->setValue(addr("/device/input[0]/eq[0]").child(QString::fromLatin1(band.tag)), band.value);
        // True once each visible column holds the cell of the first band and the visible widths
        // add up to the viewport.
        const auto holds = [&] {
            int sum = 0;
            for (int c = 0; c < model.columnCount(); ++c) {
                const int need = cells.sizeHintForIndex(model.index(0, c)).width();
                if (!table->isColumnHidden(c) && table->columnWidth(c) < need)
                    return false;
                sum += table->isColumnHidden(c) ? 0 : table->columnWidth(c);
            }
            return sum == table->viewport()->width();
        };
        // Only an EXPECT, so that after a timeout the loop below still names the column that is
        // too narrow and its text.
        EXPECT_TRUE(ZuvTest::waitUntil(holds, 5000));
        for (int c = 0; c < model.columnCount(); ++c)
            EXPECT_GE(table->columnWidth(c), cells.sizeHintForIndex(model.index(0, c)).width())
                << c << ": " << model.index(0, c).data().toString().toStdString();
    }
}

/*!
 * The EQ table of an input with the column shares the EQ / Gain tab gives
 * it, two bands with short and long values, the columns as wide as those:
 * the editor of each type, frequency, gain and Q cell opens over its own
 * cell, where a gain's stood over the next cell's frequency, and the choice
 * of a high pass's type with its arrow over the next cell's; a high pass
 * has no gain to edit.
 */
TEST_F(EqEditors, EachCellEditorOpensWithinItsCell)
{
    item("/device/input[0]")->setChildCount(QStringLiteral("eq"), 2);
    const struct
    {
        double firstType;
        double secondType;
        // Number of cells with an editor to open. Two bells have four each, which makes 8; a high
        // pass in either row lacks the gain, which leaves 7.
        int editable;
    } types[] = {{4, 4, 8}, {3, 4, 7}, {4, 3, 7}};
    for (const auto &type : types) {
        SCOPED_TRACE(testing::Message() << "types " << type.firstType << ", " << type.secondType);
        const struct
        {
            const char *tag;
            double first;
            double second;
        } values[] = {{"eqtype", type.firstType, type.secondType},
                      {"frequency", 20, 12500},
                      {"gain", 6, -12.5},
                      {"quality", 0.7, 1.4125}};
        for (const auto &value : values) {
            mPreset->setValue(addr("/device/input[0]/eq[0]").child(QString::fromLatin1(value.tag)), value.first);
            mPreset->setValue(addr("/device/input[0]/eq[1]").child(QString::fromLatin1(value.tag)), value.second);
        }
        // A new model and editor for each pass, made after the values are set, so that no column
        // width is left over from the pass before.
        DeveloperEqTableModel model;
        EqEditor *e = editor(&model, QStringLiteral("EQ"), addr("/device/input[0]"), 0);
        e->setColumnWidths({0.09, 0.30, 0.22, 0.15, 0.15, 0.09});
        e->resize(420, 500);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(e));
        QTableView *table = e->tableView();
        // The table shows the filtered view, so its indexes must come from that model and not from
        // the source model.
        const QAbstractItemModel *shown = table->model();
        const QAbstractItemView &cells = *table;
        // The columns take their cells' needs as the table is laid out.
        ASSERT_TRUE(ZuvTest::waitUntil(
            [&] {
                for (int row = 0; row < shown->rowCount(); ++row)
                    for (int column = 0; column < shown->columnCount(); ++column)
                        if (!table->isColumnHidden(column)
                            && table->columnWidth(column) < cells.sizeHintForIndex(shown->index(row, column)).width())
                            return false;
                return true;
            },
            5000));
        // Counted so that the test cannot pass by skipping cells, should the kinds or flags of the
        // cells change.
        int opened = 0;
        for (int row = 0; row < shown->rowCount(); ++row)
            for (int column = 0; column < shown->columnCount(); ++column) {
                const QModelIndex cell = shown->index(row, column);
                const QString kind = cell.data(Tebik::EditorKindRole).toString();
                // Hidden columns, disabled cells such as a high pass's gain, and cells of another
                // kind such as the remove button have no editor to place.
                if (table->isColumnHidden(column) || !(shown->flags(cell) & Qt::ItemIsEnabled)
                    || (kind != QLatin1String("scalar") && kind != QLatin1String("valuelist")))
                    continue;
                // An empty text means the editor stayed within its cell; comparing the text itself
                // puts the description into the failure message.
                EXPECT_EQ(ZuvTest::editorBeyondItsCell(table, cell).toStdString(), "")
                    << row << "," << column << ": " << cell.data().toString().toStdString();
                ++opened;
            }
        EXPECT_EQ(opened, type.editable) << "type, frequency, Q and a bell's gain of each band";
        // The editor goes before the model it shows, which ends with this pass.
        mEditors.clear();
    }
}

/*!
 * A frequency typed into its cell is taken however the cell is left: by Tab
 * and Shift+Tab as by Return, where Tab threw it away and the band kept its
 * 1 kHz.
 */
TEST_F(EqEditors, ATypedFrequencyIsTakenWhicheverKeyLeavesTheCell)
{
    item("/device/input[0]")->setChildCount(QStringLiteral("eq"), 1);
    const Tebik::TIAddr frequency = addr("/device/input[0]/eq[0]/frequency");
    // Four distinct values, so that the frequency's cell can be recognised by its 1000 below.
    for (const auto &value : {std::pair<const char *, double>{"eqtype", 4}, {"frequency", 1000}, {"gain", 6},
                              {"quality", 0.7}})
        mPreset->setValue(addr("/device/input[0]/eq[0]").child(QString::fromLatin1(value.first)), value.second);
    DeveloperEqTableModel model;
    EqEditor *e = editor(&model, QStringLiteral("EQ"), addr("/device/input[0]"), 0);
    e->activateWindow();
    // Key presses and the focus widget need an active window, so the test stops here if it does
    // not get one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(e));
    QTableView *table = e->tableView();
    const QAbstractItemModel *shown = table->model();
    QModelIndex cell;
    // Finds the column by kind and value instead of a fixed number, and ends at the first match.
    for (int column = 0; column < shown->columnCount() && !cell.isValid(); ++column) {
        const QModelIndex at = shown->index(0, column);
        if (at.data(Tebik::EditorKindRole).toString() == QLatin1String("scalar")
            && at.data(Qt::EditRole).toDouble() == 1000)
            cell = at;
    }
    ASSERT_TRUE(cell.isValid());
    // Each case types a different frequency, so a value left from the case before cannot pass for
    // the new one. The texts also vary the unit: "3.5 kHz" must give 3500 and "2.5k" 2500.
    const struct
    {
        const char *leftBy;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *typed;
        double taken;
    } cases[] = {{"Tab", Qt::Key_Tab, Qt::NoModifier, "3.5 kHz", 3500},
                 {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "2.5k", 2500},
                 {"Return", Qt::Key_Return, Qt::NoModifier, "1.8 kHz", 1800}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.leftBy);
        table->edit(cell);
        QAbstractSpinBox *box = nullptr;
        // The editor is taken from the keyboard focus, where a user's typing would go, and the
        // focus may arrive a little later than edit() returns.
        ASSERT_TRUE(ZuvTest::waitUntil(
            [&] { return (box = qobject_cast<QAbstractSpinBox *>(QApplication::focusWidget())) != nullptr; }, 10000));
        // Typing replaces the selected old value; otherwise the keys would be added to it.
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        // Shift+Tab reaches a widget as Backtab with the shift modifier, so that is what is sent.
        QTest::keyClick(box, c.key, c.modifiers);
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return mPreset->value(frequency).toDouble() == c.taken; }, 10000))
            << mPreset->value(frequency).toDouble();
        // The closed editor may be deleted later. Waiting for it to be gone keeps the next case
        // from picking up the old box.
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return !table->findChild<QAbstractSpinBox *>(); }, 10000));
    }
}

/*!
 * A table without rows to show says in its room what comes there and which
 * button adds it, also where its list holds rows that the room EQ mode does
 * not show, and says nothing more once a row is shown.
 */
TEST_F(EqEditors, AnEmptyTableSaysWhatAddsARow)
{
    // The third case is the hard one: the list holds two plain bands, but mode 1 shows none of
    // them, so the hint has to go by the shown rows and not by the list.
    const struct
    {
        const char *name;
        int mode;
        int plainBands;
    } cases[] = {{"EQ", 0, 0}, {"Room EQ", 1, 0}, {"Room EQ", 1, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", mode " << c.mode << ", " << c.plainBands << " plain bands");
        item("/device/input[0]")->setChildCount(QStringLiteral("eq"), c.plainBands);
        for (int band = 0; band < c.plainBands; ++band)
            mPreset->setValue(
                addr("/device/input[0]").child(QStringLiteral("eq"), band).child(QStringLiteral("is-special")), false);
        DeveloperEqTableModel model;
        EqEditor *e = editor(&model, QString::fromLatin1(c.name), addr("/device/input[0]"), c.mode);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(e));
        // These two counts together prove the situation of the case: rows in the list or not, none
        // in the view.
        ASSERT_EQ(model.rowCount(), c.plainBands);
        ASSERT_EQ(e->shownModel()->rowCount(), 0);
        const auto *hint = e->findChild<Tebik::EmptyRoomHint *>();
        ASSERT_NE(hint, nullptr) << "the empty table says nothing";
        // Compared with the button's present text, so the hint always names the button as the user
        // sees it.
        EXPECT_TRUE(hint->text().contains(e->addButton()->text())) << hint->text().toStdString();
        // The text has no rectangle until it is laid out in the table, hence the wait.
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return !hint->textRect().isNull(); }, 5000))
            << "\"" << hint->text().toStdString() << "\" is not drawn in its table";

        QTest::mouseClick(e->addButton(), Qt::LeftButton);
        ASSERT_EQ(e->shownModel()->rowCount(), 1);
        // One shown row is enough to clear the hint.
        EXPECT_EQ(hint->text(), QString());
        // The editor must not outlive the model of this pass.
        mEditors.clear();
    }
}

TEST_F(EqEditors, CopyDialogCopiesRoomEqsToTheChosenSiblings)
{
    // The source is the middle one of three inputs, so the siblings on offer are 0 and 2, on both
    // sides of it.
    mPreset->deviceItem()->setChildCount(QStringLiteral("input"), 3);
    for (int i = 0; i < 3; ++i)
        mPreset->deviceItem()->child(QStringLiteral("input"), i)->setChildCount(QStringLiteral("eq"), 0);
    DeveloperEqTableModel model;
    EqEditor *room = editor(&model, QStringLiteral("Room EQ"), addr("/device/input[1]"), 1);
    QTest::mouseClick(room->addButton(), Qt::LeftButton);
    QTest::mouseClick(room->addButton(), Qt::LeftButton);

    QString title, warning;
    QList<int> offered;
    // Has to be in place before the click, which opens the dialog and runs this handler in its
    // stead. It reads the dialog's state into the locals, plays the user and returns the result.
    // The cast to a reference throws if some other dialog comes up.
    mPrompt.onDialog = [&](QDialog &dialog) {
        auto &copy = dynamic_cast<CopyEqsToSiblingsDialog &>(dialog);
        title = copy.windowTitle();
        warning = copy.warningText()->text();
        // All siblings with room are selected from the start; the user role holds the input's
        // index, not the row in the list.
        for (const QModelIndex &index : copy.listView()->selectionModel()->selectedIndexes())
            offered.append(index.data(Qt::UserRole).toInt());
        // Only input 2.
        copy.listView()->selectionModel()->select(copy.siblingModel()->index(0), QItemSelectionModel::Deselect);
        // Accepting is what copies, so the selection has to be final by now.
        copy.accept();
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(room->copyButton(), Qt::LeftButton);
    EXPECT_TRUE(title.startsWith(QStringLiteral("Copy Room EQ from ")));
    EXPECT_TRUE(title.endsWith(QStringLiteral(" to sibling channels")));
    EXPECT_EQ(warning, QStringLiteral("All Room EQs in the selected channels will be overwritten. Please be careful!"));
    EXPECT_EQ(offered, (QList<int>{0, 2}));
    // Input 2 has both room EQs of the source, while the deselected input 0 stays empty.
    EXPECT_EQ(specials("/device/input[2]", "eq"), (QList<bool>{true, true}));
    EXPECT_TRUE(specials("/device/input[0]", "eq").isEmpty());
}

TEST_F(EqEditors, CopyDialogLeavesChannelsWithoutRoomUnselected)
{
    mPreset->deviceItem()->setChildCount(QStringLiteral("input"), 3);
    Tebik::TreeItem *full = mPreset->deviceItem()->child(QStringLiteral("input"), 2);
    // Input 2 is filled to its maximum with plain EQs. A copy of room EQs does not replace those,
    // so nothing can be freed for the one that is to come.
    full->setChildCount(QStringLiteral("eq"), full->description()->childSpec(QStringLiteral("eq")).maxElements);
    for (Tebik::TreeItem *eq : full->children(QStringLiteral("eq")))
        eq->child(QStringLiteral("is-special"))->setValue(false);
    Tebik::TreeItem *source = mPreset->deviceItem()->child(QStringLiteral("input"), 0);
    source->setChildCount(QStringLiteral("eq"), 1);
    source->child(QStringLiteral("eq"))->child(QStringLiteral("is-special"))->setValue(true);

    // Built directly, without an editor or the prompt handler, to look at the selection the dialog
    // starts with.
    CopyEqsToSiblingsDialog dialog(mPreset.get(), addr("/device/input[0]"), EqCopyMode::special, QStringLiteral("Room EQ"));
    const QModelIndexList selected = dialog.listView()->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data(Qt::UserRole).toInt(), 1);
    // The source is not listed, so row 0 stands for input 1 and row 1 for the full input 2, which
    // also says why it is not selected.
    EXPECT_EQ(dialog.siblingModel()->index(1).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Channel doesn't have enough free EQs"));
    // Accepted with the selection untouched: input 1 gets the one room EQ, the full input 2 gets
    // none.
    dialog.accept();
    EXPECT_EQ(specials("/device/input[1]", "eq").count(true), 1);
    EXPECT_EQ(specials("/device/input[2]", "eq").count(true), 0);
}
