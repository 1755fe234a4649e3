// The sentence over an empty view: where it is drawn in a list as rows come
// and go and as the list scrolls, that it is drawn at all, and a room too
// small for it.

#include "tebik/widgets/overlays/emptyroomhint.h"

#include "tebik/widgets/style/contrast.h"

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

using Tebik::EmptyRoomHint;

namespace {

const QString kSentence = QStringLiteral("Add an entry with the button above to see it here.");

struct HintedList
{
    HintedList()
    {
        view.setModel(&model);
        hint = EmptyRoomHint::belowRows(&view, kSentence);
        view.resize(320, 240);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    void setRows(int count)
    {
        QStringList rows;
        for (int i = 0; i < count; ++i)
            rows << QStringLiteral("Row %1").arg(i);
        model.setStringList(rows);
    }

    QStringListModel model;
    QListView view;
    EmptyRoomHint *hint = nullptr;
};

TEST(EmptyRoomHint, ItIsDrawnInTheRoomTheRowsLeaveAndOnlyWhereItFits)
{
    HintedList list;
    QWidget *viewport = list.view.viewport();
    EXPECT_EQ(list.hint->text(), kSentence);
    EXPECT_TRUE(list.hint->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Without rows: in the middle of the view.
    const QRect alone = list.hint->textRect();
    ASSERT_FALSE(alone.isNull());
    EXPECT_TRUE(viewport->rect().contains(alone));
    EXPECT_LE(qAbs(alone.center().y() - viewport->rect().center().y()), 1);

    // It is drawn: the pixels of its place are not all of one colour.
    const QImage image = list.view.grab().toImage();
    std::set<QRgb> colours;
    const QRect inView = alone.translated(viewport->geometry().topLeft());
    for (int y = inView.top(); y <= inView.bottom(); ++y) {
        for (int x = inView.left(); x <= inView.right(); ++x)
            colours.insert(image.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 1u);

    // Below the last row while there is room, gone once the rows fill the view.
    list.setRows(2);
    const QRect last = list.view.visualRect(list.model.index(1, 0));
    ASSERT_FALSE(list.hint->textRect().isNull());
    EXPECT_GT(list.hint->textRect().top(), last.bottom());
    list.setRows(60);
    EXPECT_TRUE(list.hint->textRect().isNull());

    // Scrolling moves the rows, never the hint off its view.
    list.view.verticalScrollBar()->setValue(list.view.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(list.hint->geometry(), viewport->geometry());
    // Rows gone, the sentence is back in the middle.
    list.setRows(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list.view.verticalScrollBar()->isVisible(); }));
    EXPECT_EQ(list.hint->geometry(), viewport->geometry());
    EXPECT_EQ(list.hint->textRect(), alone);
}

TEST(EmptyRoomHint, AnyAreaGivesItsOwnRoomAndARoomTooSmallShowsNothing)
{
    QWidget area;
    area.resize(400, 300);
    QRect room = area.rect();
    auto *hint = new EmptyRoomHint(&area, [&room] { return room; }, kSentence);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    EXPECT_EQ(hint->geometry(), area.rect());
    EXPECT_TRUE(area.rect().contains(hint->textRect()));

    room = QRect(0, 0, 400, 8);
    EXPECT_TRUE(hint->textRect().isNull());
    room = QRect();
    EXPECT_TRUE(hint->textRect().isNull());
    room = area.rect();
    hint->setText(QString());
    EXPECT_TRUE(hint->textRect().isNull());

    // The hint follows its area's size.
    area.resize(500, 320);
    EXPECT_EQ(hint->geometry(), area.rect());
}

//! An area that goes on drawing lines across the room it leaves, as a plot its grid.
class LinedArea : public QWidget
{
public:
    bool lined = true;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!lined)
            return;
        QPainter painter(this);
        painter.setPen(QPen(Qt::red, 3));
        for (int y = 0; y < height(); y += 7)
            painter.drawLine(0, y, width(), height() - y);
    }
};

TEST(EmptyRoomHint, WhatItsAreaDrawsUnderTheSentenceDoesNotRunThroughIt)
{
    LinedArea area;
    area.resize(400, 300);
    auto *hint = new EmptyRoomHint(&area, [&area] { return area.rect(); }, kSentence);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    const QRect where = hint->textRect();
    ASSERT_FALSE(where.isNull());
    const auto drawn = [&](bool lined) {
        area.lined = lined;
        return area.grab().toImage().copy(where);
    };
    int through = 0;
    const QImage onLines = drawn(true);
    const QImage onNothing = drawn(false);
    for (int y = 0; y < where.height(); ++y) {
        for (int x = 0; x < where.width(); ++x)
            through += onLines.pixel(x, y) != onNothing.pixel(x, y);
    }
    EXPECT_EQ(through, 0) << "pixels of the sentence's place where the lines show through it";
}

TEST(EmptyRoomHint, TheSentenceReadsOnTheColourOfItsArea)
{
    // A placeholder that reads on a view's white base, and three grounds: that base, a window's grey, and a plot
    // canvas styled dark, on which the palette's black text does not read either.
    const QColor placeholder(0x6f, 0x6f, 0x6f);
    struct Case
    {
        QColor ground;
        bool placeholderReads;
    };
    for (const Case &c : {Case{Qt::white, true}, Case{QColor(0xef, 0xef, 0xef), false},
                          Case{QColor(0x03, 0x15, 0x1b), false}}) {
        SCOPED_TRACE(c.ground.name().toStdString());
        QWidget area;
        QPalette palette = area.palette();
        palette.setColor(QPalette::Window, c.ground);
        palette.setColor(QPalette::PlaceholderText, placeholder);
        palette.setColor(QPalette::WindowText, Qt::black);
        area.setPalette(palette);
        area.resize(400, 300);
        auto *hint = new EmptyRoomHint(&area, [&area] { return area.rect(); }, kSentence);
        ASSERT_EQ(Tebik::contrastRatio(placeholder, c.ground) >= 4.5, c.placeholderReads);
        EXPECT_GE(Tebik::contrastRatio(hint->textColour(), c.ground), 4.5) << hint->textColour().name().toStdString();
        if (c.placeholderReads)
            EXPECT_EQ(hint->textColour(), placeholder) << "a placeholder that reads stays as it is";
        else
            EXPECT_NE(hint->textColour(), c.ground.lightness() > 127 ? QColor(Qt::black) : QColor(Qt::white))
                << "a placeholder still, not a text";
    }
}

} // namespace
