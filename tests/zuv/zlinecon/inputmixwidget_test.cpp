// The input mix widget offscreen over a preset of the amplifier type of the
// real configuration repository: clicks through the routing delegate, hover
// tracking on the viewport and the caption's place.
#include "zuv/zlinecon/routing/inputmixwidget.h"

#include "archivefixture.h"
#include "waituntil.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebil/zlinecon/inputmixmodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QHoverEvent>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using Tebik::TIAddr;
using ZlineCon::InputMixModel;

namespace {

QString widgetTag(const char *t)
{
    return QString::fromLatin1(t);
}

//! Three channels on AnalogSum, Off and Dante3.
std::unique_ptr<Tebik::DPreset> widgetPreset()
{
    std::unique_ptr<Tebik::DPreset> preset = Tebil::createDefaultPresetForType(
        &ArchiveFixture::repository(), Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1}));
    preset->setChildCount(TIAddr{widgetTag("device")}, widgetTag("input"), 3);
    const int types[] = {E::AnalogSum, E::Off, E::Dante3};
    for (int i = 0; i < 3; ++i)
        preset->setValue(Tebik::deviceInputAddr(i).child(widgetTag("inputtype")), types[i]);
    return preset;
}

int inputTypeOf(const Tebik::DPreset &preset, int channel)
{
    return preset.value(Tebik::deviceInputAddr(channel).child(widgetTag("inputtype"))).toInt();
}

struct ShownMix
{
    ShownMix()
    {
        widget.resize(600, 300);
        widget.readPreset(*preset);
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }

    QPoint cellCentre(int row, int column) const
    {
        return widget.view()->visualRect(widget.model()->index(row, column)).center();
    }

    void hover(QEvent::Type type, const QPoint &pos)
    {
        QHoverEvent event(type, pos, QPoint(-1, -1));
        QApplication::sendEvent(widget.view()->viewport(), &event);
    }

    QList<QModelIndex> hoveredCells() const
    {
        QList<QModelIndex> cells;
        const InputMixModel *model = widget.model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                if (model->data(model->index(row, column), InputMixModel::HoverRole) == 2)
                    cells << model->index(row, column);
            }
        }
        return cells;
    }

    std::unique_ptr<Tebik::DPreset> preset = widgetPreset();
    ZlineCon::InputMixWidget widget;
};

} // namespace

TEST(InputMixWidget, ClicksOnEnabledCellsTickAndDisabledCellsStayPut)
{
    ShownMix mix;
    QWidget *viewport = mix.widget.view()->viewport();
    // Row 0 holds AnalogSum: A3 lies in another pair, a press there writes nothing.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, mix.cellCentre(0, 2));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, mix.cellCentre(0, 0));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, mix.cellCentre(1, 5));
    mix.widget.writePreset(*mix.preset);
    EXPECT_EQ(inputTypeOf(*mix.preset, 0), int(E::Analog2));
    EXPECT_EQ(inputTypeOf(*mix.preset, 1), int(E::Aes2));

    // Without network inputs the Dante3 row moves to A2 with one click.
    mix.widget.setNetworkInputsAvailable(false);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, mix.cellCentre(2, 10));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, mix.cellCentre(2, 1));
    mix.widget.writePreset(*mix.preset);
    EXPECT_EQ(inputTypeOf(*mix.preset, 2), int(E::Analog2));
}

