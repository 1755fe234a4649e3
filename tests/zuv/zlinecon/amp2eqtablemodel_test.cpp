// The channel EQ table over a real preset and a device watcher of a simulated
// amplifier with custom controls: own and custom-control rows, the row
// limit, values and definitions as they change on the device, the proxies
// that turn bands into columns, and the delegate's buttons, icons and editors.
#include "zlineconfixture.h"

#include "zuv/zlinecon/eq/amp2eqtablemodel.h"
#include "zuv/zlinecon/eq/eqtableproxies.h"
#include "zuv/zlinecon/eq/eqtableview.h"
#include "zuv/zlinecon/eq/yureleqgui.h"
#include "zuv/zlinecon/eq/yureleqtabledelegate.h"

#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/inputs/frequencydoublespinbox.h"
#include "tebik/widgets/inputs/spinboxrangeclamp.h"
#include "tebik/widgets/tables/tableroles.h"
#include "tebik/widgets/style/uiscale.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolTip>

using namespace LineConTest;
using ZlineCon::Amp2EqTableModel;

namespace {

constexpr int External = Amp2EqTableModel::ExternalRole;

class EqTable : public LineConFixture
{
protected:
    void SetUp() override
    {
        LineConFixture::SetUp();
        model = std::make_unique<Amp2EqTableModel>(watcher.get(), &repository());
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        model->setColours(QColor(88, 176, 52), QColor(100, 100, 100), QColor(151, 149, 255));
        model->setPreset(preset.get(), inputAddr(0));
    }
    void TearDown() override
    {
        tester.reset();
        model.reset();
        LineConFixture::TearDown();
    }

    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model->index(row, column).data(role);
    }
    QString unit(const char *tag) const
    {
        return repository().presetDescription(4001)->itemDescription(QString::fromLatin1(tag))->unit();
    }
    QStringList externalTexts(int row) const
    {
        QStringList texts;
        for (int column = 1; column < 5; ++column)
            texts << cell(row, column).toString();
        return texts;
    }
    int maxBands() const
    {
        return preset->item(inputAddr(0))->description()->childSpec(QStringLiteral("eq")).maxElements;
    }

    std::unique_ptr<Amp2EqTableModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST_F(EqTable, OwnBandsAloneWithoutCustomControlEq)
{
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->ownRowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(cell(row, column, External), QVariant(false)) << row << column;
    }
    EXPECT_EQ(cell(0, 0, Qt::ForegroundRole).value<QColor>(), QColor(88, 176, 52));
    EXPECT_EQ(cell(2, 3, Qt::ForegroundRole).value<QColor>(), QColor(100, 100, 100)) << "the band is off";
    EXPECT_EQ(cell(0, 2, Tebik::EditorKindRole).toString(), "scalar");
    // A custom-control band of a type without name shows an empty type cell.
    EXPECT_EQ(Amp2EqTableModel::longTypeName(10), "Allpass 12");
    EXPECT_TRUE(Amp2EqTableModel::longTypeName(11).isEmpty());
    EXPECT_TRUE(Amp2EqTableModel::longTypeName(-1).isEmpty());
    EXPECT_TRUE(model->flags(model->index(0, 2)).testFlag(Qt::ItemIsEditable));
}

