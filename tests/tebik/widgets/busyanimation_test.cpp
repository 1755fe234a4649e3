#include "testutil.h"

#include "tebik/widgets/overlays/busyanimation.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/style/widgetresources.h"

#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QTest>

using Tebik::BusyAnimation;
using Tebik::ExtendedBusyAnimation;

namespace {

const QString busyGif = QStringLiteral("://styled-busy.gif");

QPoint centred(const QWidget &parent, const QWidget &child)
{
    return QPoint((parent.width() - child.width()) / 2, (parent.height() - child.height()) / 2);
}

} // namespace

TEST(BusyAnimationResource, IsA48PixelTransparentGifOf24Frames)
{
    Tebik::initWidgetResources();
    QImageReader reader(busyGif, "gif");
    ASSERT_TRUE(reader.canRead());
    EXPECT_EQ(reader.imageCount(), 24);
    EXPECT_EQ(reader.loopCount(), -1);
    QList<QImage> frames;
    while (reader.canRead()) {
        frames << reader.read();
        EXPECT_EQ(reader.nextImageDelay(), 40);
    }
    ASSERT_EQ(frames.size(), 24);
    const QImage &first = frames.first();
    EXPECT_EQ(first.size(), QSize(48, 48));
    EXPECT_EQ(first.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(first.pixelColor(24, 24).alpha(), 0);
    EXPECT_NE(frames.at(6), first);
}

TEST(BusyAnimation, SizedByTheFirstFrameAndCentredAcrossResizes)
{
    QWidget window;
    window.resize(301, 200);
    BusyAnimation busy(busyGif, &window);
    EXPECT_EQ(busy.size(), QSize(48, 48));
    EXPECT_TRUE(busy.isHidden());
    EXPECT_FALSE(busy.isBusy());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Hidden indicators follow too, so they are in place when shown.
    window.resize(401, 300);
    EXPECT_EQ(busy.pos(), centred(window, busy));
    EXPECT_EQ(busy.pos(), QPoint(176, 126));

    busy.setBusy(true);
    EXPECT_TRUE(busy.isVisible());
    EXPECT_TRUE(busy.isBusy());
    window.resize(120, 91);
    EXPECT_EQ(busy.pos(), QPoint(36, 21));

    busy.setBusy(false);
    EXPECT_TRUE(busy.isHidden());
    EXPECT_FALSE(busy.isBusy());
}

TEST(ExtendedBusyAnimation, CaptionAboveTheMovieStaysCentred)
{
    QWidget window;
    window.resize(400, 300);
    ExtendedBusyAnimation busy(busyGif, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(busy.isHidden());

    busy.setText(QStringLiteral("Validating %1...").arg(QStringLiteral("speaker")));
    busy.setBusy(true);
    EXPECT_TRUE(busy.isBusy());
    EXPECT_EQ(busy.size(), busy.sizeHint());
    EXPECT_EQ(busy.pos(), centred(window, busy));
    const QList<QLabel *> labels = busy.findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_LT(labels.at(0)->geometry().bottom(), labels.at(1)->geometry().top());

    const int narrowWidth = busy.width();
    busy.setText(QStringLiteral("Validating a definition with a much longer name..."));
    EXPECT_GT(busy.width(), narrowWidth);
    EXPECT_EQ(busy.pos(), centred(window, busy));

    window.resize(500, 360);
    EXPECT_EQ(busy.pos(), centred(window, busy));
    busy.setBusy(false);
    EXPECT_FALSE(busy.isBusy());
    EXPECT_TRUE(busy.isHidden());
}
