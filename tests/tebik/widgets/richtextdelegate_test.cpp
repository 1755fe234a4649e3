/*
 * Measures and paints model text through the delegate directly, without a view. Each test builds a
 * one-column model and a style option, then compares size hints with one another or counts painted
 * pixels. Heights are compared as relations, not as fixed pixel numbers, because they depend on
 * the font of the platform.
 */
#include "tebik/widgets/richtextdelegate.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace {

// The width is what the tests vary, since it decides where text wraps. The height of 20 is just
// the cell's rectangle; the size hints may exceed it.
QStyleOptionViewItem cellOption(int width)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 20);
    option.state = QStyle::State_Enabled;
    return option;
}

TEST(RichTextDelegate, HeightFollowsTheLinesOfTheMarkup)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("one line")));
    model.appendRow(new QStandardItem(QStringLiteral("one<br/>two<br/>three")));
    model.appendRow(new QStandardItem(QStringLiteral("one\n\ntwo\n\nthree")));
    // The constructor argument picks how the text is read: 0 as HTML, 1 as Markdown. The third row
    // tells them apart, as HTML folds its line breaks into blanks.
    const Tebik::RichTextDelegate html(0);
    const Tebik::RichTextDelegate markdown(1);

    const QSize oneLine = html.sizeHint(cellOption(400), model.index(0, 0));
    const QSize threeLines = html.sizeHint(cellOption(400), model.index(1, 0));
    EXPECT_GT(oneLine.width(), 0);
    EXPECT_GT(threeLines.height(), 2 * oneLine.height());
    // Three paragraphs in Markdown, one line when read as HTML.
    EXPECT_GT(markdown.sizeHint(cellOption(400), model.index(2, 0)).height(), 2 * oneLine.height());
    EXPECT_EQ(html.sizeHint(cellOption(400), model.index(2, 0)).height(), oneLine.height());
}

TEST(RichTextDelegate, NarrowCellsWrapTheText)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("several words that need more than one line in a narrow cell")));
    const Tebik::RichTextDelegate html(0);
    // 2000 pixels leave room for the sentence on one line, while 80 force it to break.
    const QSize wide = html.sizeHint(cellOption(2000), model.index(0, 0));
    const QSize narrow = html.sizeHint(cellOption(80), model.index(0, 0));
    EXPECT_GT(narrow.height(), wide.height());
}

TEST(RichTextDelegate, PaintsTheTextIntoTheCell)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("<b>XXXX</b>")));
    const Tebik::RichTextDelegate html(0);
    QImage image(200, 40, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so without the fill the dark pixels counted later would
    // mean nothing.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        QStyleOptionViewItem option = cellOption(200);
        option.palette.setColor(QPalette::Text, Qt::black);
        html.paint(&painter, option, model.index(0, 0));
    }
    // Counts pixels darker than mid grey. Asking for more than 20 leaves room for different fonts
    // and smoothing, yet fails on an empty cell.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_GT(dark, 20);
    // The bottom right corner lies in row 39, below the cell, which ends at row 19.
    EXPECT_EQ(qGray(image.pixel(199, 39)), 255) << "nothing drawn outside the text";
}

} // namespace
