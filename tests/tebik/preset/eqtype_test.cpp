/*
 * Checks the names of filter and input types, their debug text and their registration with the Qt
 * meta type system. Two small helpers hide the Qt version and the QDebug set-up from the tests.
 */
#include "tebik/preset/signal/eqtype.h"
#include "tebik/preset/signal/inputtype.h"

#include "testutil.h"

#include <QMetaType>
#include <QVariant>

namespace {

// The lookup goes by name at run time, so it finds a type only once it has been registered.
bool isRegistered(const char *name)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QMetaType::fromName(name).isValid();
#else
    return QMetaType::type(name) != QMetaType::UnknownType;
#endif
}

template <typename T>
QString debugText(T value)
{
    QString text;
    // The temporary QDebug is destroyed at the end of the statement, so the text is complete
    // before it is returned. nospace() keeps a trailing blank out of it.
    QDebug(&text).nospace() << value;
    return text;
}

TEST(ConstantsEqInputTypes, Names)
{
    EXPECT_EQ(Tebik::eqtypeName(0), QStringLiteral("Low Pass 6"));
    EXPECT_EQ(Tebik::eqtypeName(E::Bell), QStringLiteral("Bell"));
    EXPECT_EQ(Tebik::eqtypeName(10), QStringLiteral("Allpass 12"));
    EXPECT_EQ(Tebik::inputtypeName(0), QStringLiteral("User1"));
    EXPECT_EQ(Tebik::inputtypeName(16), QStringLiteral("Off"));
    EXPECT_EQ(Tebik::inputtypeName(17), QStringLiteral("User3"));
    EXPECT_EQ(Tebik::inputtypeName(39), QStringLiteral("DanteSum5678"));
    for (int outside : {-1, 11})
        EXPECT_TRUE(Tebik::eqtypeName(outside).isEmpty()) << outside;
    for (int outside : {-1, 40})
        EXPECT_TRUE(Tebik::inputtypeName(outside).isEmpty()) << outside;
}

TEST(ConstantsEqInputTypes, DebugOutput)
{
    EXPECT_EQ(debugText(Tebik::Eqtype(4)), QStringLiteral("E::Eqtype(Bell)"));
    EXPECT_EQ(debugText(Tebik::Eqtype(10)), QStringLiteral("E::Eqtype(Allpass 12)"));
    EXPECT_EQ(debugText(Tebik::Inputtype(16)), QStringLiteral("E::Inputtype(Off)"));
    EXPECT_EQ(debugText(Tebik::Inputtype(39)), QStringLiteral("E::Inputtype(DanteSum5678)"));
    // A value without a name is printed as its number, while the name functions return an empty
    // string for it.
    EXPECT_EQ(debugText(Tebik::Eqtype(42)), QStringLiteral("E::Eqtype(42)"));
    EXPECT_EQ(debugText(Tebik::Inputtype(-3)), QStringLiteral("E::Inputtype(-3)"));
}

TEST(ConstantsEqInputTypes, DebugOutputRestoresStreamState)
{
    // Default streams keep spacing and quoting for the pieces after ours.
    QString text;
    QDebug(&text) << Tebik::Eqtype(4) << QStringLiteral("x");
    EXPECT_EQ(text, QStringLiteral("E::Eqtype(Bell) \"x\" "));
}

TEST(ConstantsEqInputTypes, MetaTypes)
{
    // The names are looked up before fromValue() and qMetaTypeId() below, which can register
    // Eqtype themselves and hide a missing registration.
    for (const char *name : {"Tebik::Eqtype", "Tebik::Inputtype", "QList<Tebik::Inputtype>"})
        EXPECT_TRUE(isRegistered(name)) << name;
    const QVariant v = QVariant::fromValue(Tebik::Eqtype(5));
    EXPECT_EQ(v.userType(), qMetaTypeId<Tebik::Eqtype>());
    EXPECT_EQ(v.value<Tebik::Eqtype>(), E::LowShelf6);
}

} // namespace
