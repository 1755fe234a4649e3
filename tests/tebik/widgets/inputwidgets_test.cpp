/*
 * Checks the push button, the clickable icon, the slider and the corner overlay by what they show
 * and signal: pixels of grabbed images, signal counts and mirrored properties. An icon drawn white
 * in one mode and green in another, together with a count of exactly matching pixels, tells which
 * look a widget paints. A slider that counts its paint events tells a real repaint from a call
 * that changed nothing. Painting is asynchronous, so the slider test runs the event loop before it
 * reads that count.
 */
#include "countingiconprovider.h"
#include "testutil.h"

#include "tebik/widgets/inputs/actionpushbutton.h"
#include "tebik/widgets/inputs/clickableicon.h"
#include "tebik/widgets/overlays/colourcorner.h"
#include "tebik/widgets/editors/fancyslider.h"
#include "tebik/widgets/style/monosvgiconengine.h"
#include "tebik/widgets/style/widgetresources.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// White in Normal and green in Active mode, so the number of green pixels alone tells which mode
// is drawn.
QIcon twoLookIcon()
{
    Tebik::initWidgetResources();
    const Tebik::MonoSvgIconEngine::ColourMap colours{{QIcon::Normal, QColor(Qt::white)},
                                                      {QIcon::Active, QColor(Qt::green)}};
    // The QIcon takes ownership of the engine.
    return QIcon(new Tebik::MonoSvgIconEngine(WidgetsTest::embeddedSvg(QStringLiteral("list")), QByteArray(), colours, {}));
}

// Counts the colour's pixels.
int pixelsOf(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // An exact match, alpha included: blended edge pixels are not counted, which is why
            // the tests ask for "more than 20" and not for a fixed number.
            if (image.pixelColor(x, y) == colour)
                ++count;
        }
    }
    return count;
}

// Counts paint events whatever their cause, those of grab() included, so a test has to read or
// reset the counter around its grabs.
class CountingSlider : public Tebik::FancySlider
{
public:
    using FancySlider::FancySlider;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        // The real drawing still has to happen, as the same slider's pixels are looked at.
        FancySlider::paintEvent(event);
    }
};

} // namespace

