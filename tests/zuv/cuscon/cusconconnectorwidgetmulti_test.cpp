// The channel connector of gain, delay and mute controls: the two tables,
// their buttons and the request to replace a device.
#include "zuv/cuscon/cusconconnectorwidgetmulti.h"
#include "zuv/cuscon/cuscondefinitionwidgeteq.h"

#include "connectorpagesfixture.h"
#include "waituntil.h"

#include "tebik/preset/util/keeptogether.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTest>

using namespace ConnectorTest;

namespace {

// --- the channel connector

TEST_F(ConnectorPages, AvailableChannelsHideConnectedAndInactiveOnesAndSortByNameThenAddress)
{
    addAmp(AmpA, QStringLiteral("Amp"));
    addAmp(AmpB, QStringLiteral("Amp"));
    // Lower case sorts after upper case: the names compare case-sensitively.
    addAmp(AmpLower, QStringLiteral("amp"));
    const int row = addControl(CusConCtlType::Gain, {in(AmpA, 0)});

    CusConConnectorWidgetMulti page;
    page.setDeviceSelection(model.deviceSelection());
    page.setConnectionModel(model.connectionModel(row));
    CusConChannelSortFilterModel *channels = available(page);
    ASSERT_NE(channels, nullptr);
    QAbstractItemModelTester tester(channels, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Equally named devices interleave by address; ties keep the order by unique id.
    EXPECT_EQ(channels->visibleChannels(),
              QList<CusConConnection>({in(AmpB, 0), in(AmpA, 1), in(AmpB, 1), in(AmpLower, 0), in(AmpLower, 1)}));
    EXPECT_EQ(channels->rowCount(), 5);
    EXPECT_TRUE(table(page, "channelsTable")->isColumnHidden(2));
    EXPECT_TRUE(table(page, "connsTable")->isColumnHidden(2));

    // Ticking the box shows the inactive inputs at once, in order.
    page.findChild<QCheckBox *>(QStringLiteral("showInactiveBox"))->setChecked(true);
    EXPECT_EQ(channels->visibleChannels(),
              QList<CusConConnection>({in(AmpB, 0), in(AmpA, 1), in(AmpB, 1), in(AmpA, 2), in(AmpB, 2), in(AmpA, 3),
                                       in(AmpB, 3), in(AmpLower, 0), in(AmpLower, 1), in(AmpLower, 2),
                                       in(AmpLower, 3)}));
    page.findChild<QCheckBox *>(QStringLiteral("showInactiveBox"))->setChecked(false);
    EXPECT_EQ(channels->rowCount(), 5);
}

/*!
 * A device on the network whose type has no custom controls, there before
 * the page and coming after it: its channels are not listed, inactive ones
 * shown or not, and the line under the tables of both connecting pages names
 * it and says why; with only supporting devices the line is not there.
 */
TEST_F(ConnectorPages, DevicesWithoutCustomControlsAreNamedUnderTheListWithTheReason)
{
    addAmp(AmpA, QStringLiteral("Amp"));
    const int row = addControl(CusConCtlType::Gain);
    const int eqRow = addControl(CusConCtlType::EqParametric, {}, 5);
    CusConConnectorWidgetMulti multi;
    multi.setDeviceSelection(model.deviceSelection());
    multi.setConnectionModel(model.connectionModel(row));
    Tebil::Cus::VirtualCusCon cusCon(&model);
    CusConDefinitionWidgetEq eq;
    eq.setDefinitionModel(&model, &cusCon, model.deviceSelection());
    eq.setControl(eqRow);
    const QList<QWidget *> pages{&multi, &eq};
    const auto line = [](QWidget *page) { return page->findChild<QLabel *>(QStringLiteral("unsupportedLabel")); };
    for (QWidget *page : pages) {
        ASSERT_TRUE(line(page)) << page->metaObject()->className();
        EXPECT_FALSE(line(page)->isVisibleTo(page)) << line(page)->text().toStdString();
    }

    add(makeModule(0x5EED6410u, 141));
    for (QWidget *page : pages) {
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return line(page)->isVisibleTo(page); }, 5000)) << page->metaObject()->className();
        EXPECT_EQ(line(page)->toolTip().toStdString(),
                  "Not listed: Module 16, its device type has no Custom Controller support.");
        EXPECT_EQ(line(page)->text(), Tebik::lastWordsKeptTogether(line(page)->toolTip()));
    }
    add(makeModule(0x5EED6411u, 141));
    EXPECT_TRUE(ZuvTest::waitUntil(
        [&] {
            return line(&multi)->toolTip()
                   == QStringLiteral("Not listed: Module 16, Module 17, their device types have no Custom Controller "
                                     "support.");
        },
        5000))
        << line(&multi)->toolTip().toStdString();
    multi.findChild<QCheckBox *>(QStringLiteral("showInactiveBox"))->setChecked(true);
    for (const CusConConnection &channel : available(multi)->visibleChannels())
        EXPECT_EQ(channel.deviceUniqueId, AmpA);
}

