// The developer routing page over a working scenario with the virtual
// matrix, a second-generation amplifier and a line array: which devices the
// "New Connection" combos offer, when "Add" may be pressed and what it
// inserts, the port combos of the table's port cells, no editors for the
// device cells, and the remove button of each row.

#include "dadroutingscenario.h"

#include "zuv/dadui/routing/routingeditor.h"
#include "zuv/dadui/routing/routingtabledelegate.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using Zuv::Dad::RoutingEditor;

namespace {

// Reads what the user sees, whereas comboData reads the stored ids. The box must not be null;
// makeEditor has checked the form's combos by then.
QStringList comboTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Port combos keep the port id as item data. Comparing the data shows which port would be written,
// whatever text stands for it.
QStringList comboData(const QComboBox *box)
{
    QStringList values;
    for (int i = 0; i < box->count(); ++i)
        values << box->itemData(i).toString();
    return values;
}

// The editor is not built in the fixture's set-up, so a test can add devices before or after it
// exists. The widget pointers are null until makeEditor has run.
class RoutingEditorTest : public DadRoutingScenario::World
{
protected:
    // The widgets are found by object name, so renaming one in the form ends in the assertion here
    // and not in a null access later. ASSERT macros return from the function they stand in, which
    // is why this helper returns void.
    void makeEditor()
    {
        editor = std::make_unique<RoutingEditor>(manager.get());
        table = editor->findChild<QTableView *>(QStringLiteral("routingTable"));
        outDevBox = editor->findChild<QComboBox *>(QStringLiteral("outDevBox"));
        outPortBox = editor->findChild<QComboBox *>(QStringLiteral("outPortBox"));
        inDevBox = editor->findChild<QComboBox *>(QStringLiteral("inDevBox"));
        inPortBox = editor->findChild<QComboBox *>(QStringLiteral("inPortBox"));
        addButton = editor->findChild<QPushButton *>(QStringLiteral("addButton"));
        ASSERT_TRUE(table && outDevBox && outPortBox && inDevBox && inPortBox && addButton);
    }

    //! The table row (of the view's model) of the route into the device's port; -1 when none.
    int tableRow(Tebil::DeviceObject *device, const QString &inPort) const
    {
        // The route is looked up in the routing model but its row in the view's model, matched by
        // the id in column 0. This avoids assuming that both models number their rows alike; the
        // column being hidden in the view does not matter to the model.
        Tebil::RoutingObject *route = routing->routeTo(device, inPort);
        const QAbstractItemModel *model = table->model();
        // With no route the condition fails at once, so the null pointer is not dereferenced and
        // the result is -1.
        for (int row = 0; route && row < model->rowCount(); ++row) {
            if (model->index(row, 0).data() == route->value(QStringLiteral("id")))
                return row;
        }
        return -1;
    }

    //! Opens the cell's editor as the view does; the combo it made, null when none.
    QComboBox *openEditor(const QModelIndex &index) const
    {
        // An editor closed before is gone first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Closed editors are deleted later, not at once. Without the flush above, the search below
        // could return the combo of the previous cell, still a child of the viewport.
        table->edit(index);
        return table->viewport()->findChild<QComboBox *>();
    }

    // The assertion matters because findText gives -1 for a missing text, and setCurrentIndex(-1)
    // would quietly clear the combo instead of failing.
    void choose(QComboBox *box, const QString &text) const
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }

    // Owns the whole page. The pointers below are children of it and become invalid as soon as the
    // editor is replaced or destroyed.
    std::unique_ptr<RoutingEditor> editor;
    QTableView *table = nullptr;
    QComboBox *outDevBox = nullptr;
    QComboBox *outPortBox = nullptr;
    QComboBox *inDevBox = nullptr;
    QComboBox *inPortBox = nullptr;
    QPushButton *addButton = nullptr;
};

