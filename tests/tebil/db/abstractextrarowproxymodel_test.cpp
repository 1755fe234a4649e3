/*
 * Checks how Tebik::AbstractExtraRowProxyModel puts a given number of its own rows in front of the
 * rows of a flat source model. TestExtraRowProxy supplies text and flags for the extra rows, and
 * CheckedProxy joins it with a string list, Qt's model tester and a log that catches the tester's
 * complaints. The rule behind the tests is that proxy row = source row + extra rows, for indexes
 * as well as for announced ranges. One parameterised suite checks the mapping at rest and another
 * the signals while the source changes; single tests cover children, siblings, flags and changes
 * below the top level.
 */
#include "dbtestsupport.h"
#include "testutil.h"

#include "tebil/db/models/abstractextrarowproxymodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringListModel>

#include <memory>

namespace {

// The smallest usable subclass. Its two fields are public so that a test can switch the flags on a
// finished proxy.
class TestExtraRowProxy : public Tebik::AbstractExtraRowProxyModel
{
public:
    using AbstractExtraRowProxyModel::AbstractExtraRowProxyModel;
    Qt::ItemFlags extraFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    bool overrideFlags = false;

protected:
    QVariant extraRowData(const QModelIndex &index, int role) const override
    {
        // The text carries the row number, so an extra row answering for the wrong position is
        // noticed. Other roles get an invalid variant.
        if (role == Qt::DisplayRole)
            return QStringLiteral("extra %1").arg(index.row());
        return {};
    }
    Qt::ItemFlags extraRowFlags(const QModelIndex &index) const override
    {
        // Without the override the answer is the base class's own, so the mapping suite checks the
        // default flags of the base and not the value stored here.
        return overrideFlags ? extraFlags : AbstractExtraRowProxyModel::extraRowFlags(index);
    }
};

// Gives the texts "source 0" to "source n-1", and an empty list for 0. The number in the text is
// the source row, which shows after a shift where a proxy row really reads from.
QStringList sourceRows(int n)
{
    QStringList rows;
    for (int i = 0; i < n; ++i)
        rows << QStringLiteral("source %1").arg(i);
    return rows;
}

// Keeps Qt's model checker attached and counts its complaints.
struct CheckedProxy
{
    // The members are built in the order they are declared, not the order written here. The log
    // comes first to catch complaints made while the tester is being built, the source must exist
    // before the proxy that points to it, and the tester comes last.
    CheckedProxy(int sourceRowCount, int extra)
        : source(sourceRows(sourceRowCount))
        , proxy(&source, extra)
        , tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Warning)
    {
    }
    // In Warning mode Qt's tester logs a line with this marker for a broken rule and carries on,
    // so a test can ask for a count of zero at its end.
    int complaints() const { return log.count(QtWarningMsg, QStringLiteral("FAIL!")); }

    DbTest::LogCapture log;
    QStringListModel source;
    TestExtraRowProxy proxy;
    QAbstractItemModelTester tester;
};

struct MappingCase
{
    int sourceRows;
    int extra;
};

class ExtraRowProxyMapping : public ::testing::TestWithParam<MappingCase>
{
};

} // namespace

