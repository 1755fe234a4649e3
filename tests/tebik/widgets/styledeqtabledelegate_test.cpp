#include "celleditors.h"
#include "eqtablefixture.h"
#include "waituntil.h"

#include "tebik/widgets/eq/eqtabledelegate.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/inputs/frequencydoublespinbox.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/eq/styledeqtabledelegate.h"

#include <QApplication>
#include <QLineEdit>
#include <QHeaderView>
#include <QComboBox>
#include <QFontMetrics>
#include <QHoverEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Tebik;
using namespace WidgetsTest;
using Zuv::Sui::RadioButtonDelegate;
using Zuv::Sui::SelectableEqTableDelegate;
using Zuv::Sui::StyledEqTableDelegate;

namespace {

class StyledEqTableDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        preset = makeChannelPreset(description.get(), {Band{4, 100, 3, 4.8, true}, Band{5, 1000, -2, 2, false},
                                                       Band{4, 2000, 1, 1, true}, Band{4, 3000, 1, 1, true}});
        model.setPreset(preset.get(), channelAddr());
        view.setModel(&model);
        view.setItemDelegate(delegate);
        view.resize(500, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    QPoint centreOf(int row, int column) const
    {
        return view.visualRect(model.index(row, column)).center();
    }

    void hover(QEvent::Type type, const QPoint &pos)
    {
        QHoverEvent event(type, pos, pos);
        QApplication::sendEvent(view.viewport(), &event);
    }

    std::unique_ptr<PresetDescription> description = makeChannelDescription(3, 10);
    std::unique_ptr<DPreset> preset;
    DynamicEqTableModel model;
    QTableView view;
    StyledEqTableDelegate *delegate = new StyledEqTableDelegate(&view);
};

} // namespace

TEST_F(StyledEqTableDelegateTest, HoverReportsTheRowUnderThePointer)
{
    QSignalSpy hovered(delegate, &StyledEqTableDelegate::elementHovered);
    EXPECT_TRUE(view.testAttribute(Qt::WA_MouseTracking));
    hover(QEvent::HoverEnter, centreOf(2, 1));
    hover(QEvent::HoverMove, centreOf(3, 1));
    hover(QEvent::HoverMove, centreOf(3, 2));
    ASSERT_EQ(hovered.size(), 2);
    EXPECT_EQ(hovered.at(1).at(0).toInt(), 3);
    const QRect last = view.visualRect(model.index(3, 0));
    hover(QEvent::HoverMove, QPoint(last.center().x(), last.bottom() + 40));
    ASSERT_EQ(hovered.size(), 3);
    EXPECT_EQ(hovered.at(2).at(0).toInt(), -1);
    hover(QEvent::HoverMove, centreOf(0, 0));
    hover(QEvent::HoverLeave, QPoint());
    hover(QEvent::HoverLeave, QPoint());
    ASSERT_EQ(hovered.size(), 5);
    EXPECT_EQ(hovered.at(4).at(0).toInt(), -1);
}

TEST_F(StyledEqTableDelegateTest, QualityEditorStepsByItsValue)
{
    EXPECT_EQ(StyledEqTableDelegate::adaptiveStep(0.5), 0.05);
    EXPECT_EQ(StyledEqTableDelegate::adaptiveStep(499), 20.0);
    EXPECT_EQ(StyledEqTableDelegate::adaptiveStep(500), 50.0);
    QStyleOptionViewItem option;
    std::unique_ptr<QWidget> editor(delegate->createEditor(view.viewport(), option, model.index(0, 4)));
    auto *box = qobject_cast<QDoubleSpinBox *>(editor.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->decimals(), 2);
    EXPECT_FALSE(box->keyboardTracking());
    EXPECT_TRUE(box->property("uninitialized").toBool());
    delegate->setEditorData(box, model.index(0, 4));
    EXPECT_DOUBLE_EQ(box->value(), 4.8);
    EXPECT_DOUBLE_EQ(box->singleStep(), 0.2);
    QSignalSpy commits(delegate, &QAbstractItemDelegate::commitData);
    box->stepUp();
    EXPECT_DOUBLE_EQ(box->value(), 5.0);
    EXPECT_DOUBLE_EQ(box->singleStep(), 0.5);
    EXPECT_EQ(commits.size(), 1);
    delegate->setModelData(box, &model, model.index(0, 4));
    EXPECT_DOUBLE_EQ(preset->value(bandAddr(0, QStringLiteral("quality"))).toDouble(), 5.0);
}