TEST_F(RoutingEditorTest, AddWaitsForBothDevicesAndBothPorts)
{
    // The matrix alone has outputs but no inputs: nothing can be joined.
    makeEditor();
    EXPECT_EQ(comboTexts(outDevBox), QStringList{matrix->name()});
    EXPECT_EQ(comboData(outPortBox), QStringList{"vm.direct"});
    EXPECT_EQ(inDevBox->count(), 0);
    EXPECT_EQ(inPortBox->count(), 0);
    EXPECT_FALSE(addButton->isEnabled());

    // Both devices arrive while the editor is open, so the checks that follow also show that the
    // device combos keep up with the scenario.
    Tebil::LoudspeakerSystemObject *line = addLine();
    Tebil::Amplifier2Object *amp = addAmplifier();
    ASSERT_TRUE(line && amp);
    ASSERT_TRUE(line->outPortIds().isEmpty());
    ASSERT_TRUE(matrix->inPortIds().isEmpty());
    // A system has no outputs, the matrix no inputs: neither is offered on that side.
    EXPECT_EQ(comboTexts(outDevBox), (QStringList{matrix->name(), "Amp"}));
    EXPECT_EQ(comboTexts(inDevBox), (QStringList{"Line", "Amp"}));

    // Index -1 stands for no choice. Without a target device there are no target ports either, and
    // the button has to be disabled although the output side is complete.
    inDevBox->setCurrentIndex(-1);
    EXPECT_EQ(inPortBox->count(), 0);
    EXPECT_FALSE(addButton->isEnabled());
    choose(inDevBox, "Line");
    EXPECT_EQ(comboData(inPortBox), line->inPortIds());
    EXPECT_TRUE(addButton->isEnabled());
    // The device remains chosen and just the port is cleared: a device without a port is not
    // enough for a connection.
    outPortBox->setCurrentIndex(-1);
    EXPECT_FALSE(addButton->isEnabled());

    // Another device refills its port combo.
    choose(outDevBox, "Amp");
    EXPECT_EQ(comboData(outPortBox), amp->outPortIds());
    EXPECT_EQ(comboTexts(outPortBox), amp->outPortIds());
    EXPECT_TRUE(addButton->isEnabled());
    // The amplifier has inputs and outputs, so it may stand on both sides at once; the input combo
    // must then list its inputs and not its outputs.
    choose(inDevBox, "Amp");
    EXPECT_EQ(comboData(inPortBox), amp->inPortIds());
}

TEST_F(RoutingEditorTest, AddInsertsAHighLevelRouteWithoutFurtherChecks)
{
    Tebil::LoudspeakerSystemObject *line = addLine();
    Tebil::Amplifier2Object *amp = addAmplifier();
    // More than one output is required because the test picks the port at index 1; a port other
    // than the first shows that the chosen one is stored.
    ASSERT_TRUE(line && amp && amp->outPortIds().size() > 1);
    makeEditor();
    // The scenario already holds routes at this point, so the test compares with this count and
    // not with a fixed number.
    const int before = routing->rowCount();

    choose(outDevBox, "Amp");
    outPortBox->setCurrentIndex(1);
    choose(inDevBox, "Line");
    inPortBox->setCurrentIndex(0);
    // The input is routed already: the developer page adds a second route all the same.
    ASSERT_TRUE(routing->routeTo(line, line->inPortIds().first()));
    QTest::mouseClick(addButton, Qt::LeftButton);

    ASSERT_EQ(routing->rowCount(), before + 1);
    EXPECT_EQ(table->model()->rowCount(), before + 1);
    // Reads the row with the highest id straight from the database, joined into one string, so
    // device, port and type of both ends are checked together and not through the model that wrote
    // them.
    EXPECT_EQ(scalar(QStringLiteral("SELECT out_device_id || ' ' || out_port_id || ' ' || in_device_id || ' ' || "
                                    "in_port_id || ' ' || connection_type FROM routing ORDER BY id DESC LIMIT 1"))
                  .toString(),
              QStringLiteral("%1 %2 %3 %4 hilevel")
                  .arg(amp->id())
                  .arg(amp->outPortIds().at(1))
                  .arg(line->id())
                  .arg(line->inPortIds().first()));
}

