/*
 * Checks the starting colours and sizes of the editor style record, and that a list model built
 * beforehand reads the weak colour from the shared record when asked, not from a copy taken at
 * construction.
 */
#include "tebik/widgets/style/preseteditorstyle.h"

#include "tebil/db/models/flatextrarowmeasurementlistmodel.h"
#include "tebik/style/liststyle.h"

#include "testutil.h"

#include <QStandardItemModel>

TEST(PresetEditorStyle, InitialValuesAndFlatRowColour)
{
    const Tebik::PresetEditorStyle initial = Tebik::defaultTableHighlight();
    EXPECT_EQ(initial.alertColour, QColor(Qt::red));
    EXPECT_EQ(initial.weakColour, QColor(Qt::gray));
    EXPECT_TRUE(initial.numberIcons.isEmpty());
    EXPECT_EQ(initial.iconExtent, 14);
    EXPECT_EQ(initial.markerExtent, 14);

    QStandardItemModel measurements(1, 3);
    Tebil::FlatExtraRowMeasurementListModel flat(&measurements);

    // The shell sets the weak colour after loading the style; the list's Flat
    // row follows the record from then on.
    Tebik::PresetEditorStyle &style = Tebik::PresetEditorStyle::instance();
    EXPECT_EQ(style.weakColour, QColor(Qt::gray));
    style.weakColour = QColor::fromHsv(37, 5, 70);
    EXPECT_EQ(flat.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor::fromHsv(37, 5, 70));
    EXPECT_EQ(&Tebik::PresetEditorStyle::instance(), &style);

    // The record is shared by the whole process, so grey goes back here; otherwise the check for
    // grey above fails on a repeated run.
    style.weakColour = QColor(Qt::gray);
}
