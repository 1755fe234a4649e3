/*
 * Checks a list model that takes over mock amplifiers and shows their names. The fixture makes the
 * devices, and they are named by sending them a submit command, so the name passes through the
 * device's own command handling. The tests then ask the model for rows, text and signals; the text
 * is read from the device on request, not stored when the device is added.
 */
#include "tebil/mock/mockdevicelistmodel.h"

#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebil/mock/amp2mockdevice.h"

#include "amp2fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Amp2Test;

namespace {

class MockDeviceList : public Amp2Fixture
{
protected:
    std::unique_ptr<Tebil::Amp2MockDevice> named(const QString &name)
    {
        std::unique_ptr<Tebil::Amp2MockDevice> d = makeDevice(Amp2Type);
        Tebik::DeviceData data = d->deviceData();
        data.setName(name);
        // The edited copy of the device data goes back as a whole block, and status 0 means the
        // device took it. EXPECT is used because ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_EQ(answerOf(*d, d->commandFactories().first()->submitDeviceData(*data.constBlock(), QByteArray(), false, 0).first()).status, 0u);
        return d;
    }
};

TEST_F(MockDeviceList, RowsFollowTheOrderAddedEachAnnouncedAlone)
{
    Tebil::MockDeviceListModel model;
    EXPECT_EQ(model.rowCount(), 0);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.addDevice(named(QStringLiteral("First")));
    model.addDevice(named(QStringLiteral("Second")));
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(inserted.count(), 2);
    for (int i = 0; i < 2; ++i) {
        // Arguments 1 and 2 of rowsInserted are the first and last new row, so the expected pairs
        // are (0, 0) and (1, 1).
        EXPECT_EQ(inserted.at(i).at(1).toInt(), i);
        EXPECT_EQ(inserted.at(i).at(2).toInt(), i);
    }
    EXPECT_EQ(model.data(model.index(0)).toString(), QStringLiteral("First"));
    EXPECT_EQ(model.data(model.index(1)).toString(), QStringLiteral("Second"));
    EXPECT_FALSE(model.data(model.index(0), Qt::ToolTipRole).isValid());
    EXPECT_THROW(model.deviceAt(2), std::out_of_range);
    EXPECT_THROW(model.deviceAt(-1), std::out_of_range);
}

TEST_F(MockDeviceList, RenamedDeviceShowsItsNewNameWithoutDataChanged)
{
    Tebil::MockDeviceListModel model;
    model.addDevice(named(QStringLiteral("Before")));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    auto *d = static_cast<Tebil::Amp2MockDevice *>(model.deviceAt(0));
    Tebik::DeviceData data = d->deviceData();
    data.setName(QStringLiteral("After"));
    ASSERT_EQ(answerOf(*d, d->commandFactories().first()->submitDeviceData(*data.constBlock(), QByteArray(), false, 0).first()).status, 0u);
    EXPECT_EQ(model.data(model.index(0)).toString(), QStringLiteral("After"));
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