TEST(InputMixWidget, ACellOrColumnThatCannotBeTickedSaysWhyWhereThePointerRests)
{
    ShownMix mix;
    // The tip shown as the window system asks for it where the pointer rests; empty when none shows.
    const auto tipAt = [](QWidget *target, const QPoint &at) {
        // A hidden tip lingers a moment with its old text.
        QToolTip::hideText();
        EXPECT_TRUE(ZuvTest::waitUntil([] { return !QToolTip::isVisible(); }, 10000));
        QHelpEvent help(QEvent::ToolTip, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &help);
        const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
        QToolTip::hideText();
        return text.toStdString();
    };
    QWidget *viewport = mix.widget.view()->viewport();
    QHeaderView *header = mix.widget.view()->horizontalHeader();
    const auto headerCentre = [header](int column) {
        return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    };
    const std::string pairOnly = "A channel takes one input or the sum of the two inputs of one pair: ";
    const std::string noNetwork = "The device has no network inputs.";
    struct {
        bool network;
        int row, column;
        std::string tip;
    } cases[] = {
        {true, 0, 2, pairOnly + "untick A1 and A2 to take A3."},
        {true, 0, 1, ""},
        {true, 1, 5, ""},
        {true, 2, 0, pairOnly + "untick N3 to take A1."},
        {false, 1, 8, noNetwork},
        {false, 2, 0, ""},
    };
    for (const auto &c : cases) {
        mix.widget.setNetworkInputsAvailable(c.network);
        EXPECT_EQ(tipAt(viewport, mix.cellCentre(c.row, c.column)), c.tip)
            << "row " << c.row << " column " << c.column << " network " << c.network;
    }
    // A column none of the channels can take says so on its header as well.
    mix.widget.setNetworkInputsAvailable(false);
    EXPECT_EQ(tipAt(header->viewport(), headerCentre(9)), noNetwork);
    EXPECT_EQ(tipAt(header->viewport(), headerCentre(3)), "");
    mix.widget.setNetworkInputsAvailable(true);
    EXPECT_EQ(tipAt(header->viewport(), headerCentre(9)), "");
}

TEST(InputMixWidget, HoverMarksTheCellUnderTheMouseAndLeavingClearsIt)
{
    ShownMix mix;
    mix.hover(QEvent::HoverEnter, mix.cellCentre(0, 3));
    EXPECT_EQ(mix.hoveredCells(), QList<QModelIndex>({mix.widget.model()->index(0, 3)}));
    mix.hover(QEvent::HoverMove, mix.cellCentre(2, 7));
    EXPECT_EQ(mix.hoveredCells(), QList<QModelIndex>({mix.widget.model()->index(2, 7)}));
    // Below the last row there is no cell.
    mix.hover(QEvent::HoverMove, QPoint(mix.cellCentre(2, 7).x(), mix.widget.view()->viewport()->height() - 2));
    EXPECT_TRUE(mix.hoveredCells().isEmpty());
    mix.hover(QEvent::HoverMove, mix.cellCentre(1, 1));
    mix.hover(QEvent::HoverLeave, QPoint(-1, -1));
    EXPECT_TRUE(mix.hoveredCells().isEmpty());
}

TEST(InputMixWidget, TheViewShowsFourChannelsAndTheCaptionCoversTheCorner)
{
    ShownMix mix;
    QTableView *view = mix.widget.view();
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_FALSE(view->isCornerButtonEnabled());
    EXPECT_TRUE(view->hasMouseTracking());
    EXPECT_EQ(view->minimumHeight(), view->horizontalHeader()->sizeHint().height() + 4 * Tebik::UiScale::px(24));
    EXPECT_EQ(view->verticalHeader()->sectionSize(0), Tebik::UiScale::px(24));
    EXPECT_EQ(mix.widget.caption()->text(), "LOGICAL CHANNELS");
    EXPECT_EQ(mix.widget.caption()->parentWidget(), view);
    QTRY_COMPARE(mix.widget.caption()->geometry(),
                 QRect(7, 0, view->verticalHeader()->width() - 7, view->horizontalHeader()->height()));

    // The wizard's operations reach the model.
    mix.widget.setHighlightedChannel(Tebik::deviceInputAddr(1));
    mix.widget.setOutputLabels({{0, 1}});
    const InputMixModel *model = mix.widget.model();
    EXPECT_TRUE(model->headerData(0, Qt::Vertical, InputMixModel::DimmedRole).toBool());
    EXPECT_FALSE(model->headerData(1, Qt::Vertical, InputMixModel::DimmedRole).toBool());
    EXPECT_EQ(model->headerData(0, Qt::Vertical, InputMixModel::OutputsLabelRole).toString(), "1/2");
}

TEST(InputMixWidget, AHoveredFocusedMixIsDestroyedWithoutReachingItsOwnFilterOrSlots)
{
    auto mix = std::make_unique<ShownMix>();
    mix->hover(QEvent::HoverEnter, mix->cellCentre(1, 2));
    mix->widget.view()->setFocus();
    // The view's destructor sends focus and hover events and resizes its
    // headers after the mix itself is only a QWidget (a sanitized build
    // reports any call into the mix then).
    mix.reset();
    SUCCEED();
}