TEST_F(EqTable, CustomControlBandsFollowAsReadOnlyRows)
{
    installPanel();
    ASSERT_EQ(model->rowCount(), 5);
    const QString hz = unit("frequency");
    const QString db = unit("gain");
    const QString q = unit("quality");
    EXPECT_EQ(externalTexts(3), (QStringList{"Bell", "1 k" + hz, "6 " + db, "2 " + q}));
    EXPECT_EQ(externalTexts(4), (QStringList{"Bell", "8 k" + hz, "-3 " + db, "1 " + q}));
    // One table writes its frequencies one way, whichever band they belong to.
    ASSERT_TRUE(model->setData(model->index(0, 2), 8000.0, Qt::EditRole));
    EXPECT_EQ(cell(0, 2).toString().toStdString(), cell(4, 2).toString().toStdString());
    for (int row = 3; row < 5; ++row) {
        EXPECT_EQ(cell(row, 0), QVariant(true));
        EXPECT_EQ(cell(row, 0, Tebik::EditorKindRole).toString(), "icon");
        EXPECT_FALSE(cell(row, 1, Tebik::EditorKindRole).isValid());
        EXPECT_EQ(cell(row, 0, Tebik::RowRole), QVariant(row + 1)) << "the numbering goes on after the own bands";
        EXPECT_EQ(cell(row, 2, External), QVariant(true));
        EXPECT_FALSE(cell(row, 2, Tebik::RawValueRole).isValid());
        EXPECT_FALSE(cell(row, 2, Tebik::HighlightedRole).isValid());
        EXPECT_EQ(cell(row, 2, Qt::ForegroundRole).value<QColor>(), QColor(151, 149, 255));
        EXPECT_EQ(model->flags(model->index(row, 2)), Qt::ItemIsEnabled);
    }

    // A band switched off on the device shows in the inactive colour.
    setValue("panel", EqIn0, eqValue({{1000, 6, 2, false}, {8000, -3, 1}}));
    EXPECT_EQ(cell(3, 0), QVariant(false));
    EXPECT_EQ(cell(3, 1, Qt::ForegroundRole).value<QColor>(), QColor(100, 100, 100));
}

// A value the band's filter has no use for (the gain of a pass or an all-pass, the quality of a first-order band)
// shows greyed, as a switched-off band's values do, and takes no edit; the preset keeps it as it was.
TEST_F(EqTable, ValuesTheBandsFilterDoesNotUseShowGreyedAndTakeNoEdit)
{
    struct Case
    {
        int type;
        bool usesGain;
        bool usesQuality;
    };
    const Case cases[] = {{0, false, false}, {1, false, true},  {2, false, false}, {3, false, true},
                          {4, true, true},   {5, true, false},  {6, true, true},   {7, true, false},
                          {8, true, true},   {9, false, false}, {10, false, true}};
    const std::string own = QColor(88, 176, 52).name().toStdString();
    const std::string greyed = QColor(100, 100, 100).name().toStdString();
    const std::string external = QColor(151, 149, 255).name().toStdString();
    const auto colour = [this](int row, int column) {
        return cell(row, column, Qt::ForegroundRole).value<QColor>().name().toStdString();
    };
    installPanel();
    const TIAddr band = eqAddr(0, 0);
    for (const Case &c : cases) {
        const std::string type = Amp2EqTableModel::longTypeName(c.type).toStdString();
        preset->setValue(band.child(QStringLiteral("eqtype")), c.type);
        setValue("panel", EqIn0, eqValue({{1000, 6, 2, true, c.type}, {8000, -3, 1}}));
        for (const auto &column : {std::make_pair(3, c.usesGain), std::make_pair(4, c.usesQuality)}) {
            const bool used = column.second;
            EXPECT_EQ(colour(0, column.first), used ? own : greyed)
                << type << ", column " << column.first;
            EXPECT_EQ(model->flags(model->index(0, column.first)).testFlag(Qt::ItemIsEnabled), used)
                << type << ", column " << column.first;
            EXPECT_EQ(colour(3, column.first), used ? external : greyed)
                << "custom-control band " << type << ", column " << column.first;
        }
        EXPECT_EQ(cell(0, 3).toString(), "6 " + unit("gain")) << type;
        EXPECT_EQ(cell(3, 3).toString(), "6 " + unit("gain")) << type;
    }
    EXPECT_DOUBLE_EQ(preset->value(band.child(QStringLiteral("gain"))).toDouble(), 6);
    EXPECT_DOUBLE_EQ(preset->value(band.child(QStringLiteral("quality"))).toDouble(), 1);
}

TEST_F(EqTable, ExternalRowsStartAsDefaultBandsUntilValuesArrive)
{
    // The amplifier never answers value reads: the rows exist, their values are not known.
    dropAnswers(0, [](const Tebik::BasicHeader &h) { return h.type() == ValuesMessage; });
    const QByteArray id = "silent";
    auto def = std::make_shared<Tebik::CusConDefinition>(QStringLiteral("Silent"), QColor(1, 2, 3), id);
    def->addControl(control("Eq", CusConCtlType::EqParametric, 0, 1));
    Tebil::Cus::SubmissionModel submission(cus.get(), nullptr);
    submission.submitDefinition({device(0)}, def);
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 4; }, 8000));
    EXPECT_TRUE(watcher->eqBands(inputAddr(0)).isEmpty());
    EXPECT_EQ(externalTexts(3),
              (QStringList{"Bell", "1 k" + unit("frequency"), "0 " + unit("gain"), "0.577315 " + unit("quality")}));
    EXPECT_EQ(cell(3, 0), QVariant(false));

    // A values notification without values changes nothing.
    QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    Q_EMIT watcher->cusConValuesChanged(CusValueAddress{id, -1});
    EXPECT_EQ(changes.count() + resets.count(), 0);
    EXPECT_EQ(model->rowCount(), 4);
}

