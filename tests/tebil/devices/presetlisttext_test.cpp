#include "tebil/devices/presetlisttext.h"

#include "testutil.h"

#include "tebik/binpreset/infolists/presetinfolist.h"

#include <QBuffer>

TEST(FileTexts, HexByteText)
{
    EXPECT_EQ(Tebik::hexByteText(1), QStringLiteral("0x01"));
    EXPECT_EQ(Tebik::hexByteText(10), QStringLiteral("0x0a"));
    EXPECT_EQ(Tebik::hexByteText(255), QStringLiteral("0xff"));
    EXPECT_EQ(Tebik::hexByteText(300), QStringLiteral("0x12c"));
}

TEST(FileTexts, PresetListRowsCarryBankAndPosition)
{
    Tebik::PresetInfoList list;
    Tebik::PresetInfoList::Entry first;
    first.index = Tebik::PresetInfoList::Index(10, false, 1);
    first.name = QStringLiteral("Name");
    Tebik::PresetInfoList::Entry second;
    second.index = Tebik::PresetInfoList::Index(0, false, 0);
    second.name = QStringLiteral("Zwölf");
    list.appendComponent({first, second}, -1);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Tebik::writePresetListText(list, &buffer);
    EXPECT_EQ(QString::fromUtf8(buffer.data()),
              QStringLiteral("#\tBank\tIndex\tName\n1\t0x01\t0x0a\tName\n2\t0x00\t0x00\tZwölf\n"));
}

TEST(FileTexts, PresetListWithoutComponentsIsMarkedInvalid)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Tebik::writePresetListText(Tebik::PresetInfoList(), &buffer);
    EXPECT_EQ(buffer.data(), QByteArrayLiteral("#\tBank\tIndex\tName\nERROR: Exported Preset List invalid!\n"));
}
