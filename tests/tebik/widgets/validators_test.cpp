/*
 * Feeds fixed texts to the address, netmask and name validators and compares the state each
 * returns. A shared helper runs validate() and also checks that text and cursor come back
 * unchanged. The address and netmask tables mix plain text with input mask text, in which an
 * underscore is a position not filled yet. The name tests go on to fixup(), called directly and
 * then by a line edit on Return.
 */
#include "testutil.h"

#include "tebik/widgets/inputs/ipvalidator.h"
#include "tebik/widgets/inputs/namevalidator.h"
#include "tebik/widgets/inputs/netmaskvalidator.h"

#include <QLineEdit>
#include <QTest>

namespace {

struct Case
{
    const char *input;
    QValidator::State state;
};

// validate() takes both arguments by non-const reference, hence the locals. The position is only a
// marker to compare afterwards and lies past the end of the empty text.
QValidator::State check(const QValidator &validator, const QString &text)
{
    QString input = text;
    int position = 3;
    const QValidator::State state = validator.validate(input, position);
    // The validators work on a copy.
    EXPECT_EQ(input, text);
    EXPECT_EQ(position, 3);
    return state;
}

} // namespace

TEST(IpValidator, RatesMaskedAndPlainAddresses)
{
    const Tebik::IpValidator validator;
    // Blanks in a group are dropped and a wholly blank group counts as 0, so "10.0_.___.1__" is
    // rated as 10.0.0.1. All zeros or all blanks is merely Intermediate, while an empty text is
    // Invalid.
    const Case cases[] = {
        {"192.168.___.___", QValidator::Acceptable}, {"192.168.1.10", QValidator::Acceptable},
        {"192.168.001.010", QValidator::Acceptable}, {"10.0_.___.1__", QValidator::Acceptable},
        {"0.0.0.0", QValidator::Intermediate},       {"___.___.___.___", QValidator::Intermediate},
        {"256.1.1.1", QValidator::Invalid},          {"1.2.3.4.5", QValidator::Invalid},
        {"abc", QValidator::Invalid},                {"::1", QValidator::Invalid},
        {"", QValidator::Invalid},
    };
    for (const Case &c : cases)
        EXPECT_EQ(check(validator, QString::fromLatin1(c.input)), c.state) << c.input;
}

TEST(IpValidator, NormalizedAddressRewritesOnlyDottedQuads)
{
    // Leading zeros are dropped and the group stays decimal: 010 becomes 10, not octal 8.
    EXPECT_EQ(Tebik::IpValidator::normalizedAddress(QStringLiteral("010.001.000.255")), QStringLiteral("10.1.0.255"));
    EXPECT_EQ(Tebik::IpValidator::normalizedAddress(QStringLiteral("256.1.1.1")), QStringLiteral("256.1.1.1"));
    EXPECT_EQ(Tebik::IpValidator::normalizedAddress(QStringLiteral("host")), QStringLiteral("host"));
    EXPECT_EQ(Tebik::IpValidator::withoutMaskBlanks(QStringLiteral("192.16_.___.1__")), QStringLiteral("192.16.0.1"));
}

TEST(NetmaskValidator, AcceptsContiguousPrefixesOneToThirty)
{
    const Tebik::NetmaskValidator validator;
    const Case cases[] = {
        {"255.255.255.0", QValidator::Acceptable},     {"128.0.0.0", QValidator::Acceptable},
        {"255.255.255.252", QValidator::Acceptable},   {"255.255.___.___", QValidator::Acceptable},
        {"255.0.255.0", QValidator::Intermediate},     {"255.255.255.254", QValidator::Intermediate},
        {"255.255.255.255", QValidator::Intermediate}, {"0.0.0.0", QValidator::Intermediate},
        {"0.0.0.1", QValidator::Intermediate},         {"256.0.0.0", QValidator::Invalid},
        {"mask", QValidator::Invalid},
    };
    for (const Case &c : cases)
        EXPECT_EQ(check(validator, QString::fromLatin1(c.input)), c.state) << c.input;
}

TEST(NameValidator, FitsALatin1FieldOfNineteen)
{
    const Tebik::NameValidator validator(19);
    // The limit reported is 19, yet the longest name accepted has 18 characters.
    EXPECT_EQ(validator.maximumLength(), 19);
    EXPECT_EQ(check(validator, QString(18, QLatin1Char('a'))), QValidator::Acceptable);
    EXPECT_EQ(check(validator, QStringLiteral("Gr\u00fcn")), QValidator::Acceptable);
    EXPECT_EQ(check(validator, QString(19, QLatin1Char('a'))), QValidator::Invalid);
    // The euro sign lies outside Latin-1, unlike the u umlaut accepted above.
    EXPECT_EQ(check(validator, QStringLiteral("Stage \u20ac")), QValidator::Invalid);
    EXPECT_EQ(check(validator, QString()), QValidator::Intermediate);

    // Collapsing the blanks leaves 21 characters, and the cut to 18 drops the last "t" along with
    // the euro sign.
    QString tooLong = QStringLiteral("  Front   of house left \u20ac");
    validator.fixup(tooLong);
    EXPECT_EQ(tooLong, QStringLiteral("Front of house lef"));
    QString euro = QStringLiteral("Stage \u20ac");
    validator.fixup(euro);
    EXPECT_EQ(euro, QStringLiteral("Stage ?"));
}

TEST(NameValidator, LineEditCutsAPastedLongNameOnReturn)
{
    QLineEdit edit;
    edit.setValidator(new Tebik::NameValidator(19, &edit));
    edit.setText(QStringLiteral("short"));
    EXPECT_TRUE(edit.hasAcceptableInput());
    // setText() keeps a text the validator calls Invalid. Return then makes the line edit call
    // fixup(), which cuts the 25 characters to 18.
    edit.setText(QString(25, QLatin1Char('x')));
    EXPECT_FALSE(edit.hasAcceptableInput());
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QString(18, QLatin1Char('x')));
}