TEST_P(ExtraRowProxyMapping, ShiftsSourceRowsBehindTheExtraRows)
{
    const MappingCase c = GetParam();
    CheckedProxy m(c.sourceRows, c.extra);
    ASSERT_EQ(m.proxy.rowCount(), c.sourceRows + c.extra);
    EXPECT_EQ(m.proxy.columnCount(), 1);

    for (int row = 0; row < c.extra; ++row) {
        const QModelIndex index = m.proxy.index(row, 0);
        // An extra row has no counterpart in the source, so it must map to an invalid index. A
        // plain subtraction would give a negative row: row 0 with one extra row would become -1.
        EXPECT_FALSE(m.proxy.mapToSource(index).isValid()) << row;
        EXPECT_EQ(index.data().toString(), QStringLiteral("extra %1").arg(row));
        EXPECT_EQ(m.proxy.flags(index), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    // With 3 source rows and 2 extra ones, source rows 0 to 2 are found at proxy rows 2 to 4. Both
    // directions are compared, so a shift missing from one of them shows.
    for (int row = 0; row < c.sourceRows; ++row) {
        const QModelIndex proxyIndex = m.proxy.index(row + c.extra, 0);
        const QModelIndex sourceIndex = m.proxy.mapToSource(proxyIndex);
        EXPECT_EQ(sourceIndex, m.source.index(row, 0)) << row;
        EXPECT_EQ(m.proxy.mapFromSource(m.source.index(row, 0)), proxyIndex) << row;
        EXPECT_EQ(proxyIndex.data().toString(), QStringLiteral("source %1").arg(row));
        EXPECT_EQ(m.proxy.flags(proxyIndex), m.source.flags(sourceIndex));
    }
    // The invalid index stands for the root and has row -1. Shifting it blindly by one extra row
    // would give row 0, the first extra row, so it has to be caught before the sum.
    EXPECT_FALSE(m.proxy.mapFromSource(QModelIndex()).isValid());
    EXPECT_FALSE(m.proxy.mapToSource(QModelIndex()).isValid());
    EXPECT_EQ(m.proxy.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(m.complaints(), 0) << m.log.lines().join(QLatin1Char('\n')).toStdString();
}

// The cases with no source rows leave the proxy with nothing but its extra rows.
INSTANTIATE_TEST_SUITE_P(Cases, ExtraRowProxyMapping,
                         ::testing::Values(MappingCase{0, 1}, MappingCase{3, 1}, MappingCase{3, 2}, MappingCase{0, 2}));

TEST(ExtraRowProxy, RowsHaveNoChildren)
{
    CheckedProxy m(3, 1);
    // Proxy row 2 is source row 1 here. A count that ignored its parent argument would report 4
    // rows below it (3 + 1) and turn the list into an endless tree.
    const QModelIndex row = m.proxy.index(2, 0);
    EXPECT_EQ(m.proxy.rowCount(row), 0);
    EXPECT_EQ(m.proxy.columnCount(row), 0);
    EXPECT_FALSE(m.proxy.parent(row).isValid());
    EXPECT_FALSE(m.proxy.hasChildren(row));
}

TEST(ExtraRowProxy, SiblingsAndChildrenCountTheExtraRows)
{
    CheckedProxy m(0, 1);
    // The source is empty, so an answer taken from it would be false, and a view could take the
    // proxy for empty although it has one row.
    EXPECT_TRUE(m.proxy.hasChildren());
    const QModelIndex extra = m.proxy.index(0, 0);
    EXPECT_EQ(extra.sibling(0, 0), extra);
    EXPECT_FALSE(extra.sibling(1, 0).isValid());

    // Resets the source and with it the proxy, so indexes taken before this line must not be used
    // after it. The checks below fetch new ones.
    m.source.setStringList(sourceRows(2));
    // Crosses the border between the two kinds of row both ways: from source row 1 back to the
    // extra row, then from the extra row on to source row 0.
    EXPECT_EQ(m.proxy.index(2, 0).sibling(0, 0), m.proxy.index(0, 0));
    EXPECT_EQ(m.proxy.index(0, 0).sibling(1, 0).data().toString(), QStringLiteral("source 0"));
}

namespace {

// A list source that announces a child row under its first row.
class ChildAnnouncingModel : public QStringListModel
{
public:
    using QStringListModel::QStringListModel;
    // Sends the signals without changing the list. The closing change of a top-level row shows
    // that the proxy does listen to the source and leaves out just what happens below a parent.
    void announceChildInsertAndRemove()
    {
        beginInsertRows(index(0, 0), 0, 0);
        endInsertRows();
        beginRemoveRows(index(0, 0), 0, 0);
        endRemoveRows();
        Q_EMIT dataChanged(index(0, 0), index(0, 0));
    }
};

} // namespace

TEST(ExtraRowProxy, IgnoresSourceChangesBelowItsTopLevel)
{
    // Built without CheckedProxy, whose source is a plain QStringListModel and could not send
    // these signals.
    ChildAnnouncingModel source(sourceRows(2));
    TestExtraRowProxy proxy(&source, 1);
    QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&proxy, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    source.announceChildInsertAndRemove();
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    // Source row 0 is announced as proxy row 1. The row count stays at 2 + 1, untouched by the
    // child that was announced.
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), proxy.index(1, 0));
    EXPECT_EQ(proxy.rowCount(), 3);
}

TEST(ExtraRowProxy, SubclassDecidesTheExtraRowFlags)
{
    CheckedProxy m(2, 1);
    m.proxy.overrideFlags = true;
    // Leaves out the selectable flag, so the result differs from the base class's default and can
    // come from the override alone. The source row checked next keeps its own flags.
    m.proxy.extraFlags = Qt::ItemIsEnabled;
    EXPECT_EQ(m.proxy.flags(m.proxy.index(0, 0)), Qt::ItemIsEnabled);
    EXPECT_EQ(m.proxy.flags(m.proxy.index(1, 0)), m.source.flags(m.source.index(0, 0)));
}

namespace {

enum class SourceChange { InsertTwoAtTop, InsertOneAtEnd, RemoveMiddleTwo, Reset, ChangeRowZero };

// One change to a source of four rows and what the proxy must announce for it. For a single row,
// first and last are equal; a reset announces no range, so both go unread. rowsAfter counts the
// extra rows too.
struct ForwardCase
{
    // Becomes part of the test's name through the generator at the end, so it must be unique and
    // made of letters and digits.
    const char *name;
    int extra;
    SourceChange change;
    int first; // proxy rows announced, or the changed proxy row
    int last;
    int rowsAfter;
};

class ExtraRowProxyForwarding : public ::testing::TestWithParam<ForwardCase>
{
};

} // namespace

TEST_P(ExtraRowProxyForwarding, AnnouncesSourceChangesWithShiftedRows)
{
    const ForwardCase c = GetParam();
    CheckedProxy m(4, c.extra);
    QSignalSpy aboutInsert(&m.proxy, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy inserted(&m.proxy, &QAbstractItemModel::rowsInserted);
    QSignalSpy aboutRemove(&m.proxy, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(&m.proxy, &QAbstractItemModel::rowsRemoved);
    QSignalSpy aboutReset(&m.proxy, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&m.proxy, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&m.proxy, &QAbstractItemModel::dataChanged);

    // The range must lie at the top level, hence the invalid parent. The ASSERT leaves just this
    // lambda, which is enough to keep at(0) from reading an empty spy.
    auto checkRange = [&](QSignalSpy &spy) {
        ASSERT_EQ(spy.count(), 1);
        EXPECT_FALSE(spy.at(0).at(0).value<QModelIndex>().isValid());
        EXPECT_EQ(spy.at(0).at(1).toInt(), c.first);
        EXPECT_EQ(spy.at(0).at(2).toInt(), c.last);
    };

    switch (c.change) {
    case SourceChange::InsertTwoAtTop:
        ASSERT_TRUE(m.source.insertRows(0, 2));
        break;
    case SourceChange::InsertOneAtEnd:
        // Row 4 is one past the last of the four source rows, the highest place where an insertion
        // is allowed.
        ASSERT_TRUE(m.source.insertRows(4, 1));
        break;
    case SourceChange::RemoveMiddleTwo:
        ASSERT_TRUE(m.source.removeRows(1, 2));
        break;
    case SourceChange::Reset:
        m.source.setStringList(sourceRows(1));
        break;
    case SourceChange::ChangeRowZero:
        ASSERT_TRUE(m.source.setData(m.source.index(0, 0), QStringLiteral("changed")));
        break;
    }

    const bool inserting = c.change == SourceChange::InsertTwoAtTop || c.change == SourceChange::InsertOneAtEnd;
    const bool removing = c.change == SourceChange::RemoveMiddleTwo;
    const bool resetting = c.change == SourceChange::Reset;
    if (inserting) {
        checkRange(aboutInsert);
        checkRange(inserted);
    } else {
        // The spies for other kinds of change must stay empty, so an insertion passed on as a
        // reset, for example, fails here.
        EXPECT_EQ(aboutInsert.count() + inserted.count(), 0);
    }
    if (removing) {
        checkRange(aboutRemove);
        checkRange(removed);
    } else {
        EXPECT_EQ(aboutRemove.count() + removed.count(), 0);
    }
    EXPECT_EQ(aboutReset.count(), resetting ? 1 : 0);
    EXPECT_EQ(reset.count(), resetting ? 1 : 0);
    // Changed data is checked for this case alone; what the others send through dataChanged is
    // left open.
    if (c.change == SourceChange::ChangeRowZero) {
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>(), m.proxy.index(c.first, 0));
        EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>(), m.proxy.index(c.last, 0));
        EXPECT_EQ(m.proxy.index(c.first, 0).data().toString(), QStringLiteral("changed"));
    }
    EXPECT_EQ(m.proxy.rowCount(), c.rowsAfter);
    EXPECT_EQ(m.complaints(), 0) << m.log.lines().join(QLatin1Char('\n')).toStdString();
}

// Worked through for RemoveExtra2: source rows 1 and 2 go, the proxy announces 3 and 4, and 4 - 2
// + 2 = 4 rows remain. For InsertTopExtra2, source rows 0 and 1 become 2 and 3, and 4 + 2 + 2 = 8
// rows result. The reset leaves 1 + 1 = 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtraRowProxyForwarding,
    ::testing::Values(ForwardCase{"InsertTopExtra1", 1, SourceChange::InsertTwoAtTop, 1, 2, 7},
                      ForwardCase{"InsertTopExtra2", 2, SourceChange::InsertTwoAtTop, 2, 3, 8},
                      ForwardCase{"InsertEndExtra1", 1, SourceChange::InsertOneAtEnd, 5, 5, 6},
                      ForwardCase{"RemoveExtra1", 1, SourceChange::RemoveMiddleTwo, 2, 3, 3},
                      ForwardCase{"RemoveExtra2", 2, SourceChange::RemoveMiddleTwo, 3, 4, 4},
                      ForwardCase{"ResetExtra1", 1, SourceChange::Reset, 0, 0, 2},
                      ForwardCase{"ChangeExtra1", 1, SourceChange::ChangeRowZero, 1, 1, 5},
                      ForwardCase{"ChangeExtra2", 2, SourceChange::ChangeRowZero, 2, 2, 6}),
    [](const ::testing::TestParamInfo<ForwardCase> &info) { return std::string(info.param.name); });