TEST_F(StyledEqTableDelegateTest, FrequencyAndGainEditors)
{
    QStyleOptionViewItem option;
    std::unique_ptr<QWidget> frequency(delegate->createEditor(view.viewport(), option, model.index(0, 2)));
    auto *fbox = qobject_cast<FrequencyDoubleSpinBox *>(frequency.get());
    ASSERT_NE(fbox, nullptr);
    EXPECT_EQ(fbox->minimum(), 10.0);
    EXPECT_EQ(fbox->maximum(), 24000.0);
    std::unique_ptr<QWidget> gain(delegate->createEditor(view.viewport(), option, model.index(0, 3)));
    auto *gbox = qobject_cast<QDoubleSpinBox *>(gain.get());
    ASSERT_NE(gbox, nullptr);
    EXPECT_EQ(qobject_cast<FrequencyDoubleSpinBox *>(gain.get()), nullptr);
    EXPECT_FALSE(gbox->keyboardTracking());
    EXPECT_EQ(gbox->correctionMode(), QAbstractSpinBox::CorrectToNearestValue);
    EXPECT_TRUE(gbox->property("uninitialized").toBool());
}

/*!
 * A gain longer than the designed width of its column in a large font with
 * the cells padded by a style sheet: the cell asks for its text's room, and
 * a column sized to its cells' needs
 * shows the long value whole; no cell asks for less than it was designed with.
 */
TEST_F(StyledEqTableDelegateTest, ACellAsksForTheRoomOfItsTextWhereTheDesignedWidthIsTooSmall)
{
    view.setStyleSheet(QStringLiteral("QTableView { font-size: 19px; } QTableView::item { padding: 0 6px; }"));
    preset->setValue(channelAddr().child(QStringLiteral("eq"), 0).child(QStringLiteral("gain")), -18.6);
    const QModelIndex longGain = model.index(0, 3);
    const QModelIndex shortGain = model.index(3, 3);
    ASSERT_EQ(longGain.data().toString(), QStringLiteral("-18.6 dB"));
    const int designed = longGain.data(Qt::SizeHintRole).toSize().width();
    const int text = QFontMetrics(view.font()).horizontalAdvance(longGain.data().toString());
    ASSERT_GT(text, designed) << "the font is not large enough to show the case";

    const QAbstractItemView &cells = view;
    EXPECT_GE(cells.sizeHintForIndex(longGain).width(), text + 12);
    view.setStyleSheet(QString());
    EXPECT_EQ(cells.sizeHintForIndex(shortGain).width(), designed);
    view.setStyleSheet(QStringLiteral("QTableView { font-size: 19px; } QTableView::item { padding: 0 6px; }"));
    view.resizeColumnToContents(3);
    EXPECT_GE(view.columnWidth(3), text + 12);
}

/*!
 * Each number and choice cell of a table whose columns are narrow, the
 * last one at the view's right edge, opened and given its widest value as
 * a user types or chooses it: the editor shows that value whole ("-18.6 dB",
 * not "0.0 d") and lies within the view.
 */
