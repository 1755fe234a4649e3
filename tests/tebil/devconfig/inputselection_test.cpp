/*
 * Checks the list model behind an input selector and the validators for device names and system
 * ids. The model takes a byte array of input codes and names each row in the light of the whole
 * list. The name validator starts with a general length limit and switches to that of a device
 * through setupForDevice().
 */
#include "tebil/devconfig/inputselection.h"

#include "tebik/preset/device/devicetypeid.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

//! Hands out indexes of rows the model does not hold.
struct OpenModel : Tebil::InputSelectorModel
{
    using Tebil::InputSelectorModel::createIndex;
};

} // namespace

TEST(InputSelector, RowsNameAndCodeTheInputs)
{
    OpenModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    EXPECT_EQ(model.rowCount(), 0);

    const QByteArray codes("\x01\x04\x05\x02", 4);
    model.setInputs(codes);
    // An equal list in a separate byte array causes no second reset, so views keep their
    // selection.
    model.setInputs(QByteArray("\x01\x04\x05\x02", 4));
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model.rowCount(), 4);

    // Code 1 reads Analog 1 because 4 and 5 are also in the list, while code 2 reads plain AES
    // because its second input is not. Further down, with code 1 alone, the same row reads Analog.
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), "Analog 1");
    EXPECT_EQ(model.data(model.index(3), Qt::DisplayRole).toString(), "AES");
    EXPECT_EQ(model.data(model.index(1), Qt::UserRole), QVariant(4));
    EXPECT_FALSE(model.data(model.index(1), Qt::ToolTipRole).isValid());
    // Indexes the model does not hold give nothing.
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.createIndex(7, 0), Qt::UserRole).isValid());

    model.setInputs(QByteArray("\x01", 1));
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), "Analog");
}

TEST(DeviceStrings, NameLengthFollowsTheDeviceRule)
{
    Tebil::DeviceStringValidator validator;
    const QString name22(22, QLatin1Char('a'));
    // The text is taken by value because validate() needs a QString it may change.
    const auto state = [&validator](QString text) {
        int pos = 0;
        return validator.validate(text, pos);
    };
    EXPECT_EQ(state(name22), QValidator::Acceptable);
    EXPECT_EQ(state(name22 + "a"), QValidator::Invalid);
    EXPECT_EQ(state(""), QValidator::Intermediate);

    QSignalSpy changed(&validator, &QValidator::changed);
    validator.setupForDevice(Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(130), {1}), 0);
    // The limit moves from 22 to 31 characters, and the signal lets a field holding a text check
    // it again.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(state(QString(31, QLatin1Char('a'))), QValidator::Acceptable);
    EXPECT_EQ(state(QString(32, QLatin1Char('a'))), QValidator::Invalid);
}

TEST(DeviceStrings, ABlankBeingTypedStaysUpToTheNamesLastPlaceAndIsDroppedFromTheNameTaken)
{
    Tebil::DeviceStringValidator validator;
    validator.setupForDevice(Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(176), {1}), 0);
    const QString letters30(30, QLatin1Char('a'));
    struct Case
    {
        QString text;
        QValidator::State state;
        QString taken;
    };
    // A trailing blank is Intermediate because more letters may follow it. 30 letters and one
    // blank fill the 31 places and are still allowed; a second blank makes 32 and is Invalid. A
    // lone blank is refused at once, as no name begins before it.
    const Case cases[] = {
        {QStringLiteral("Rack "), QValidator::Intermediate, QStringLiteral("Rack")},
        {letters30 + " ", QValidator::Intermediate, letters30},
        // Beyond the last place even a blank is refused.
        {letters30 + "  ", QValidator::Invalid, letters30},
        {QStringLiteral(" "), QValidator::Invalid, QString()},
        {QStringLiteral("Rack A"), QValidator::Acceptable, QStringLiteral("Rack A")},
    };
    for (const Case &c : cases) {
        QString text = c.text;
        int pos = 0;
        EXPECT_EQ(validator.validate(text, pos), c.state) << c.text.toStdString();
        // fixup() removes the trailing blanks whatever the state was, so even the refused 32
        // characters come back as the 30 letters.
        validator.fixup(text);
        EXPECT_EQ(text.toStdString(), c.taken.toStdString()) << c.text.toStdString();
    }
}

TEST(SystemIds, ValidatorFollowsTheIdCheck)
{
    Tebil::SystemIdValidator validator(1);
    // An empty id is unfinished rather than wrong, so the user can clear the field and type a new
    // one.
    QString empty;
    int pos = 0;
    EXPECT_EQ(validator.validate(empty, pos), QValidator::Intermediate);
    QString good = QStringLiteral("abc");
    EXPECT_EQ(validator.validate(good, pos), QValidator::Acceptable);
    EXPECT_EQ(good, "abc");
}
