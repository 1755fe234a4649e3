#pragma once

// QAction and QAbstractItemModel pointers and lists of QAction pointers
// travel in QVariants through Qt's automatic QObject-pointer meta-types.

namespace Tebik {

//! Roles of the general table delegates, from Qt::UserRole + 256 up.
enum FancyTableRole {
    //! QString: "valuelist", "listmodel", "scalar", "button", "toggle", "menu" or empty.
    CellKind = 512,
    //! QStringList ("valuelist"), QAbstractItemModel pointer ("listmodel") or
    //! QList of QAction pointers ("menu").
    Items = 513,
    //! QVariantList: the item data of a "valuelist", one per text.
    ItemValues = 514,
    //! QAction pointer: what a "button" cell triggers.
    Action = 515,
    //! double from 0 to 1 for progress-bar cells; negative shows plain text.
    Progress = 516,
    Minimum = 518,
    Maximum = 519,
    //! The smallest step of a "scalar" cell.
    Resolution = 520,
    Suffix = 521,
    //! bool: a selected cell shows its text bold in the alert colour.
    AlertWhenSelected = 522,
    //! bool: the row's cells are drawn with one frame around them.
    Framed = 523,
};

/*!
 * Roles of the EQ and filter tables, from Qt::UserRole up. The tree table
 * models answer them under these names; the table delegates read the editor
 * kind, the index-widget kind ("remove" or a check box), the range, step and
 * suffix of "scalar" cells, the texts and values of "valuelist" cells, and
 * the band number, highlight and sample rate of a row.
 */
enum EqTableRole {
    //! int: the position of a value-list item's value in its list.
    ValueIndexRole = 256,
    EditorKindRole = 257,
    ButtonStyleRole = 258,
    MinimumRole = 259,
    MaximumRole = 260,
    StepRole = 261,
    UnitSuffixRole = 262,
    ValueListRole = 263,
    ValueListDataRole = 264,
    //! The item's value as stored.
    RawValueRole = 265,
    //! int: the row, which is also the EQ id of a band.
    RowRole = 266,
    //! bool: the row is the band hovered in the EQ plot.
    HighlightedRole = 267,
    //! double: the preset's sample rate in Hz.
    SampleRateRole = 268,
};

} // namespace Tebik