TEST_F(StyledEqTableDelegateTest, AnOpenEditorShowsItsWidestValueWholeWithinTheView)
{
    const struct
    {
        int column;
        const char *typed; //!< empty: the longest item chosen
    } cases[] = {{1, ""}, {2, "23999"}, {3, "-18.6"}, {4, "999.99"}};
    view.horizontalHeader()->setStretchLastSection(false);
    view.horizontalHeader()->setMinimumSectionSize(10);
    view.verticalHeader()->hide();
    for (int column = 0; column < model.columnCount(); ++column)
        view.setColumnWidth(column, 36);
    view.resize(view.frameWidth() * 2 + 36 * 5, 200);
    for (const auto &row : cases) {
        SCOPED_TRACE(row.column);
        const QModelIndex cell = model.index(0, row.column);
        view.setCurrentIndex(cell);
        view.edit(cell);
        QWidget *editor = view.indexWidget(cell);
        ASSERT_TRUE(editor);
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            int longest = 0;
            for (int i = 1; i < combo->count(); ++i)
                if (combo->fontMetrics().horizontalAdvance(combo->itemText(i))
                    > combo->fontMetrics().horizontalAdvance(combo->itemText(longest)))
                    longest = i;
            combo->setCurrentIndex(longest);
            EXPECT_GE(combo->width(), combo->sizeHint().width()) << combo->currentText().toStdString();
        } else {
            auto *box = qobject_cast<QAbstractSpinBox *>(editor);
            ASSERT_TRUE(box);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::fromLatin1(row.typed));
            auto *field = box->findChild<QLineEdit *>();
            ASSERT_TRUE(field);
            // QLineEdit keeps two pixels on either side of its text.
            const QRect room = field->contentsRect().marginsRemoved(field->textMargins()).adjusted(2, 0, -2, 0);
            EXPECT_LE(field->fontMetrics().horizontalAdvance(box->text()), room.width()) << box->text().toStdString();
        }
        EXPECT_TRUE(view.viewport()->rect().contains(editor->geometry()))
            << editor->geometry().x() << "," << editor->geometry().width() << " in " << view.viewport()->width();
        Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
}

/*!
 * Each number and choice cell of a table whose columns are as wide as their
 * values, with the plain delegate (the Designer's) and the styled one: the
 * editor opened in a cell lies within it, where it stood over the next
 * cell's value for the arrows and frame beside the range's widest value.
 */
TEST_F(StyledEqTableDelegateTest, AnEditorLiesWithinItsCellWhereItsValueFits)
{
    // The second band is off, its Q not editable: the third takes the long values.
    preset->setValue(bandAddr(2, QStringLiteral("gain")), -18.6);
    preset->setValue(bandAddr(2, QStringLiteral("frequency")), 23999);
    const struct
    {
        const char *name;
        EqTableDelegate *delegate;
    } delegates[] = {{"plain", new EqTableDelegate(&view)}, {"styled", delegate}};
    for (const auto &kind : delegates) {
        SCOPED_TRACE(kind.name);
        view.setItemDelegate(kind.delegate);
        view.resizeColumnsToContents();
        for (const int row : {0, 2})
            for (int column = 1; column <= 4; ++column) {
                const QModelIndex cell = model.index(row, column);
                EXPECT_EQ(ZuvTest::editorBeyondItsCell(&view, cell).toStdString(), "")
                    << cell.data().toString().toStdString();
            }
    }
}

/*!
 * A cell narrower than the value typed or chosen in it: the editor widens
 * only as far as that value needs, where it took the room of the range's
 * widest value with its arrows, or of the longest choice while it showed
 * "Bell", and so covered more of its neighbours than it had to.
 */
