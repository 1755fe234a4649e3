/*
 * Drives the voltage editor and reads its volts box and the two boxes showing the same voltage as
 * dBV and dBu. Values are set by call or typed as keys, and the level boxes must follow. Watching
 * valueChanged shows that typed volts are emitted once, on Return, and that the level boxes emit
 * nothing.
 */
#include "testutil.h"

#include "tebik/widgets/editors/voltageeditor.h"

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QTest>

using Tebik::AbstractPresetValueEditor;
using Tebik::VoltageEditor;

TEST(VoltageEditor, LevelBoxesFollowTheVoltage)
{
    // dBV is 20 * log10(volts), and dBu lies about 2.218 above it: 0.5 V gives -6.02 and -3.80,
    // shown with one decimal.
    const struct
    {
        double volts;
        QString dbv, dbu;
    } cases[] = {
        {1.0, QStringLiteral("0.0 dBV"), QStringLiteral("2.2 dBu")},
        {10.0, QStringLiteral("20.0 dBV"), QStringLiteral("22.2 dBu")},
        {0.5, QStringLiteral("-6.0 dBV"), QStringLiteral("-3.8 dBu")},
    };
    VoltageEditor editor;
    // A new editor stands at 1 V, which is 0 dBV.
    EXPECT_EQ(editor.dbvBox()->text(), QStringLiteral("0.0 dBV")) << "before any value";
    EXPECT_EQ(editor.dbuBox()->text(), QStringLiteral("2.2 dBu"));
    for (const auto &c : cases) {
        editor.setValue(c.volts);
        EXPECT_DOUBLE_EQ(editor.numericValue(), c.volts);
        EXPECT_EQ(editor.dbvBox()->text(), c.dbv) << c.volts;
        EXPECT_EQ(editor.dbuBox()->text(), c.dbu) << c.volts;
    }
}

TEST(VoltageEditor, RangeLimitsEveryBox)
{
    VoltageEditor editor;
    editor.setRange(0.1, 100);
    EXPECT_DOUBLE_EQ(editor.voltsBox()->minimum(), 0.1);
    EXPECT_DOUBLE_EQ(editor.voltsBox()->maximum(), 100);
    EXPECT_DOUBLE_EQ(editor.dbvBox()->minimum(), -20);
    EXPECT_DOUBLE_EQ(editor.dbvBox()->maximum(), 40);
    // The exact limit is -20 + 2.218 = -17.782; the tolerance admits it rounded or not.
    EXPECT_NEAR(editor.dbuBox()->minimum(), -17.8, 0.05);
    EXPECT_NEAR(editor.dbuBox()->maximum(), 42.2, 0.05);

    // 500 V is clamped to the maximum, and the level follows the clamped value: 40.0 dBV, not
    // 54.0.
    editor.setValue(500);
    EXPECT_DOUBLE_EQ(editor.numericValue(), 100);
    EXPECT_EQ(editor.dbvBox()->text(), QStringLiteral("40.0 dBV"));
}

TEST(VoltageEditor, TypedValueIsEmittedOnceAfterTheLevelsFollowed)
{
    VoltageEditor editor;
    editor.show();
    QStringList levelsAtEmission;
    QList<QVariant> emitted;
    // The level text is read inside the slot because only there does it show that the boxes were
    // updated before the signal went out.
    QObject::connect(&editor, &AbstractPresetValueEditor::valueChanged, [&](const QVariant &value) {
        emitted << value;
        levelsAtEmission << editor.dbvBox()->text();
    });

    QDoubleSpinBox *volts = editor.voltsBox();
    volts->setFocus();
    // Selected text is replaced by the typing, so the box holds 10 and not digits added to the old
    // value.
    volts->selectAll();
    QTest::keyClicks(volts, QStringLiteral("10"));
    EXPECT_TRUE(emitted.isEmpty()) << "no emission while typing";
    QTest::keyClick(volts, Qt::Key_Return);

    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(emitted.at(0).userType(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(emitted.at(0).toDouble(), 10.0);
    EXPECT_EQ(levelsAtEmission, QStringList{QStringLiteral("20.0 dBV")});
}

TEST(VoltageEditor, LevelBoxesNeverReachThePreset)
{
    VoltageEditor editor;
    editor.show();
    QSignalSpy emitted(&editor, &AbstractPresetValueEditor::valueChanged);
    for (QDoubleSpinBox *box : {editor.dbvBox(), editor.dbuBox()}) {
        EXPECT_TRUE(box->isReadOnly());
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("12"));
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Up);
        // Read-only stops keys but not setValue(), so this changes the box itself and must still
        // leave the editor's value alone.
        box->setValue(box->value() + 3);
    }
    EXPECT_EQ(emitted.count(), 0);
    EXPECT_DOUBLE_EQ(editor.numericValue(), 1.0);
}

TEST(VoltageEditor, ReadOnlyHidesTheArrows)
{
    VoltageEditor editor;
    editor.setReadOnly(true);
    EXPECT_TRUE(editor.voltsBox()->isReadOnly());
    EXPECT_EQ(editor.voltsBox()->buttonSymbols(), QAbstractSpinBox::NoButtons);
    // Switching back must restore the arrows as well as the editing.
    editor.setReadOnly(false);
    EXPECT_FALSE(editor.voltsBox()->isReadOnly());
    EXPECT_EQ(editor.voltsBox()->buttonSymbols(), QAbstractSpinBox::UpDownArrows);
}