TEST_F(EqTable, ValueChangesRefreshTheExternalRowsOnly)
{
    installPanel();
    QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);
    setValue("panel", EqIn0, eqValue({{250, 2, 0.7}, {8000, -3, 1}}));
    ASSERT_GE(changes.count(), 1);
    const QModelIndex topLeft = changes.last().at(0).toModelIndex();
    const QModelIndex bottomRight = changes.last().at(1).toModelIndex();
    EXPECT_EQ(topLeft, model->index(3, 0));
    EXPECT_EQ(bottomRight, model->index(4, 4));
    EXPECT_EQ(cell(3, 2).toString(), "250 " + unit("frequency"));
    EXPECT_EQ(cell(3, 4).toString(), "0.7 " + unit("quality"));
}

TEST_F(EqTable, RemovedControllersLeaveTheOwnBands)
{
    installPanel();
    ASSERT_EQ(model->rowCount(), 5);
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    ASSERT_FALSE(cus->syncer("panel")->eraseEverywhere());
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == 3; }, 8000));
    EXPECT_GE(resets.count(), 1);
    EXPECT_EQ(cell(2, 0, External), QVariant(false));
}

TEST_F(EqTable, CustomControlBandsUseUpBandSlots)
{
    const int maximum = maxBands();
    ASSERT_GT(maximum, 5);
    EXPECT_TRUE(model->canAddRow());
    installPanel();
    QList<Band> bands = ownBands;
    while (bands.size() < maximum - 3)
        bands.append({1000, 0, 1});
    setOwnBands(bands);
    ASSERT_EQ(model->rowCount(), maximum - 1);
    EXPECT_TRUE(model->canAddRow()) << "one slot left";

    // The new band goes after the own ones, before the custom-control rows.
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    ASSERT_EQ(model->appendItem(), maximum - 3);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), maximum - 3);
    EXPECT_EQ(cell(maximum - 3, 0, External), QVariant(false));
    EXPECT_EQ(cell(maximum - 2, 0, External), QVariant(true));
    EXPECT_FALSE(model->canAddRow()) << (maximum - 2) << " own and 2 custom-control bands";

    model->setPreset(preset.get(), inputAddr(7));
    EXPECT_FALSE(model->canAddRow()) << "no such channel";
}