TEST_F(StyledEqTableDelegateTest, AnEditorWiderThanItsCellCoversNoMoreThanItsValueNeeds)
{
    view.horizontalHeader()->setStretchLastSection(false);
    view.horizontalHeader()->setMinimumSectionSize(10);
    for (int column = 0; column < model.columnCount(); ++column)
        view.setColumnWidth(column, 36);
    const struct
    {
        int column;
        const char *typed;
    } cases[] = {{2, "2300"}, {3, "-18.6"}, {4, "4.8"}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.typed);
        const QModelIndex cell = model.index(0, row.column);
        view.edit(cell);
        auto *box = qobject_cast<QAbstractSpinBox *>(view.indexWidget(cell));
        ASSERT_TRUE(box);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::fromLatin1(row.typed));
        // A few pixels beside the text: the field's margins and its cursor.
        EXPECT_LE(box->width(), box->fontMetrics().horizontalAdvance(box->text()) + 12) << box->text().toStdString();
        Q_EMIT delegate->closeEditor(box, QAbstractItemDelegate::RevertModelCache);
    }
    const QModelIndex type = model.index(0, 1);
    view.edit(type);
    auto *combo = qobject_cast<QComboBox *>(view.indexWidget(type));
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->currentText(), QStringLiteral("Bell"));
    const int bell = combo->width();
    combo->setCurrentIndex(combo->findText(QStringLiteral("High Shelf 12")));
    EXPECT_LT(bell, combo->width()) << "the editor showing \"Bell\" was as wide as for \"High Shelf 12\"";
    EXPECT_GE(combo->width(), combo->sizeHint().width());
    Q_EMIT delegate->closeEditor(combo, QAbstractItemDelegate::RevertModelCache);
}

/*!
 * The check box and remove button of a row of the plain EQ delegate, made
 * larger by a style sheet
 * than the width their columns are designed with: each cell asks for its
 * widget's size hint, before the view has painted it, and a column sized to
 * its cells' needs shows the widget whole.
 */
TEST_F(StyledEqTableDelegateTest, AButtonCellAsksForTheRoomOfItsWidget)
{
    // The plain delegate shows real widgets in those cells; the styled one paints icons of the designed size.
    view.setItemDelegate(new EqTableDelegate(&view));
    view.setStyleSheet(QStringLiteral("QPushButton, QCheckBox { padding: 0 16px; }"));
    const QAbstractItemView &cells = view;
    int judged = 0;
    for (int column = 0; column < model.columnCount(); ++column) {
        const QModelIndex cell = model.index(1, column);
        if (cell.data(EditorKindRole).toString() != QLatin1String("button"))
            continue;
        SCOPED_TRACE(column);
        const int asked = cells.sizeHintForIndex(cell).width();
        // Shown as the view shows the row.
        view.grab();
        QWidget *widget = view.indexWidget(cell);
        ASSERT_TRUE(widget);
        ASSERT_GT(widget->sizeHint().width(), cell.data(Qt::SizeHintRole).toSize().width())
            << "the widget fits the designed width: no case";
        EXPECT_GE(asked, widget->sizeHint().width());
        view.resizeColumnToContents(column);
        EXPECT_GE(view.columnWidth(column), widget->sizeHint().width());
        ++judged;
    }
    EXPECT_EQ(judged, 2);
}

TEST_F(StyledEqTableDelegateTest, ClickOrSpaceTogglesActive)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(1, 0));
    EXPECT_TRUE(preset->value(bandAddr(1, QStringLiteral("active"))).toBool());
    view.setCurrentIndex(model.index(1, 0));
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_FALSE(preset->value(bandAddr(1, QStringLiteral("active"))).toBool());
    // A disabled cell stays as it is.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(1, 4));
    EXPECT_DOUBLE_EQ(preset->value(bandAddr(1, QStringLiteral("quality"))).toDouble(), 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(centreOf(1, 0)), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QStyleOptionViewItem option;
    EXPECT_TRUE(delegate->editorEvent(&press, &model, option, model.index(1, 0)));
    EXPECT_FALSE(preset->value(bandAddr(1, QStringLiteral("active"))).toBool());
}