TEST_F(RoutingEditorTest, TheTableHidesIdAndTypeAndEditsOnlyPorts)
{
    Tebil::LoudspeakerSystemObject *line = addLine();
    Tebil::Amplifier2Object *amp = addAmplifier();
    ASSERT_TRUE(line && amp);
    makeEditor();
    EXPECT_TRUE(table->isColumnHidden(0));
    EXPECT_TRUE(table->isColumnHidden(5));
    // Together with the hidden columns 0 and 5 these make up the seven columns, 0 to 6.
    for (int column : {1, 2, 3, 4, 6})
        EXPECT_FALSE(table->isColumnHidden(column)) << column;
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(6), QHeaderView::ResizeToContents);
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 24);
    EXPECT_FALSE(table->verticalHeader()->isVisible());

    const QString inPort = line->inPortIds().at(1);
    const int row = tableRow(line, inPort);
    ASSERT_GE(row, 0);
    QAbstractItemModel *model = table->model();
    QAbstractItemDelegate *delegate = table->itemDelegate();
    ASSERT_TRUE(qobject_cast<Zuv::Dad::RoutingTableDelegate *>(delegate));
    // Device cells and the id never get an editor.
    for (int column : {0, 1, 3})
        EXPECT_EQ(delegate->createEditor(table->viewport(), QStyleOptionViewItem(), model->index(row, column)), nullptr)
            << column;

    // The source port cell offers the source's ports, with the stored one chosen; picking one writes it.
    QComboBox *combo = openEditor(model->index(row, 2));
    ASSERT_TRUE(combo);
    EXPECT_EQ(comboTexts(combo), QStringList{"vm.direct"});
    EXPECT_EQ(combo->currentText(), QStringLiteral("vm.direct"));
    // The view listens to this signal and takes the editor away. Its deletion is deferred, which
    // is why openEditor flushes such events first.
    Q_EMIT delegate->closeEditor(combo);

    // Another source device makes the stored port "vm.direct" meaningless. The next check expects
    // the route to have moved to the first output of the amplifier without further help.
    routing->routeTo(line, inPort)->setValue(QStringLiteral("out_device_id"), amp->id());
    const QString first = amp->outPortIds().first();
    const QString last = amp->outPortIds().last();
    ASSERT_EQ(sourceOf(line, inPort), QStringLiteral("%1/%2").arg(amp->id()).arg(first));
    combo = openEditor(model->index(row, 2));
    ASSERT_TRUE(combo);
    EXPECT_EQ(comboTexts(combo), amp->outPortIds());
    EXPECT_EQ(comboData(combo), amp->outPortIds());
    EXPECT_EQ(combo->currentText(), first);
    combo->setCurrentIndex(combo->count() - 1);
    // A combo sends activated for a user's choice, not for setCurrentIndex, so the test sends it
    // by hand. The write is then checked at the route, not in the combo.
    Q_EMIT combo->activated(combo->count() - 1);
    EXPECT_EQ(sourceOf(line, inPort), QStringLiteral("%1/%2").arg(amp->id()).arg(last));

    // The target port cell offers the target's inputs.
    combo = openEditor(model->index(row, 4));
    ASSERT_TRUE(combo);
    EXPECT_EQ(comboTexts(combo), line->inPortIds());
    EXPECT_EQ(combo->currentText(), inPort);
}

TEST_F(RoutingEditorTest, ClickingAPortCellOpensItsComboAndADeviceCellNothing)
{
    Tebil::LoudspeakerSystemObject *line = addLine();
    ASSERT_TRUE(line);
    makeEditor();
    editor->resize(400, 595);
    // The clicks below are aimed with visualRect, which needs a laid out and visible table.
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    const int row = tableRow(line, line->inPortIds().first());
    ASSERT_GE(row, 0);
    QAbstractItemModel *model = table->model();

    // Device cells come first: no combo has been opened yet, so one found in the viewport could
    // come from nothing but these clicks.
    for (int column : {1, 3}) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(row, column)).center());
        EXPECT_FALSE(table->viewport()->findChild<QComboBox *>()) << column;
    }
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(row, 4)).center());
    auto *combo = table->viewport()->findChild<QComboBox *>();
    ASSERT_TRUE(combo);
    EXPECT_EQ(comboTexts(combo), line->inPortIds());
    EXPECT_EQ(combo->currentText(), line->inPortIds().first());
}

TEST_F(RoutingEditorTest, TheRemoveButtonRemovesExactlyItsRoute)
{
    Tebil::LoudspeakerSystemObject *line = addLine();
    ASSERT_TRUE(line);
    makeEditor();
    editor->resize(400, 595);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    // Renders the page once so that the rows are painted; the row buttons looked up below are
    // expected after that.
    editor->grab();

    const QString removed = line->inPortIds().at(1);
    const int row = tableRow(line, removed);
    ASSERT_GE(row, 0);
    const int before = routing->rowCount();
    // The button is an index widget of column 6, so it belongs to a cell and not to a fixed
    // position. The row has to be found through the route first.
    auto *button = qobject_cast<QPushButton *>(table->indexWidget(table->model()->index(row, 6)));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Remove Connection"));
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_EQ(routing->rowCount(), before - 1);
    EXPECT_EQ(routing->routeTo(line, removed), nullptr);
    // The count alone would also fit if a neighbouring route had been removed, so each remaining
    // input is checked for its route.
    for (const QString &port : line->inPortIds()) {
        if (port != removed) {
            EXPECT_TRUE(routing->routeTo(line, port)) << port.toStdString();
        }
    }
    // The rows painted anew get their own buttons.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    editor->grab();
    // After the removal the rows have moved up. A row that lost its button in this would be left
    // without a way to remove it, hence the check over all of them.
    for (int r = 0; r < table->model()->rowCount(); ++r)
        EXPECT_TRUE(qobject_cast<QPushButton *>(table->indexWidget(table->model()->index(r, 6)))) << r;
}

} // namespace