TEST_F(ConnectorPages, AddingAndRemovingMovesChannelsBetweenTheTablesAndTheButtonsFollow)
{
    addAmp(AmpA, QStringLiteral("Amp A"));
    addAmp(AmpB, QStringLiteral("Amp B"));
    const int row = addControl(CusConCtlType::Mute);
    ConnectionModel *connections = model.connectionModel(row);

    CusConConnectorWidgetMulti page;
    page.setDeviceSelection(model.deviceSelection());
    QPushButton *addAll = button(page, "addAllButton");
    QPushButton *removeAll = button(page, "removeAllButton");
    // No control shown: nothing to add or remove.
    EXPECT_EQ(available(page)->rowCount(), 0);
    EXPECT_FALSE(addAll->isEnabled());
    EXPECT_FALSE(removeAll->isEnabled());

    page.setConnectionModel(connections);
    CusConChannelSortFilterModel *channels = available(page);
    EXPECT_EQ(channels->rowCount(), 4);
    EXPECT_TRUE(addAll->isEnabled());
    EXPECT_FALSE(removeAll->isEnabled());

    // The Add cell of a row connects its channel, which leaves the left table at once.
    const QModelIndex addCell = channels->index(1, Tebil::Cus::ChannelOverview::AddColumn);
    addCell.data(Tebik::Action).value<QAction *>()->trigger();
    EXPECT_EQ(connectionsOf(connections), QList<CusConConnection>({in(AmpA, 1)}));
    EXPECT_EQ(channels->visibleChannels(), QList<CusConConnection>({in(AmpA, 0), in(AmpB, 0), in(AmpB, 1)}));
    EXPECT_EQ(table(page, "connsTable")->model(), connections);
    EXPECT_TRUE(removeAll->isEnabled());

    // Removed again, it returns in its place.
    connections->index(0, ConnectionModel::RemoveColumn).data(Tebik::Action).value<QAction *>()->trigger();
    EXPECT_EQ(channels->visibleChannels(),
              QList<CusConConnection>({in(AmpA, 0), in(AmpA, 1), in(AmpB, 0), in(AmpB, 1)}));
    EXPECT_FALSE(removeAll->isEnabled());

    // "Add All" takes exactly the rows shown: the inactive inputs stay out.
    QTest::mouseClick(addAll, Qt::LeftButton);
    EXPECT_EQ(connectionsOf(connections),
              QList<CusConConnection>({in(AmpA, 0), in(AmpA, 1), in(AmpB, 0), in(AmpB, 1)}));
    EXPECT_EQ(channels->rowCount(), 0);
    EXPECT_FALSE(addAll->isEnabled());
    EXPECT_TRUE(removeAll->isEnabled());

    QTest::mouseClick(removeAll, Qt::LeftButton);
    EXPECT_EQ(connections->rowCount(), 0);
    EXPECT_EQ(channels->rowCount(), 4);
    EXPECT_FALSE(removeAll->isEnabled());
}

/*!
 * A channel's long name in either table, its column as wide as the name or
 * narrower: the cell draws as much of the name as its room holds, cut at
 * the end with an ellipsis only when it does not fit, never at its last
 * whole word, and its tool tip holds the whole name.
 */