TEST_F(StyledEqTableDelegateTest, ReleaseOnRemoveRemovesAboveTheMinimum)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(1, 5));
    EXPECT_EQ(frequencies(*preset), QList<double>({100, 2000, 3000}));
    // Three bands is the minimum: the cell is dead.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(1, 5));
    EXPECT_EQ(frequencies(*preset), QList<double>({100, 2000, 3000}));
}

namespace {

QImage paintCell(QAbstractItemDelegate *delegate, const QModelIndex &index, QStyle::State state = {},
                 const QWidget *widget = nullptr)
{
    QImage image(60, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = state;
    option.widget = widget;
    delegate->paint(&painter, option, index);
    return image;
}

} // namespace

TEST_F(StyledEqTableDelegateTest, HighlightedRowDrawsTopAndBottomLines)
{
    GlobalStyleParams *params = GlobalStyleParams::instance();
    const QVariant before = params->property("eqTableHoverBorder");
    params->setProperty("eqTableHoverBorder", QColor(Qt::red));
    model.setHoveredEq(2);
    for (int column : {2, 3}) {
        const QImage highlighted = paintCell(delegate, model.index(2, column), {}, &view);
        EXPECT_EQ(highlighted.pixelColor(30, 0), QColor(Qt::red)) << column;
        EXPECT_EQ(highlighted.pixelColor(30, 19), QColor(Qt::red)) << column;
        const QImage plain = paintCell(delegate, model.index(1, column), {}, &view);
        EXPECT_NE(plain.pixelColor(30, 0), QColor(Qt::red)) << column;
    }
    params->setProperty("eqTableHoverBorder", before);

    // Widgets placed in the row carry the highlight as style flags.
    auto *left = new QWidget;
    auto *right = new QWidget;
    view.setIndexWidget(model.index(2, 0), left);
    view.setIndexWidget(model.index(2, 3), right);
    paintCell(delegate, model.index(2, 0), {}, &view);
    paintCell(delegate, model.index(2, 3), {}, &view);
    EXPECT_TRUE(left->property("highlightLeft").toBool());
    EXPECT_TRUE(right->property("highlightRight").toBool());
    model.setHoveredEq(-1);
    paintCell(delegate, model.index(2, 0), {}, &view);
    EXPECT_FALSE(left->property("highlightLeft").toBool());
}

TEST(RadioButtonDelegateTest, PaintsOnlyCheckedOrHoveredCells)
{
    GlobalStyleParams *params = GlobalStyleParams::instance();
    const QVariant checkedBefore = params->property("tableRadioCheckedBrush");
    const QVariant hoveredBefore = params->property("tableRadioHoveredBrush");
    params->setProperty("tableRadioCheckedBrush", QBrush(Qt::blue));
    params->setProperty("tableRadioHoveredBrush", QBrush(Qt::green));
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 0), true);
    model.setData(model.index(0, 1), false);
    RadioButtonDelegate delegate;
    QImage empty(60, 20, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    EXPECT_EQ(paintCell(&delegate, model.index(0, 1)), empty);
    EXPECT_EQ(paintCell(&delegate, model.index(0, 1), QStyle::State_MouseOver).pixelColor(30, 10), QColor(Qt::green));
    const QImage checked = paintCell(&delegate, model.index(0, 0));
    EXPECT_EQ(checked.pixelColor(30, 10), QColor(Qt::blue));
    EXPECT_EQ(checked.pixelColor(2, 10).alpha(), 0); // inside the 5-pixel margin
    params->setProperty("tableRadioCheckedBrush", checkedBefore);
    params->setProperty("tableRadioHoveredBrush", hoveredBefore);

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(delegate.editorEvent(&press, &model, QStyleOptionViewItem(), model.index(0, 1)));
    EXPECT_FALSE(model.data(model.index(0, 1)).toBool());
    EXPECT_TRUE(delegate.editorEvent(&release, &model, QStyleOptionViewItem(), model.index(0, 1)));
    EXPECT_TRUE(model.data(model.index(0, 1)).toBool());
}