TEST(EqTableProxies, TransposeRowsAndColumnsAndCentreEveryCell)
{
    QStandardItemModel source(3, 2);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 2; ++c)
            source.setItem(r, c, new QStandardItem(QStringLiteral("%1/%2").arg(r).arg(c)));
    }
    source.setHorizontalHeaderLabels({"a", "b"});
    source.setVerticalHeaderLabels({"x", "y", "z"});
    ZlineCon::TransposingProxyModel transposing;
    transposing.setSourceModel(&source);
    ZlineCon::CenteringProxyModel centering;
    centering.setSourceModel(&transposing);
    QAbstractItemModelTester tester(&centering, QAbstractItemModelTester::FailureReportingMode::Fatal);

    ASSERT_EQ(centering.rowCount(), 2);
    ASSERT_EQ(centering.columnCount(), 3);
    EXPECT_EQ(centering.index(1, 2).data().toString(), "2/1");
    EXPECT_EQ(centering.index(1, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(transposing.mapToSource(transposing.index(1, 2)), source.index(2, 1));
    EXPECT_EQ(transposing.mapFromSource(source.index(2, 1)), transposing.index(1, 2));
    EXPECT_FALSE(transposing.parent(transposing.index(1, 2)).isValid());
    EXPECT_EQ(transposing.headerData(1, Qt::Vertical).toString(), "b");
    EXPECT_EQ(transposing.headerData(2, Qt::Horizontal).toString(), "z");

    // Source rows come and go as columns; changed cells arrive transposed.
    QSignalSpy columns(&transposing, &QAbstractItemModel::columnsInserted);
    QSignalSpy removed(&transposing, &QAbstractItemModel::columnsRemoved);
    QSignalSpy changed(&transposing, &QAbstractItemModel::dataChanged);
    source.appendRow({new QStandardItem(QStringLiteral("3/0")), new QStandardItem(QStringLiteral("3/1"))});
    ASSERT_EQ(columns.count(), 1);
    EXPECT_EQ(columns.at(0).at(1).toInt(), 3);
    EXPECT_EQ(centering.columnCount(), 4);
    source.item(0, 1)->setText(QStringLiteral("changed"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), transposing.index(1, 0));
    EXPECT_EQ(centering.index(1, 0).data().toString(), "changed");
    source.removeRow(1);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(centering.columnCount(), 3);
}

namespace {

//! The table of a channel tab as it is shown, wired with its plot.
class EqTableView : public EqTable
{
protected:
    void SetUp() override
    {
        EqTable::SetUp();
        plot = std::make_unique<ZlineCon::YurelEqGui>();
        view = std::make_unique<QTableView>();
        view->setEditTriggers(QAbstractItemView::AllEditTriggers);
        view->horizontalHeader()->hide();
        view->verticalHeader()->hide();
        ZlineCon::setupEqTableView(plot.get(), view.get(), model.get());
        delegate = qobject_cast<ZlineCon::YurelEqTableDelegate *>(view->itemDelegate());
        ASSERT_TRUE(delegate);
        view->resize(900, 300);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override
    {
        view.reset();
        plot.reset();
        EqTable::TearDown();
    }

    //! Paints the view now, so that index widgets exist and are up to date.
    void paint()
    {
        view->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    QWidget *widgetAt(int row, int column) const { return view->indexWidget(view->model()->index(row, column)); }
    //! A cell's editor, opened by the view, which commits what the editor reports.
    QWidget *editorFor(int row, int column)
    {
        const QModelIndex index = view->model()->index(row, column);
        view->openPersistentEditor(index);
        return view->indexWidget(index);
    }

    std::unique_ptr<ZlineCon::YurelEqGui> plot;
    std::unique_ptr<QTableView> view;
    ZlineCon::YurelEqTableDelegate *delegate = nullptr;
};

} // namespace

TEST_F(EqTableView, OneColumnPerBandWithButtonsAndNumberIcons)
{
    installPanel();
    QAbstractItemModel *shown = view->model();
    ASSERT_EQ(shown->columnCount(), 5);
    ASSERT_EQ(shown->rowCount(), 5);
    EXPECT_EQ(plot->axisScaleDiv(QwtPlot::yLeft).lowerBound(), -20);
    EXPECT_EQ(plot->axisScaleDiv(QwtPlot::yLeft).upperBound(), 20);
    EXPECT_TRUE(plot->commitWhileDragging);
    EXPECT_EQ(plot->model(), model.get());
    EXPECT_EQ(plot->channelAddress(), inputAddr(0));

    paint();
    for (int band = 0; band < 3; ++band) {
        auto *button = qobject_cast<QPushButton *>(widgetAt(0, band));
        ASSERT_TRUE(button) << band;
        EXPECT_EQ(button->property("eqId"), QVariant(band));
        EXPECT_TRUE(button->property("glowing").toBool());
        EXPECT_TRUE(button->isCheckable());
        EXPECT_EQ(button->isChecked(), ownBands.at(band).active) << band;
        EXPECT_TRUE(button->text().isEmpty());
    }
    for (int band = 3; band < 5; ++band) {
        auto *label = qobject_cast<QLabel *>(widgetAt(0, band));
        ASSERT_TRUE(label) << band;
        EXPECT_EQ(label->property("eqId"), QVariant(band + 1));
        EXPECT_EQ(label->property("isChecked"), QVariant(true));
        const int extent = Tebik::UiScale::px(Tebik::GlobalStyleParams::instance()->eqTableIconSize());
        const QImage expected = Tebik::GlobalStyleParams::instance()
                                    ->numberIcon(band + 1, true)
                                    .pixmap(extent, extent, QIcon::Normal, QIcon::On)
                                    .toImage();
        EXPECT_EQ(label->pixmap(Qt::ReturnByValue).toImage(), expected) << band;
        EXPECT_FALSE(shown->flags(shown->index(2, band)).testFlag(Qt::ItemIsEditable));
    }

    // Switching a band through its button writes the preset.
    qobject_cast<QPushButton *>(widgetAt(0, 2))->click();
    EXPECT_TRUE(preset->value(eqAddr(0, 2).child(QStringLiteral("active"))).toBool());

    // Removing a band renumbers the buttons after it at the next paint.
    ASSERT_TRUE(model->removeRows(0, 1));
    paint();
    for (int band = 0; band < 2; ++band)
        EXPECT_EQ(widgetAt(0, band)->property("eqId"), QVariant(band));
    EXPECT_EQ(widgetAt(0, 2)->property("eqId"), QVariant(3)) << "the first custom-control band";
}

TEST_F(EqTableView, HoveringABandMarksItsColumnAndThePlotMarker)
{
    QSignalSpy hovered(delegate, &ZlineCon::YurelEqTableDelegate::elementHovered);
    paint();
    QWidget *button = widgetAt(0, 1);
    ASSERT_TRUE(button);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    ASSERT_EQ(hovered.count(), 1);
    EXPECT_EQ(hovered.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(plot->markers().at(1)->isHighlighted());

    // The plot's hovered band comes back as the table's highlight.
    Q_EMIT plot->eqHovered(1);
    EXPECT_TRUE(cell(1, 3, Tebik::HighlightedRole).toBool());
    paint();
    EXPECT_TRUE(button->property("highlightTop").toBool());
    EXPECT_FALSE(widgetAt(0, 0)->property("highlightTop").toBool());
}

TEST_F(EqTableView, QualityEditorStepsWithItsValueAndWritesWhatIsTyped)
{
    QSignalSpy hovered(delegate, &ZlineCon::YurelEqTableDelegate::elementHovered);
    auto *box = qobject_cast<QDoubleSpinBox *>(editorFor(4, 1));
    ASSERT_TRUE(box);
    EXPECT_FALSE(qobject_cast<Tebik::FrequencyDoubleSpinBox *>(box));
    ASSERT_EQ(hovered.count(), 1);
    EXPECT_EQ(hovered.at(0).at(0).toInt(), 1);
    // The devices keep Q in 1/400: four decimals show each of their steps as the cell does, where three opened
    // the editor of a cell showing 0.7075 on 0.708, and two made 0.707 a 0.70.
    EXPECT_EQ(box->decimals(), 4);
    EXPECT_FALSE(box->keyboardTracking());
    EXPECT_EQ(box->alignment(), Qt::AlignCenter);
    EXPECT_EQ(box->correctionMode(), QAbstractSpinBox::CorrectToNearestValue);
    EXPECT_DOUBLE_EQ(box->value(), 2.0);
    EXPECT_DOUBLE_EQ(preset->value(eqAddr(0, 1).child(QStringLiteral("quality"))).toDouble(), 2.0)
        << "filling the editor writes nothing";

    const std::pair<double, double> steps[] = {{7, 0.5}, {0.8, 0.05}, {600, 50}, {1, 0.1}, {150, 10}};
    for (const auto &s : steps) {
        box->setValue(s.first);
        EXPECT_DOUBLE_EQ(box->singleStep(), s.second) << s.first;
        // Every step is written at once.
        EXPECT_DOUBLE_EQ(preset->value(eqAddr(0, 1).child(QStringLiteral("quality"))).toDouble(),
                         box->value())
            << s.first;
    }

    // What is typed is taken to the nearest step the devices keep, and the cell shows that.
    const struct
    {
        const char *typed;
        double kept;
        const char *shown;
    } typed[] = {{"1.23", 1.23, "1.23"}, {"0.707", 0.7075, "0.7075"}, {"1.412", 1.4125, "1.4125"}};
    for (const auto &t : typed) {
        SCOPED_TRACE(t.typed);
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(t.typed));
        QTest::keyClick(box, Qt::Key_Return);
        delegate->setModelData(box, view->model(), view->model()->index(4, 1));
        EXPECT_DOUBLE_EQ(preset->value(eqAddr(0, 1).child(QStringLiteral("quality"))).toDouble(), t.kept);
        EXPECT_EQ(view->model()->index(4, 1).data().toString().trimmed().toStdString(), t.shown);
    }
}

TEST_F(EqTableView, FrequencyAndTypeEditors)
{
    auto *box = qobject_cast<Tebik::FrequencyDoubleSpinBox *>(editorFor(2, 0));
    ASSERT_TRUE(box);
    // The devices keep an EQ's frequency in half hertz: one decimal, which a whole value does not show.
    EXPECT_EQ(view->model()->index(2, 0).data(Tebik::StepRole).toDouble(), 0.5);
    EXPECT_EQ(box->decimals(), 1);
    EXPECT_EQ(box->text(), "100 Hz");
    EXPECT_EQ(box->alignment(), Qt::AlignCenter);
    EXPECT_EQ(box->minimum(), view->model()->index(2, 0).data(Tebik::MinimumRole).toDouble());
    EXPECT_EQ(box->maximum(), view->model()->index(2, 0).data(Tebik::MaximumRole).toDouble());
    EXPECT_DOUBLE_EQ(box->value(), 100);
    box->setValue(120);
    EXPECT_DOUBLE_EQ(preset->value(eqAddr(0, 0).child(QStringLiteral("frequency"))).toDouble(), 120);

    auto *combo = qobject_cast<QComboBox *>(editorFor(1, 0));
    ASSERT_TRUE(combo);
    ASSERT_GT(combo->count(), 0);
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_EQ(combo->itemData(i, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter)) << i;
}

TEST_F(EqTableView, FrequencyEditorTakesKilohertzAsTyped)
{
    const QModelIndex cell = view->model()->index(2, 0);
    struct Case
    {
        const char *typed;
        double value;
    };
    // Taken to the half hertz the devices keep.
    for (const Case &c : {Case{"2.5k", 2500}, Case{"1.25 kHz", 1250}, Case{"1.2 KHZ", 1200}, Case{"440 Hz", 440},
                          Case{"2.2695 kHz", 2269.5}, Case{"440.5 Hz", 440.5}, Case{"440.7 Hz", 440.5}}) {
        SCOPED_TRACE(c.typed);
        auto *box = qobject_cast<QDoubleSpinBox *>(editorFor(2, 0));
        ASSERT_TRUE(box);
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        delegate->setModelData(box, view->model(), cell);
        EXPECT_DOUBLE_EQ(preset->value(eqAddr(0, 0).child(QStringLiteral("frequency"))).toDouble(), c.value);
        view->closePersistentEditor(cell);
    }
}

/*!
 * "30" confirmed in a frequency cell showing kilohertz lies beyond the
 * most the band takes (24 kHz here): the editor shows the end and says so,
 * as a box does for a number typed beyond its range, and the next Return
 * takes it. Taken at once, the editor closed and the cell showed the end
 * without a word.
 */
TEST_F(EqTableView, AFrequencyConfirmedBeyondTheRangeSaysSoBeforeTheCellTakesIt)
{
    // As the application installs it with its style.
    Tebik::SpinBoxRangeClamp clamp;
    QCoreApplication::instance()->installEventFilter(&clamp);
    const TIAddr frequency = eqAddr(0, 0).child(QStringLiteral("frequency"));
    preset->setValue(frequency, 12500.0);
    const QModelIndex cell = view->model()->index(2, 0);
    ASSERT_EQ(cell.data().toString(), "12.5 kHz");
    const double most = cell.data(Tebik::MaximumRole).toDouble();
    ASSERT_EQ(most, 24000);
    view->edit(cell);
    auto *box = qobject_cast<QDoubleSpinBox *>(view->indexWidget(cell));
    ASSERT_TRUE(box);
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("30"));
    QTest::keyClick(box, Qt::Key_Return);
    // The view closes a confirmed editor through a call it posts at the key.
    QCoreApplication::processEvents();
    ASSERT_EQ(view->indexWidget(cell), box) << "the editor stays open to say what it takes";
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), "24 kHz is the most this takes.");
    EXPECT_EQ(box->text().toStdString(), "24 kHz");
    EXPECT_DOUBLE_EQ(preset->value(frequency).toDouble(), 12500);

    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !view->indexWidget(cell); }, 5000)) << "the editor closes";
    EXPECT_DOUBLE_EQ(preset->value(frequency).toDouble(), most);
    QToolTip::hideText();
}