TEST_F(ConnectorPages, AnAddressShowsAsMuchOfItsChannelsNameAsItsCellHolds)
{
    Tebik::Device &amp = addAmp(AmpA, QStringLiteral("Amp"));
    const QString channel = QStringLiteral("Balcony Delay Leftmost");
    for (int input : {0, 1})
        amp2Manager(amp)->preset()->setValue(inputAddr(input).child(QStringLiteral("name")), channel, false);
    const int row = addControl(CusConCtlType::Gain, {in(AmpA, 0)});
    CusConConnectorWidgetMulti page;
    page.setDeviceSelection(model.deviceSelection());
    page.setConnectionModel(model.connectionModel(row));
    page.resize(1000, 300);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    //! How far right of the text's start the cell is inked, its background read at its right edge.
    const auto inkedWidth = [](QTableView *view, const QModelIndex &index, int margin) {
        const QRect cell = view->visualRect(index);
        const QImage image = view->viewport()->grab().toImage();
        const int background = qGray(image.pixel(cell.right() - 1, cell.center().y()));
        for (int x = cell.right() - 2; x > cell.left(); --x) {
            for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
                if (std::abs(qGray(image.pixel(x, y)) - background) > 40)
                    return x - (cell.left() + margin) + 1;
            }
        }
        return 0;
    };

    const struct
    {
        const char *room;
        int cutBy; // characters of the name's end the column lacks room for, 0 for room to spare
    } cases[] = {{"to spare", 0}, {"for all but the last letters", 2}};
    for (const char *name : {"channelsTable", "connsTable"}) {
        QTableView *view = table(page, name);
        ASSERT_EQ(view->model()->rowCount(), 1) << name;
        const QModelIndex address = view->model()->index(0, Tebil::Cus::ChannelOverview::AddressColumn);
        const QString text = address.data().toString();
        ASSERT_TRUE(text.endsWith(channel)) << name << ": " << text.toStdString();
        EXPECT_TRUE(address.data(Qt::ToolTipRole).toString().startsWith(text)) << name;
        const QFontMetrics metrics = view->fontMetrics();
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        view->horizontalHeader()->setSectionResizeMode(address.column(), QHeaderView::Interactive);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(name) + ", room " + c.room);
            const int room = c.cutBy == 0 ? metrics.horizontalAdvance(text) + 8
                                          : metrics.horizontalAdvance(text.chopped(c.cutBy));
            view->setColumnWidth(address.column(), room + 2 * margin);
            const QString shown = metrics.elidedText(text, Qt::ElideRight, room);
            EXPECT_EQ(shown == text, c.cutBy == 0) << shown.toStdString();
            // Glyphs start and end a pixel or two inside their advance.
            EXPECT_NEAR(inkedWidth(view, address, margin), metrics.horizontalAdvance(shown), 4)
                << "expected \"" << shown.toStdString() << "\" in " << room << " px";
        }
    }
}

/*!
 * The page at its smallest, a device named long with a channel connected
 * and one still available: in both tables the device's name and every
 * heading read whole, as the screenshot judge measures them; the address is
 * the column that gives way, cut with its whole text as tool tip.
 */
TEST_F(ConnectorPages, AtItsSmallestEachTableHoldsItsDeviceNamesAndHeadings)
{
    addAmp(AmpA, QStringLiteral("Balcony Delay Left"));
    const int row = addControl(CusConCtlType::Gain, {in(AmpA, 0)});
    CusConConnectorWidgetMulti page;
    page.setDeviceSelection(model.deviceSelection());
    page.setConnectionModel(model.connectionModel(row));
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_EQ(available(page)->rowCount(), 1);
    QStringList cut;
    ZuvTest::waitUntil(
        [&] {
            if (page.size() != page.minimumSizeHint())
                page.resize(page.minimumSizeHint());
            cut.clear();
            for (const char *name : {"channelsTable", "connsTable"}) {
                const QTableView *view = table(page, name);
                const QHeaderView *header = view->horizontalHeader();
                const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
                const QString device = view->model()->index(0, 0).data().toString();
                const int needs = view->fontMetrics().horizontalAdvance(device) + 2 * margin;
                if (view->columnWidth(0) < needs)
                    cut << QStringLiteral("%1 \"%2\": %3 px of %4")
                               .arg(QString::fromLatin1(name), device)
                               .arg(view->columnWidth(0))
                               .arg(needs);
                for (int column = 0; column < header->count(); ++column) {
                    const int size = header->sectionSize(column);
                    if (!header->isSectionHidden(column) && size < header->sectionSizeHint(column))
                        cut << QStringLiteral("%1 heading \"%2\": %3 px of %4")
                                   .arg(QString::fromLatin1(name),
                                        view->model()->headerData(column, Qt::Horizontal).toString())
                                   .arg(size)
                                   .arg(header->sectionSizeHint(column));
                }
            }
            return cut.isEmpty();
        },
        5000);
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
}

