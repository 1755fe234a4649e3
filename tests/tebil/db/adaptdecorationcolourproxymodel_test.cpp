/*
 * Checks a proxy that swaps the decoration of one column for an icon taken from the row's object
 * and passes other requests through to the source. One test uses real devices, the other a small
 * table whose object role yields null.
 */
#include "dbtestsupport.h"
#include "testutil.h"

#include "tebil/db/models/adaptdecorationcolourproxymodel.h"

#include <QIcon>

namespace {

// A source that has rows but no objects behind them.
class ObjectlessModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex & = QModelIndex()) const override { return 2; }
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // A valid variant that holds a null pointer, so the proxy has to test the pointer and not
        // just the variant.
        if (role == Qt::UserRole + 1)
            return QVariant::fromValue<Tebil::AbstractPersistentObject *>(nullptr);
        if (role == Qt::DecorationRole)
            return QStringLiteral("source decoration");
        return index.row();
    }
};

} // namespace

TEST(ObjectsModelDecoration, ReplacesOneColumnsDecorationWithTheObjectsIcon)
{
    DbTest::DeviceWorld world;
    Tebil::AdaptDecorationColourProxyModel proxy(world.model, 2, 1);
    ASSERT_EQ(proxy.rowCount(), 3);
    const auto iconSizes = [&](int row) {
        const QVariant decoration = proxy.data(proxy.index(row, 1), Qt::DecorationRole);
        EXPECT_EQ(decoration.userType(), qMetaTypeId<QIcon>());
        return decoration.value<QIcon>().availableSizes();
    };
    // The two rows expect different widths, 2 and 3, so an icon built from the wrong row's object
    // would be noticed.
    EXPECT_EQ(iconSizes(1), QList<QSize>{QSize(2, 3)});
    EXPECT_EQ(iconSizes(2), QList<QSize>{QSize(3, 3)});

    for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::UserRole), int(Qt::ToolTipRole)}) {
        for (int column : {0, 1, 2})
            EXPECT_EQ(proxy.data(proxy.index(1, column), role),
                      world.model->data(world.model->index(1, column), role))
                << role << "/" << column;
    }
    EXPECT_EQ(proxy.data(proxy.index(1, 0), Qt::DecorationRole),
              world.model->data(world.model->index(1, 0), Qt::DecorationRole));
}

TEST(ObjectsModelDecoration, RowWithoutObjectHasNoDecoration)
{
    ObjectlessModel source;
    Tebil::AdaptDecorationColourProxyModel proxy(&source, 0, 0);
    // Without an object the decorated column gives nothing at all, rather than falling back to the
    // source's own decoration.
    EXPECT_FALSE(proxy.data(proxy.index(0, 0), Qt::DecorationRole).isValid());
    EXPECT_EQ(proxy.data(proxy.index(0, 1), Qt::DecorationRole).toString(),
              QStringLiteral("source decoration"));
    EXPECT_EQ(proxy.data(proxy.index(1, 0), Qt::DisplayRole).toInt(), 1);
}