TEST(SelectableEqTableDelegateTest, HoveredRowPaintsAsUnderTheMouse)
{
    auto description = makeChannelDescription();
    auto preset = makeChannelPreset(description.get(), numberedBands(3));
    EqSelectionTableModel model;
    model.setPreset(preset.get(), channelAddr());
    QTableView view;
    view.setModel(&model);
    auto *delegate = new SelectableEqTableDelegate(&view);
    view.setItemDelegate(delegate);
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QPoint pos = view.visualRect(model.index(1, 3)).center();
    QHoverEvent event(QEvent::HoverMove, pos, pos);
    QApplication::sendEvent(view.viewport(), &event);
    // The hovered row differs from the others only by the mouse-over state.
    const QImage hoveredCell = paintCell(delegate, model.index(1, 2), {}, &view);
    const QImage otherCell = paintCell(delegate, model.index(1, 2), QStyle::State_MouseOver, &view);
    EXPECT_EQ(hoveredCell, otherCell);
}

namespace {

//! One Bell band at 2 kHz, Q 1, stored as the devices keep them: the frequency in half hertz, Q in 1/400.
class TypedEqCells : public ::testing::Test
{
protected:
    void SetUp() override
    {
        description->itemDescription(QStringLiteral("frequency"))->setTransformFactor(2);
        description->itemDescription(QStringLiteral("quality"))->setTransformFactor(400);
        preset = makeChannelPreset(description.get(), {Band{4, 2000, 0, 1, true}});
        model.setPreset(preset.get(), channelAddr());
        view.setModel(&model);
        view.resize(500, 200);
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    //! The editor of the band's cell in \a column, opened as a user starts editing it; null where none opened.
    QAbstractSpinBox *openEditor(int column)
    {
        const QModelIndex cell = model.index(0, column);
        view.setCurrentIndex(cell);
        view.edit(cell);
        return view.viewport()->findChild<QAbstractSpinBox *>();
    }

    //! Waits until the editor is closed.
    bool editorClosed()
    {
        return ZuvTest::waitUntil([this] { return !view.viewport()->findChild<QAbstractSpinBox *>(); }, 5000);
    }

    //! \a text typed into the cell's editor over what it shows, and Return.
    void typeInto(int column, const QString &text)
    {
        QAbstractSpinBox *box = openEditor(column);
        ASSERT_NE(box, nullptr);
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_TRUE(editorClosed());
    }

    double stored(const char *tag) const
    {
        return preset->value(bandAddr(0, QString::fromLatin1(tag))).toDouble();
    }

    std::unique_ptr<PresetDescription> description = makeChannelDescription(1, 10);
    std::unique_ptr<DPreset> preset;
    EqTableModel model;
    QTableView view;
};

} // namespace

TEST_F(TypedEqCells, FrequencyIsTakenInTheUnitTheCellShows)
{
    struct Case
    {
        const char *typed;
        double value;
        const char *shown;
    };
    // The cell shows "2 kHz": a bare number is in kilohertz, a unit typed says its own; taken to the half hertz
    // the frequency is kept in.
    const Case cases[] = {
        {"2.269", 2269, "2.269 kHz"},         {"2.2694 kHz", 2269.5, "2.2695 kHz"}, {"2.269k", 2269, "2.269 kHz"},
        {"12.5 KHz", 12500, "12.5 kHz"},      {"2269 Hz", 2269, "2.269 kHz"},       {"800hz", 800, "800 Hz"},
        {"0.8 k", 800, "800 Hz"},             {"2.2695 kHz", 2269.5, "2.2695 kHz"}, {"2269.5 Hz", 2269.5, "2.2695 kHz"},
        {"2.2692", 2269, "2.269 kHz"},        {"800.5 Hz", 800.5, "800.5 Hz"},      {"12.3455k", 12345.5, "12.3455 kHz"},
    };
    QAbstractItemDelegate *delegates[] = {new EqTableDelegate(&view), new StyledEqTableDelegate(&view)};
    for (QAbstractItemDelegate *delegate : delegates) {
        view.setItemDelegate(delegate);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(delegate->metaObject()->className()) + " " + c.typed);
            ASSERT_TRUE(model.setData(model.index(0, 2), 2000.0, Qt::EditRole));
            ASSERT_EQ(model.index(0, 2).data().toString(), QStringLiteral("2 kHz"));
            typeInto(2, QString::fromLatin1(c.typed));
            EXPECT_EQ(stored("frequency"), c.value);
            EXPECT_EQ(model.index(0, 2).data().toString(), QString::fromLatin1(c.shown));
        }
    }
}