TEST(ClickableIcon, ShowsActiveLookWhileHoveredAndReportsPresses)
{
    Tebik::ClickableIcon icon(twoLookIcon(), QSize(24, 24));
    EXPECT_EQ(icon.sizeHint(), QSize(24, 24));
    EXPECT_EQ(icon.cursor().shape(), Qt::ArrowCursor);
    // Fetches the pixmap anew at each call, so one lambda serves before, during and after the
    // hover.
    auto greenPixels = [&] { return pixelsOf(icon.pixmap(Qt::ReturnByValue).toImage(), QColor(Qt::green)); };
    EXPECT_EQ(greenPixels(), 0);

    QEvent enter(QEvent::Enter);
    // sendEvent() delivers at once, so the hover state can be checked on the next line without
    // running the event loop or moving the real pointer.
    QApplication::sendEvent(&icon, &enter);
    EXPECT_TRUE(icon.isHovered());
    EXPECT_GT(greenPixels(), 20);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&icon, &leave);
    EXPECT_FALSE(icon.isHovered());
    EXPECT_EQ(greenPixels(), 0);

    QSignalSpy clicked(&icon, &Tebik::ClickableIcon::clicked);
    // A press without a release: the signal has to come from the press itself.
    QTest::mousePress(&icon, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(ActionPushButton, MirrorsAndTriggersItsAction)
{
    // On the heap and without a parent, because the test deletes it later while the button still
    // holds it.
    auto *action = new QAction(QStringLiteral("Recall"));
    action->setToolTip(QStringLiteral("Recall the preset"));
    action->setStatusTip(QStringLiteral("Recalls"));
    action->setCheckable(true);
    const QIcon buttonIcon = twoLookIcon();
    Tebik::ActionPushButton button(action, buttonIcon);
    EXPECT_EQ(button.text(), QStringLiteral("Recall"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Recall the preset"));
    EXPECT_EQ(button.statusTip(), QStringLiteral("Recalls"));
    EXPECT_TRUE(button.isCheckable());
    EXPECT_FALSE(button.icon().isNull());

    QSignalSpy triggered(action, &QAction::triggered);
    // The click has to reach the action exactly once; a second trigger would also toggle the check
    // mark back off.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(action->isChecked());
    EXPECT_TRUE(button.isChecked());

    action->setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    action->setText(QStringLiteral("Store"));
    EXPECT_EQ(button.text(), QStringLiteral("Store"));

    // A new action: the old one no longer reaches the button and vice versa.
    QAction other(QStringLiteral("Other"));
    // The button is disabled here through the first action, so being enabled afterwards shows that
    // the new action's state was taken over.
    button.setAction(&other);
    EXPECT_TRUE(button.isEnabled());
    action->setText(QStringLiteral("Ignored"));
    EXPECT_EQ(button.text(), QStringLiteral("Other"));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);

    button.setAction(action);
    // The button has to forget an action that dies under it, and the setAction(nullptr) below then
    // starts from no action at all.
    delete action;
    EXPECT_EQ(button.action(), nullptr);
    button.setAction(nullptr);
}

TEST(FancySlider, MarkerBandRepaintsOnlyOnChange)
{
    CountingSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    // Keeps the handle away from 70, where the marker goes, so that it does not cover the band.
    slider.setValue(10);
    slider.resize(200, 30);
    slider.setMarkerColor(QColor(255, 0, 255));
    EXPECT_EQ(slider.markerWidth(), 5);
    EXPECT_EQ(slider.arrowHeight(), 6);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    // Works off the paint events left from showing, so that they are not counted later.
    QApplication::processEvents();
    EXPECT_EQ(pixelsOf(slider.grab().toImage(), QColor(255, 0, 255)), 0);

    // The grab above painted too, hence the reset.
    slider.paints = 0;
    slider.setMarker(70);
    // A changed marker only schedules the repaint; the paint event arrives here.
    QApplication::processEvents();
    EXPECT_EQ(slider.paints, 1);
    // The same value again must schedule nothing: the count stays at 1.
    slider.setMarker(70);
    QApplication::processEvents();
    EXPECT_EQ(slider.paints, 1);
    EXPECT_GT(pixelsOf(slider.grab().toImage(), QColor(255, 0, 255)), 5);

    slider.paints = 0;
    slider.setMarker(std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(slider.paints, 1);
    EXPECT_EQ(pixelsOf(slider.grab().toImage(), QColor(255, 0, 255)), 0);
}

TEST(FancySlider, SumMarkerDrawsBesideTheGroove)
{
    Tebik::FancySlider slider(Qt::Vertical);
    slider.setRange(0, 100);
    slider.resize(60, 200);
    // In a Qt style sheet selector "::" of a class name is written "--", and "qproperty-" sets the
    // Qt property of that name.
    slider.setStyleSheet(QStringLiteral("Tebik--FancySlider { qproperty-markerColor: rgb(151,149,255); }"));
    // Style sheet properties are applied when a widget is polished, which normally happens on
    // showing; this slider is never shown.
    slider.ensurePolished();
    EXPECT_EQ(slider.markerColor(), QColor(151, 149, 255));
    slider.setMarker(50);
    const int bandOnly = pixelsOf(slider.grab().toImage(), QColor(151, 149, 255));
    slider.setSumMarkerVisible(true);
    const int withSum = pixelsOf(slider.grab().toImage(), QColor(151, 149, 255));
    EXPECT_GT(withSum, bandOnly);
    EXPECT_GE(slider.grooveRightMargin(), 0);
}

TEST(ColourCorner, FadesFromTheTopLeftCorner)
{
    Tebik::ColourCorner corner;
    corner.resize(40, 40);
    EXPECT_EQ(corner.colour(), QColor(Qt::red));
    const QImage image = corner.grab().toImage();
    // One pixel in from the corner, where the colour is near its strongest; (35, 35) and (39, 39)
    // lie beyond the diagonal of the 40 x 40 widget.
    const QColor topLeft = image.pixelColor(1, 1);
    EXPECT_GT(topLeft.red(), 200);
    EXPECT_GT(topLeft.alpha(), 200);
    // Below the diagonal nothing is drawn over the background.
    EXPECT_EQ(image.pixelColor(35, 35), image.pixelColor(39, 39));
    EXPECT_NE(image.pixelColor(35, 35), topLeft);
}
