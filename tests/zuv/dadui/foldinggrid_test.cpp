// The folding grid of the control strips: for each way to lie, the size it
// tells is the size the strip takes, groups spanning columns and rows of
// unlike heights included, and the fold for a room is the first way that
// fits it.

#include "zuv/dadui/foldinggrid.h"

#include <QHBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using Zuv::Dad::FoldingGrid;
using Cell = FoldingGrid::Cell;

//! A group of one widget of a fixed size.
QLayoutItem *group(QWidget *strip, const QSize &size)
{
    auto *widget = new QWidget(strip);
    widget->setFixedSize(size);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(widget);
    return row;
}

//! A wide group over two others, which keep together on the left; the last column takes what they leave.
const FoldingGrid::Way wideOverTwo{
    {Cell{0, 0, 2, Qt::AlignLeft}, Cell{1, 0, 1, Qt::AlignLeft}, Cell{1, 1, 1, Qt::AlignLeft}}, 1};

TEST(FoldingGrid, EachWayIsAsLargeAsItSaysAndTheFirstThatFitsIsTaken)
{
    QWidget canvas;
    auto *strip = new QWidget(&canvas);
    // Groups of unlike heights; the lower row of the second way is wider than the group over it.
    const QVector<QLayoutItem *> groups{group(strip, {150, 20}), group(strip, {100, 34}), group(strip, {90, 25})};
    const QVector<FoldingGrid::Way> ways{
        {{Cell{0, 0}, Cell{0, 1}, Cell{0, 2}}},
        wideOverTwo,
        {{Cell{0, 0, 1, Qt::AlignLeft}, Cell{1, 0, 1, Qt::AlignLeft}, Cell{2, 0, 1, Qt::AlignLeft}}},
    };
    FoldingGrid grid(strip, groups, ways, QMargins(3, 4, 5, 6), 10, 7);
    canvas.show();
    const QSize expected[] = {
        {3 + 150 + 10 + 100 + 10 + 90 + 5, 4 + 34 + 6},
        {3 + 100 + 10 + 90 + 5, 4 + 20 + 7 + 34 + 6},
        {3 + 150 + 5, 4 + 20 + 7 + 34 + 7 + 25 + 6},
    };
    for (int way = 0; way < 3; ++way) {
        grid.setFold(way);
        EXPECT_EQ(grid.fold(), way);
        EXPECT_EQ(grid.sizeIn(way), expected[way]) << way;
        EXPECT_EQ(strip->size(), grid.sizeIn(way)) << way;
        EXPECT_EQ(grid.foldFor(grid.sizeIn(way).width()), way) << way;
    }
    EXPECT_EQ(grid.foldFor(1), 2) << "the last where none fits";
}

TEST(FoldingGrid, WhatASpanningGroupNeedsMoreGoesToTheStretchColumn)
{
    QWidget canvas;
    auto *strip = new QWidget(&canvas);
    const QVector<QLayoutItem *> groups{group(strip, {300, 20}), group(strip, {60, 34}), group(strip, {90, 25})};
    FoldingGrid grid(strip, groups, {{{Cell{0, 0}, Cell{0, 1}, Cell{0, 2}}}, wideOverTwo}, QMargins(3, 4, 5, 6), 10, 7);
    canvas.show();
    grid.setFold(1);
    EXPECT_EQ(strip->size(), QSize(3 + 300 + 5, 4 + 20 + 7 + 34 + 6));
    EXPECT_EQ(strip->size(), grid.sizeIn(1));
    const QList<QWidget *> widgets = strip->findChildren<QWidget *>();
    ASSERT_EQ(widgets.size(), 3);
    EXPECT_EQ(widgets.at(1)->x(), widgets.at(0)->x());
    EXPECT_EQ(widgets.at(2)->x(), widgets.at(1)->geometry().right() + 1 + 10) << "the groups below keep together";
}

} // namespace