TEST_F(ConnectorPages, AddAllIsEnabledWhileTheConnectionsStayWithin250)
{
    // 13 amplifiers with 4 inputs each: 52 channels when inactive ones are shown.
    for (quint32 i = 0; i < 13; ++i)
        addAmp(0x5EED6410u + i, QStringLiteral("Amp %1").arg(i, 2, 10, QChar('0')));
    const CusConConnection first = in(0x5EED6410u, 0);
    const CusConConnection second = in(0x5EED6410u, 1);

    const struct
    {
        int connected;
        int available;
        bool enabled;
    } cases[] = {{200, 50, true}, {200, 51, false}, {250, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.connected << " + " << c.available);
        // Repeats of one channel hide it once; a second distinct channel hides one more.
        QList<CusConConnection> connected;
        const bool twoHidden = 52 - c.available == 2;
        for (int i = 0; i < c.connected; ++i)
            connected.append(twoHidden && i == 0 ? second : first);
        const int row = addControl(CusConCtlType::Delay, connected);
        CusConConnectorWidgetMulti page;
        page.setDeviceSelection(model.deviceSelection());
        page.findChild<QCheckBox *>(QStringLiteral("showInactiveBox"))->setChecked(true);
        page.setConnectionModel(model.connectionModel(row));
        if (c.available > 0) {
            ASSERT_EQ(available(page)->rowCount(), c.available);
        }
        EXPECT_EQ(button(page, "addAllButton")->isEnabled(), c.enabled);
        if (c.enabled) {
            QTest::mouseClick(button(page, "addAllButton"), Qt::LeftButton);
            EXPECT_EQ(model.connectionModel(row)->rowCount(), 250);
        }
    }
}

TEST_F(ConnectorPages, TheDeviceCellOfAConnectionOffersToReplaceItsDeviceAndOtherCellsNothing)
{
    addAmp(AmpA, QStringLiteral("Amp A"));
    addAmp(AmpB, QStringLiteral("Amp B"));
    const int row = addControl(CusConCtlType::Gain, {in(AmpA, 0), in(AmpB, 1)});
    CusConConnectorWidgetMulti page;
    page.setDeviceSelection(model.deviceSelection());
    page.setConnectionModel(model.connectionModel(row));
    page.resize(800, 400);
    page.show();
    QSignalSpy requested(&page, &CusConConnectorWidgetMulti::replaceDeviceRequested);
    QTableView *conns = table(page, "connsTable");

    QMenu *menu = rightClick(conns, conns->model()->index(1, 0));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().at(0)->text(), "Replace Device in Custom Controller");
    menu->actions().at(0)->trigger();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).value<uint32_t>(), AmpB);
    menu->close();

    EXPECT_EQ(rightClick(conns, conns->model()->index(1, 1)), nullptr);
    EXPECT_EQ(rightClick(conns, QModelIndex()), nullptr);
    EXPECT_EQ(requested.count(), 1);
}

TEST_F(ConnectorPages, RemovingTheShownControlEmptiesThePage)
{
    addAmp(AmpA, QStringLiteral("Amp A"));
    const int row = addControl(CusConCtlType::Gain, {in(AmpA, 0)});
    CusConConnectorWidgetMulti page;
    page.setDeviceSelection(model.deviceSelection());
    page.setConnectionModel(model.connectionModel(row));
    ASSERT_EQ(available(page)->rowCount(), 1);
    ASSERT_TRUE(button(page, "addAllButton")->isEnabled());

    model.index(row, DefinitionModel::RemoveColumn).data(Tebik::Action).value<QAction *>()->trigger();
    ASSERT_EQ(model.rowCount(), 0);
    EXPECT_EQ(page.connectionModel(), nullptr);
    EXPECT_EQ(available(page)->rowCount(), 0);
    EXPECT_FALSE(button(page, "addAllButton")->isEnabled());
    EXPECT_FALSE(button(page, "removeAllButton")->isEnabled());
}

} // namespace
