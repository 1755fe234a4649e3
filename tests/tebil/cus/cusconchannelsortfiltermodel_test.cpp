// The channels a control can still take, over the creator's models and
// simulated second-generation amplifiers handed to a real device manager
// (bound to 127.0.5.1): hidden when connected or inactive, sorted by device
// name, case-sensitively, then by address.
#include "creatorfixture.h"

#include "tebil/cus/channeloverview.h"
#include "tebil/cus/cusconchannelsortfiltermodel.h"
#include "tebil/cus/devicelistmodels.h"
#include "tebik/preset/util/tableroles.h"

#include <QAction>

using namespace CreatorTest;
using Tebik::CusConConnection;
using Tebil::Cus::ChannelOverview;
using Tebil::Cus::CusConChannelSortFilterModel;

namespace {

constexpr quint32 AmpUpper1 = 0x5EED5B01u;
constexpr quint32 AmpUpper2 = 0x5EED5B02u;
constexpr quint32 AmpLower = 0x5EED5B03u;

CusConConnection in(quint32 id, int input)
{
    return {id, LocalAmps::inputAddr(input)};
}

class AvailableChannels : public CreatorFixture
{
protected:
    void SetUp() override
    {
        addHalfRoutedAmp2(AmpUpper1, QStringLiteral("Amp"));
        addHalfRoutedAmp2(AmpUpper2, QStringLiteral("Amp"));
        // Lower case sorts after upper case: the names compare case-sensitively.
        addHalfRoutedAmp2(AmpLower, QStringLiteral("amp"));
    }

    ChannelOverview overview{model.deviceSelection()};
    CusConChannelSortFilterModel channels{&overview};
    QAbstractItemModelTester channelsTester{&channels, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(AvailableChannels, ConnectedAndInactiveChannelsAreHiddenAndEqualNamesInterleaveByAddress)
{
    // Without connections nothing can be added.
    EXPECT_EQ(channels.rowCount(), 0);
    const int row = model.addControl(control("Level", CusConCtlType::Gain, {{AmpUpper1, 0}}));
    overview.setConnectionModel(model.connectionModel(row));
    channels.setConnectionModel(model.connectionModel(row));

    // Equal names order by address alone; ties keep the order by unique id.
    EXPECT_EQ(channels.visibleChannels(), QList<CusConConnection>({in(AmpUpper2, 0), in(AmpUpper1, 1),
                                                                   in(AmpUpper2, 1), in(AmpLower, 0),
                                                                   in(AmpLower, 1)}));
    channels.setShowInactive(true);
    EXPECT_TRUE(channels.showInactive());
    EXPECT_EQ(channels.visibleChannels(),
              QList<CusConConnection>({in(AmpUpper2, 0), in(AmpUpper1, 1), in(AmpUpper2, 1), in(AmpUpper1, 2),
                                       in(AmpUpper2, 2), in(AmpUpper1, 3), in(AmpUpper2, 3), in(AmpLower, 0),
                                       in(AmpLower, 1), in(AmpLower, 2), in(AmpLower, 3)}));
    channels.setShowInactive(false);

    // A connection added or removed moves its channel at once.
    model.connectionModel(row)->addConnection(in(AmpLower, 1));
    EXPECT_EQ(channels.rowCount(), 4);
    model.connectionModel(row)->removeAllConnections();
    // Equally named devices tie on an equal address: either may come first.
    const QList<CusConConnection> visible = channels.visibleChannels();
    ASSERT_EQ(visible.size(), 6);
    EXPECT_TRUE(visible.mid(0, 2).contains(in(AmpUpper1, 0)));
    EXPECT_TRUE(visible.mid(0, 2).contains(in(AmpUpper2, 0)));
    EXPECT_EQ(visible.mid(4), QList<CusConConnection>({in(AmpLower, 0), in(AmpLower, 1)}));
}

TEST_F(AvailableChannels, AControlRemovedWithItsConnectionsHidesEveryChannel)
{
    const int row = model.addControl(control("Level", CusConCtlType::Gain));
    channels.setConnectionModel(model.connectionModel(row));
    ASSERT_EQ(channels.rowCount(), 6);
    model.index(row, DefinitionModel::RemoveColumn).data(Tebik::Action).value<QAction *>()->trigger();
    ASSERT_EQ(model.rowCount(), 0);
    EXPECT_EQ(channels.rowCount(), 0);
    EXPECT_TRUE(channels.visibleChannels().isEmpty());
}

} // namespace
