// Copying EQs between the inputs of an amplifier-module default preset:
// which siblings are offered, the room rule and the three copy modes.
#include "presetmanagerfixture.h"

#include "tebil/designer/siblingeqcopy.h"
#include "tebil/devpresets/defaultdeveloperpresets.h"

#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QAbstractItemModelTester>

namespace {

using DesignerTest::addr;

// Works on input 0 to 2 of a preset held outside the preset list. EQs are identified by their
// gain, so a test can tell a copied EQ from one that stayed.
class SiblingEqs : public DesignerTest::PresetManagerTest
{
protected:
    void SetUp() override
    {
        PresetManagerTest::SetUp();
        openDefaultsOnly();
        mPreset = defaultPreset(141, 2);
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests may
        // use mPreset without checking it.
        ASSERT_TRUE(mPreset);
        mPreset->deviceItem()->setChildCount(QStringLiteral("input"), 3);
        // The limit comes from the preset's own description, so the room tests follow it if it
        // changes. They subtract up to 6 from it, hence the lower bound below.
        mMaxEqs = input(0)->description()->childSpec(QStringLiteral("eq")).maxElements;
        ASSERT_GE(mMaxEqs, 8);
    }

    // The item belongs to mPreset and must not outlive it. The method is const, yet the item it
    // returns can be modified.
    Tebik::TreeItem *input(int i) const { return mPreset->deviceItem()->child(QStringLiteral("input"), i); }

    //! The input's EQs become one per letter: 'm' a master EQ, 'r' a room EQ; each gets its position + base as gain.
    void setEqs(int i, const QString &kinds, double base = 0.0)
    {
        Tebik::TreeItem *channel = input(i);
        channel->setChildCount(QStringLiteral("eq"), kinds.size());
        for (int k = 0; k < kinds.size(); ++k) {
            Tebik::TreeItem *eq = channel->child(QStringLiteral("eq"), k);
            // Any letter other than 'r' counts as a master EQ. Kind and gain are both set for
            // every EQ, so nothing from an earlier call shows through: "mrm" with base 10 reads
            // back as "m10 r11 m12".
            eq->child(QStringLiteral("is-special"))->setValue(kinds.at(k) == QLatin1Char('r'));
            eq->child(QStringLiteral("gain"))->setValue(base + k);
        }
    }

    //! "m1 r2 ...": kind and gain of every EQ of the input.
    QString eqs(int i) const
    {
        QStringList parts;
        for (const Tebik::TreeItem *eq : input(i)->children(QStringLiteral("eq")))
            parts.append(QStringLiteral("%1%2")
                             .arg(eq->childFlag(QStringLiteral("is-special"), false) ? 'r' : 'm')
                             .arg(eq->childValue(QStringLiteral("gain")).toDouble()));
        // An input without EQs gives an empty string, which the check for an empty source relies
        // on.
        return parts.join(QLatin1Char(' '));
    }

    std::unique_ptr<Tebik::DPreset> mPreset;
    int mMaxEqs = 0;
};

} // namespace

TEST_F(SiblingEqs, ListsEveryOtherChannelOfTheKind)
{
    // The source channel has no row of its own, so row and channel number part after it: with
    // input 1 as source, row 1 is input 2. The user role carries the channel number.
    SiblingListModel model(mPreset.get(), Tebik::deviceInputAddr(1), EqCopyMode::all);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0).data(Qt::UserRole).toInt(), 0);
    EXPECT_EQ(model.index(1).data(Qt::UserRole).toInt(), 2);
    EXPECT_EQ(model.siblings(), (QList<Tebik::TIAddr>{Tebik::deviceInputAddr(0), Tebik::deviceInputAddr(2)}));
    EXPECT_FALSE(model.index(0).data().toString().isEmpty());
    EXPECT_TRUE(model.flags(model.index(1)) & Qt::ItemIsSelectable);

    SiblingListModel outputs(mPreset.get(), Tebik::deviceOutputAddr(0), EqCopyMode::all);
    ASSERT_EQ(outputs.rowCount(), 1);
    EXPECT_EQ(outputs.index(0).data().toString(), QStringLiteral("Out 2"));
}