TEST_F(TypedEqCells, AHalfHertzConfirmedUntouchedStaysAsItWas)
{
    QAbstractItemDelegate *delegates[] = {new EqTableDelegate(&view), new StyledEqTableDelegate(&view)};
    for (QAbstractItemDelegate *delegate : delegates) {
        view.setItemDelegate(delegate);
        for (double kept : {2269.5, 800.5}) {
            SCOPED_TRACE(std::string(delegate->metaObject()->className()) + " " + std::to_string(kept));
            ASSERT_TRUE(model.setData(model.index(0, 2), kept, Qt::EditRole));
            const QString shown = model.index(0, 2).data().toString();
            QAbstractSpinBox *box = openEditor(2);
            ASSERT_NE(box, nullptr);
            // The editor opens on the value whole, in the unit the cell shows it.
            EXPECT_EQ(box->text(), shown);
            QTest::keyClick(box, Qt::Key_Return);
            ASSERT_TRUE(editorClosed());
            EXPECT_EQ(stored("frequency"), kept);
        }
    }
}

TEST_F(TypedEqCells, QualityIsTakenToTheStepItIsKeptIn)
{
    // The Designer's delegate and the array designer's alike.
    QAbstractItemDelegate *delegates[] = {new EqTableDelegate(&view), new StyledEqTableDelegate(&view)};
    for (QAbstractItemDelegate *delegate : delegates) {
        SCOPED_TRACE(delegate->metaObject()->className());
        view.setItemDelegate(delegate);
        // Kept in 1/400: 0.707 is 0.7075, its nearest.
        typeInto(4, QStringLiteral("0.707"));
        EXPECT_DOUBLE_EQ(stored("quality"), 0.7075);
        EXPECT_EQ(model.index(0, 4).data().toString(), QStringLiteral("0.7075 "));
        typeInto(4, QStringLiteral("1.412"));
        EXPECT_DOUBLE_EQ(stored("quality"), 1.4125);
    }
}

TEST_F(TypedEqCells, QualityEditorOpensOnTheValueTheCellShows)
{
    QAbstractItemDelegate *delegates[] = {new EqTableDelegate(&view), new StyledEqTableDelegate(&view)};
    for (QAbstractItemDelegate *delegate : delegates) {
        view.setItemDelegate(delegate);
        // Multiples of 1/400 that three decimals round to another value.
        for (const double q : {0.7075, 1.4125, 0.5025, 2.0}) {
            SCOPED_TRACE(std::string(delegate->metaObject()->className()) + " " + std::to_string(q));
            ASSERT_TRUE(model.setData(model.index(0, 4), q, Qt::EditRole));
            const QModelIndex cell = model.index(0, 4);
            auto *box = qobject_cast<QDoubleSpinBox *>(openEditor(4));
            ASSERT_NE(box, nullptr);
            EXPECT_DOUBLE_EQ(box->value(), q);
            EXPECT_DOUBLE_EQ(box->text().toDouble(), cell.data().toString().toDouble())
                << box->text().toStdString() << " for " << cell.data().toString().toStdString();
            QTest::keyClick(box, Qt::Key_Escape);
            ASSERT_TRUE(editorClosed());
        }
    }
}