TEST_F(SiblingEqs, ChannelsWithoutRoomCannotBeChosen)
{
    // With a limit of 16, say, input 0 holds 6 room EQs, input 1 holds 11 masters, and input 2
    // holds 10 masters and 2 room EQs.
    setEqs(0, QString(6, QLatin1Char('r')));
    setEqs(1, QString(mMaxEqs - 5, QLatin1Char('m')));
    setEqs(2, QString(mMaxEqs - 6, QLatin1Char('m')) + QStringLiteral("rr"));

    // Row 0 is input 1 and row 1 is input 2. In the example the 11 masters of input 1 leave 5
    // places for 6 EQs, while the 10 masters of input 2 leave exactly 6.
    SiblingListModel rooms(mPreset.get(), Tebik::deviceInputAddr(0), EqCopyMode::special);
    EXPECT_EQ(rooms.neededEqs(), 6);
    EXPECT_FALSE(rooms.hasEnoughFreeEqs(0));
    EXPECT_EQ(rooms.index(0).data(Qt::ToolTipRole).toString(), QStringLiteral("Channel doesn't have enough free EQs"));
    EXPECT_FALSE(rooms.flags(rooms.index(0)) & (Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    // The room EQs of a target are replaced, so they need no room of their own.
    EXPECT_TRUE(rooms.hasEnoughFreeEqs(1));
    EXPECT_TRUE(rooms.index(1).data(Qt::ToolTipRole).toString().isEmpty());

    SiblingListModel all(mPreset.get(), Tebik::deviceInputAddr(0), EqCopyMode::all);
    EXPECT_TRUE(all.hasEnoughFreeEqs(0));
    // Now input 1 is the source and row 0 is input 0. Of 16 places its 6 room EQs leave 10, one
    // short of the 11 needed; the 2 room EQs of input 2 leave 14.
    SiblingListModel masters(mPreset.get(), Tebik::deviceInputAddr(1), EqCopyMode::regular);
    EXPECT_EQ(masters.neededEqs(), mMaxEqs - 5);
    EXPECT_FALSE(masters.hasEnoughFreeEqs(0)) << "6 room EQs stay";
    EXPECT_TRUE(masters.hasEnoughFreeEqs(1)) << "2 room EQs stay";
}

TEST_F(SiblingEqs, ModesReplaceOnlyTheirKindOfEq)
{
    struct Row
    {
        int mode;
        QString target;
    };
    // The source is m0 r1 m2 r3 and the target m10 r11 m12. Copying room EQs drops r11, keeps both
    // masters in front and appends r1 and r3; copying masters keeps r11 and appends m0 and m2.
    const QList<Row> rows{
        {EqCopyMode::special, QStringLiteral("m10 m12 r1 r3")},
        {EqCopyMode::regular, QStringLiteral("r11 m0 m2")},
        {EqCopyMode::all, QStringLiteral("m0 r1 m2 r3")},
    };
    for (const Row &row : rows) {
        // Both inputs are set anew for each mode because the copy changes the target, and the next
        // row would otherwise start from its result.
        setEqs(0, QStringLiteral("mrmr"));
        setEqs(1, QStringLiteral("mrm"), 10);
        copyEqsToSibling(mPreset.get(), Tebik::deviceInputAddr(0), Tebik::deviceInputAddr(1), row.mode);
        EXPECT_EQ(eqs(1), row.target) << row.mode;
        EXPECT_EQ(eqs(0), QStringLiteral("m0 r1 m2 r3"));
    }

    // An empty source is copied like any other: in the mode for all EQs it clears the target.
    setEqs(0, QString());
    setEqs(2, QStringLiteral("mr"));
    copyEqsToSibling(mPreset.get(), Tebik::deviceInputAddr(0), Tebik::deviceInputAddr(2), EqCopyMode::all);
    EXPECT_TRUE(eqs(2).isEmpty());
}
