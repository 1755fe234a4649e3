/*
 * Exercises free helper functions for widgets: style properties that trigger a repolish, reasons
 * shown for refused input, the scroll position of line edits, activation events, pens, pixmaps,
 * text sizes and status messages. Most tests build small real widgets, call one helper and read
 * the outcome from the widgets themselves. A proxy style counts polishes where the repaint work
 * matters, and tests that type into a field first wait until its window is exposed. Tooltips are
 * shared by the whole application, so tests that raise one hide it again before the next case.
 */
#include "testutil.h"
#include "typeinto.h"

#include "tebik/widgets/guihelpers.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

namespace {

// Counts how often the widgets it styles are polished.
class CountingStyle : public QProxyStyle
{
public:
    // Counts the call and then passes it on, so the widget is still styled as usual. Overriding
    // this overload hides the ones for palette and application, which the using declaration brings
    // back.
    void polish(QWidget *widget) override
    {
        ++polished[widget];
        QProxyStyle::polish(widget);
    }
    using QProxyStyle::polish;
    // Keyed by address without owning the widget. Reading with value() gives 0 for a widget not
    // polished yet and adds no entry.
    QHash<QWidget *, int> polished;
};

} // namespace

// Follows running totals of polishes through a series of calls, so each expected number builds on
// the one before.
TEST(StyleFlags, RepolishOnlyWhenTheValueChanges)
{
    // Declared before the widgets and so destroyed after them: setStyle does not take ownership,
    // and the widgets use the style until their end.
    CountingStyle style;
    QWidget parent;
    auto *child = new QLabel(&parent);
    parent.setStyle(&style);
    // A style set on a parent is not handed down to its children, so the label needs it as well
    // for its polishes to be counted.
    child->setStyle(&style);
    // Drops whatever setting up the styles has counted, so the totals below start at 0.
    style.polished.clear();

    // A missing property reads as false.
    Tebik::setStyleFlag(&parent, "dirty", false);
    // Setting false where nothing is set creates no property, so the call leaves no trace at all.
    EXPECT_FALSE(parent.property("dirty").isValid());
    EXPECT_EQ(style.polished.value(&parent), 0);

    Tebik::setStyleFlag(&parent, "dirty", true);
    EXPECT_EQ(parent.property("dirty"), QVariant(true));
    EXPECT_EQ(style.polished.value(&parent), 1);
    // Without the fourth argument the repolish stops at the widget itself; a child whose look
    // depends on the parent's property would keep its old one.
    EXPECT_EQ(style.polished.value(child), 0);
    Tebik::setStyleFlag(&parent, "dirty", true);
    EXPECT_EQ(style.polished.value(&parent), 1);

    // With the fourth argument true the child is repolished too: the parent goes from 1 to 2, the
    // child from 0 to 1.
    Tebik::setStyleFlag(&parent, "isActive", true, true);
    EXPECT_EQ(style.polished.value(&parent), 2);
    EXPECT_EQ(style.polished.value(child), 1);

    Tebik::setStyleString(&parent, "blockPos", QStringLiteral("top"));
    // The repeated string costs nothing: two calls take the total from 2 to 3, not to 4.
    Tebik::setStyleString(&parent, "blockPos", QStringLiteral("top"));
    EXPECT_EQ(style.polished.value(&parent), 3);
    // The comparison is case-sensitive, so "Top" after "top" is a change and brings the total to
    // 4.
    Tebik::setStyleString(&parent, "blockPos", QStringLiteral("Top"));
    EXPECT_EQ(style.polished.value(&parent), 4);
    EXPECT_EQ(parent.property("blockPos").toString(), QStringLiteral("Top"));
}

// Both ways in which a field's acceptability can change are tried: a new text under the same
// validator, and a new rule for the same text.
TEST(StyleFlags, RepolishOnValidationFollowsTextAndValidator)
{
    CountingStyle style;
    QLineEdit edit;
    edit.setStyle(&style);
    auto *validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-z]+")), &edit);
    edit.setValidator(validator);
    Tebik::repolishOnValidation(&edit);
    // Cleared after the hook is installed, so any polish made during installation stays out of the
    // count.
    style.polished.clear();
    edit.setText(QStringLiteral("abc"));
    EXPECT_EQ(style.polished.value(&edit), 1);
    // The text remains "abc" but the new pattern refuses it. Changing the expression makes the
    // validator emit changed(), which has to reach the field for the second repolish.
    validator->setRegularExpression(QRegularExpression(QStringLiteral("[0-9]+")));
    EXPECT_EQ(style.polished.value(&edit), 2);
}

// Takes one field through refusal, acceptance and destruction while the reason appears in its
// tooltip and in a separate label. The field sits on the heap so that it can be destroyed while
// the label lives on.
TEST(StyleFlags, ARefusedTextSaysWhyUntilItIsAcceptedOrItsFieldIsGone)
{
    QLabel line;
    auto edit = std::make_unique<QLineEdit>();
    edit->setToolTip(QStringLiteral("Lower-case letters"));
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-z]{2}")), edit.get()));
    QStringList asked;
    // The callback records the text it is asked about and returns the reason to show. The original
    // tooltip is set before this call, since it has to come back once a text is accepted.
    Tebik::repolishOnValidation(
        edit.get(), [&asked](const QString &text) { asked << text; return QStringLiteral("Two letters <a-z>."); },
        &line);
    EXPECT_EQ(asked, QStringList{QString()}) << "the empty field is refused from the start";
    EXPECT_EQ(edit->toolTip(), QStringLiteral("Two letters <a-z>."));
    EXPECT_FALSE(line.isHidden());
    EXPECT_EQ(line.text(), QStringLiteral("Two letters <a-z>."));

    edit->setText(QStringLiteral("ab"));
    EXPECT_EQ(asked.size(), 1) << "an acceptable text is not asked about";
    EXPECT_EQ(edit->toolTip(), QStringLiteral("Lower-case letters"));
    EXPECT_TRUE(line.isHidden());
    EXPECT_TRUE(line.text().isEmpty());

    // A line that says something else meanwhile keeps it.
    edit->setText(QStringLiteral("a"));
    // Other text replaces the reason while the field is still refused. On acceptance the helper
    // must notice that the label no longer holds its reason, and neither clear nor hide it.
    line.setText(QStringLiteral("Upload failed."));
    edit->setText(QStringLiteral("ab"));
    EXPECT_EQ(line.text(), QStringLiteral("Upload failed."));
    EXPECT_FALSE(line.isHidden());

    // A rich-text line shows the reason as written; the field going takes it back.
    line.setTextFormat(Qt::RichText);
    // setText puts in even a text that the validator rejects outright; a typed "A" would not get
    // this far.
    edit->setText(QStringLiteral("A"));
    // The angle brackets are escaped for a rich-text label, which would otherwise take <a-z> for a
    // tag and swallow it.
    EXPECT_EQ(line.text(), QStringLiteral("Two letters &lt;a-z&gt;."));
    edit.reset();
    EXPECT_TRUE(line.isHidden());
}

// Here the text in the field stays acceptable and the refused key changes nothing in it, so the
// reason has to come from the key itself and not from a change of text.
TEST(StyleFlags, AKeystrokeTheFieldRefusesSaysWhyUntilTheTextChanges)
{
    // A length kept by the field's maxLength, or by its validator: either way the fourth letter is refused.
    struct Case
    {
        const char *name;
        int maxLength;
        const char *pattern;
    };
    // Each case leaves one limit in force: the first pattern accepts any length, and 32767 is
    // QLineEdit's default maxLength, which leaves the limit to {1,3}.
    const Case cases[] = {{"maxLength", 3, "[a-z]+"}, {"validator", 32767, "[a-z]{1,3}"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QLabel line;
        QLineEdit edit;
        edit.setToolTip(QStringLiteral("Lower-case letters"));
        edit.setMaxLength(c.maxLength);
        edit.setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(c.pattern)), &edit));
        QStringList asked;
        Tebik::repolishOnValidation(
            &edit,
            [&asked](const QString &text) {
                asked << text;
                // The answer depends on the length asked about, so the wrong text would show up as
                // the wrong reason: "abc" would give "Letters only.", "abcd" gives the length
                // message.
                return text.size() > 3 ? QStringLiteral("At most 3 letters.") : QStringLiteral("Letters only.");
            },
            &line);
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        edit.setText(QStringLiteral("ab"));
        // Forgets the question about the empty text from the start, so that the refused key's
        // question stands alone.
        asked.clear();

        ZuvTest::typeInto(&edit, QStringLiteral("abcd"));
        // The typed text replaces the earlier "ab". Appended to it, the field would have stopped
        // at "aba".
        EXPECT_EQ(edit.text(), QStringLiteral("abc"));
        EXPECT_EQ(asked, QStringList{QStringLiteral("abcd")}) << "asked about the text the key would have made";
        EXPECT_EQ(edit.toolTip(), QStringLiteral("At most 3 letters."));
        EXPECT_EQ(line.text(), QStringLiteral("At most 3 letters."));
        EXPECT_FALSE(line.isHidden());
        EXPECT_TRUE(QToolTip::isVisible()) << "shown at once, not only under the pointer";
        EXPECT_EQ(QToolTip::text(), QStringLiteral("At most 3 letters."));

        // Keys the field takes, and shortcuts, are no refusal; the next change takes the reason back.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        // Backspace turns "abc" into "ab". That change of text takes the reason back from both
        // tooltip and label.
        EXPECT_EQ(edit.toolTip(), QStringLiteral("Lower-case letters"));
        EXPECT_TRUE(line.isHidden());
        // A tip may still be visible here, as long as it is not the refusal.
        EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text() == QStringLiteral("At most 3 letters."));
        asked.clear();
        // Ctrl+A selects "ab", so "xy" replaces it. Had the shortcut done nothing, "abx" would
        // fill the field and the y would be refused.
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&edit, QStringLiteral("xy"));
        EXPECT_EQ(edit.text(), QStringLiteral("xy"));
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_EQ(edit.toolTip(), QStringLiteral("Lower-case letters"));
        // The tip belongs to the application and not to the field, so it is hidden before the next
        // case looks at it.
        QToolTip::hideText();
    }
}

/*!
 * A field given a name longer than it shows, typed as a user types it, then
 * left for each reason a field loses its focus: left by Tab, a click or
 * otherwise, it shows the name's start, where it stayed scrolled to the end;
 * left for its context menu or another window, its cursor stays at the end,
 * where the typing goes on.
 */
TEST(LineEdits, ALongNameShowsItsStartOnceTheFieldIsLeft)
{
    const struct
    {
        Qt::FocusReason reason;
        bool startShown;
    } cases[] = {{Qt::TabFocusReason, true},
                 {Qt::BacktabFocusReason, true},
                 {Qt::MouseFocusReason, true},
                 {Qt::OtherFocusReason, true},
                 {Qt::PopupFocusReason, false},
                 {Qt::ActiveWindowFocusReason, false}};
    const QString name = QStringLiteral("Main Hall Upper Left Hang Array Wing 207");
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.reason));
        QLineEdit edit;
        Tebik::showStartWhenLeft(&edit);
        // Half the name's width in the field's own font makes the name too long for it, whatever
        // font the platform uses.
        edit.resize(edit.fontMetrics().horizontalAdvance(name) / 2, edit.sizeHint().height());
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        QTest::keyClicks(&edit, name);
        QTest::keyClick(&edit, Qt::Key_Return);
        // Confirms that typing has scrolled the field to its end; otherwise the cases that expect
        // the start would pass without the helper doing anything.
        ASSERT_FALSE(ZuvTest::showsItsStart(&edit)) << "the field shows the whole name: no case";
        // The event is sent directly, which gives every reason the same path without opening a
        // menu or a second window.
        QFocusEvent left(QEvent::FocusOut, c.reason);
        QApplication::sendEvent(&edit, &left);
        EXPECT_EQ(ZuvTest::showsItsStart(&edit), c.startShown);
        // The cursor position goes with the scrolling: 0 where the start is shown, the end of the
        // name where typing is to go on.
        EXPECT_EQ(edit.cursorPosition(), c.startShown ? 0 : name.size());
        EXPECT_EQ(edit.text(), name);
    }
}

// The reason shown at once for a refused key lies over what names the field, never over what follows it (a tab
// bar, a plot's corner) nor over the field itself; with no room above the field in its window, it lies just below.
TEST(StyleFlags, ARefusedKeystrokesReasonCoversNothingTheUserNeeds)
{
    // Two layouts for the two placements: a label leaves room above the field, while without it
    // just the 9-pixel margin lies between the field and the window's top.
    const struct
    {
        const char *name;
        bool labelled;
    } cases[] = {{"a label above the field", true}, {"the field at the window's top", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(9, 9, 9, 9);
        layout->setSpacing(3);
        QLabel *label = c.labelled ? new QLabel(QStringLiteral("Device Name"), &window) : nullptr;
        if (label)
            layout->addWidget(label);
        auto *edit = new QLineEdit(&window);
        edit->setMaxLength(3);
        layout->addWidget(edit);
        auto *below = new QPushButton(QStringLiteral("Dashboard"), &window);
        layout->addWidget(below);
        layout->addStretch();
        // Neither a validator nor a label for the reason is given, so maxLength does the refusing
        // and the tooltip is the one place where the reason can appear.
        Tebik::repolishOnValidation(edit, Tebik::lengthRefusal(3));
        window.resize(400, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        ZuvTest::typeInto(edit, QStringLiteral("abcd"));
        ASSERT_TRUE(QToolTip::isVisible());
        // QToolTip gives no access to its widget, so the tip is looked up among the top-level
        // widgets by the object name Qt gives it.
        QWidget *tip = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String("qtooltip_label"))
                tip = w;
        ASSERT_TRUE(tip);
        const QRect shown = tip->frameGeometry();
        // The widgets lie in different windows, so their rectangles are compared in screen
        // coordinates.
        const auto global = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint()), w->size()); };
        const auto text = [](const QRect &r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
        };
        EXPECT_FALSE(shown.intersects(global(edit))) << text(shown) << " over the field " << text(global(edit));
        EXPECT_TRUE(global(&window).contains(shown)) << text(shown) << " out of the window " << text(global(&window));
        // With the label there is room above, so the button has to stay uncovered. Without it the
        // tip goes below and may cover the button; its exact position is checked instead.
        if (label)
            EXPECT_FALSE(shown.intersects(global(below))) << text(shown) << " over " << text(global(below));
        else
            EXPECT_EQ(shown.top(), global(edit).bottom() + 1) << "just below the field";
        QToolTip::hideText();
    }
}

// A click counts on release, so one click with its press and release activates once. The key
// events are told apart by both key and type: Key_Enter is the keypad's key, Key_Return the main
// one, and a released space must not repeat the pressed one.
TEST(ActivationEvents, ReleaseSpaceAndKeypadEnterOnly)
{
    const QPointF at(1, 1);
    struct Case
    {
        const char *name;
        // Held as QEvent so that mouse, key and focus events fit in one table, which keeps them
        // alive for the loop.
        std::shared_ptr<QEvent> event;
        bool expected;
    };
    const Case cases[] = {
        {"release", std::make_shared<QMouseEvent>(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier), true},
        {"press", std::make_shared<QMouseEvent>(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier), false},
        {"double click", std::make_shared<QMouseEvent>(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier), false},
        {"space", std::make_shared<QKeyEvent>(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier), true},
        {"keypad enter", std::make_shared<QKeyEvent>(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier), true},
        {"return", std::make_shared<QKeyEvent>(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier), false},
        {"space released", std::make_shared<QKeyEvent>(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier), false},
        {"letter", std::make_shared<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier), false},
        {"focus", std::make_shared<QFocusEvent>(QEvent::FocusIn), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Tebik::isActivationEvent(c.event.get()), c.expected) << c.name;
}

// The faded results fit a subtraction that stops at 0: width 3 becomes 2 and 0.5 becomes 0, alpha
// 255 becomes 204, a fifth of the full range less, and 0.1 becomes 0. A factor of 0.8 would have
// left some alpha in the faint pen.
TEST(Pens, FadedMakeAndCurvePens)
{
    QPen thin(QColor(10, 20, 30));
    thin.setWidthF(0.5);
    QColor faint(10, 20, 30);
    faint.setAlphaF(0.1);
    thin.setColor(faint);
    const QPen faded = Tebik::fadedPen(thin);
    EXPECT_EQ(faded.widthF(), 0.0);
    // A pen of width 0 still draws a one-pixel line in Qt, so it is the alpha that makes this one
    // vanish.
    EXPECT_EQ(faded.color().alpha(), 0);

    QPen wide(QColor(10, 20, 30));
    wide.setWidthF(3.0);
    const QPen fadedWide = Tebik::fadedPen(wide);
    EXPECT_EQ(fadedWide.widthF(), 2.0);
    EXPECT_EQ(fadedWide.color().alpha(), 204);

    const QPen emphasised = Tebik::makePen(Qt::red, true);
    EXPECT_EQ(emphasised.widthF(), 2.0);
    EXPECT_EQ(emphasised.capStyle(), Qt::SquareCap);
    EXPECT_EQ(emphasised.joinStyle(), Qt::BevelJoin);
    EXPECT_EQ(emphasised.color(), QColor(Qt::red));
    const QPen plain = Tebik::makePen(Qt::red, false);
    EXPECT_EQ(plain.widthF(), 1.0);
    // Without emphasis the pen is thinner and also translucent, at alpha 120.
    EXPECT_EQ(plain.color(), QColor(255, 0, 0, 120));

    const auto curve = Tebik::curvePen(Qt::blue);
    // One call yields a pair: a pen of width 2 and a much fainter colour, alpha 40, of the same
    // hue.
    EXPECT_EQ(curve.first.widthF(), 2.0);
    EXPECT_EQ(curve.second.color(), QColor(0, 0, 255, 40));
    EXPECT_EQ(Tebik::lightened(QColor(100, 0, 0)), QColor(100, 0, 0).lighter(130));
}

TEST(Pixmaps, CenteredPixmapUsesIntegerHalves)
{
    QPixmap source(4, 3);
    source.fill(Qt::red);
    const QImage image = Tebik::centeredPixmap(QSize(9, 10), source).toImage();
    ASSERT_EQ(image.size(), QSize(9, 10));
    // Left edge (9 - 4) / 2 = 2, top (10 - 3) / 2 = 3.
    EXPECT_EQ(image.pixelColor(2, 3), QColor(Qt::red));
    // The last red pixel: x = 2 + 4 - 1 = 5 and y = 3 + 3 - 1 = 5. The transparent ones checked
    // next lie just outside the left, right and lower edges.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(1, 3).alpha(), 0);
    EXPECT_EQ(image.pixelColor(6, 3).alpha(), 0);
    EXPECT_EQ(image.pixelColor(2, 6).alpha(), 0);
}

TEST(TextSizes, ScaleWithTheApplicationFonts)
{
    QLabel label;
    const QFontMetrics labelMetrics(QApplication::font(&label));
    EXPECT_EQ(Tebik::averageCharsWidth(&label, 7), 7 * labelMetrics.averageCharWidth());
    // Without a widget the application's default font is measured.
    EXPECT_EQ(Tebik::averageCharsWidth(nullptr, 3), 3 * QFontMetrics(QApplication::font()).averageCharWidth());
    const QFontMetrics viewMetrics(QApplication::font("QAbstractItemView"));
    // Room is added before rounding: with an average width of 7 and a height of 15, ten characters
    // give 77 by 23, from 77 and 22.5.
    EXPECT_EQ(Tebik::itemViewTextSize(10),
              QSize(qRound(10 * viewMetrics.averageCharWidth() * 1.1), qRound(viewMetrics.height() * 1.5)));
}

// A wrapped label follows its width both ways: narrowed it takes the height of its added lines, widened it gives
// that height back, which it would keep if its minimum went into the height it asks for.
TEST(TextSizes, AWrappedLabelIsAsTallAsItsLinesAtItsWidth)
{
    QLabel label(QStringLiteral("The Custom Controls on the device differ from those the scenario assigns to this "
                                "amplifier, and a sync does not transfer them."));
    label.setWordWrap(true);
    // The rectangle starts with height 0 and boundingRect enlarges it to the wrapped lines, so the
    // result is the height the text needs at that width.
    const auto linesAt = [&](int width) {
        const QRect lines = label.fontMetrics().boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, label.text());
        return lines.height();
    };
    const int lineHeight = label.fontMetrics().height();
    const struct
    {
        int width;
        bool shown;
        // The order matters: 120, 600 and 120 again run on the same label, so each fit starts from
        // the minimum the previous one left. A label not shown, or one of width 0, asks for no
        // height.
        int atLeast; //!< the height that shows every line, or 0
    } cases[] = {{120, true, linesAt(120)}, {600, true, linesAt(600)}, {120, true, linesAt(120)},
                 {120, false, 0}, {0, true, 0}};
    // Makes sure the text really wraps at 120 pixels; on a single line the cases would prove
    // nothing.
    ASSERT_GT(linesAt(120), 2 * lineHeight);
    for (const auto &c : cases) {
        label.resize(c.width, label.height());
        const int before = label.minimumHeight();
        const bool changed = Tebik::fitWrappedLabelHeight(&label, c.shown);
        const int height = label.minimumHeight();
        EXPECT_EQ(changed, height != before) << c.width << " px";
        EXPECT_GE(height, c.atLeast) << c.width << " px";
        // The upper bound allows less than one spare line, which catches a height kept from a
        // narrower width. For an expected 0 it means less than one line in all.
        EXPECT_LT(height, c.atLeast + lineHeight) << c.width << " px";
        // Fitting again at the same width reports no change, so a caller that reacts to true comes
        // to rest.
        EXPECT_FALSE(Tebik::fitWrappedLabelHeight(&label, c.shown)) << "a second fit at " << c.width << " px";
    }
}

TEST(Windows, ShowAndActivateBringsBackHiddenAndMinimised)
{
    QWidget window;
    Tebik::showAndActivate(&window);
    EXPECT_TRUE(window.isVisible());
    window.showMinimized();
    Tebik::showAndActivate(&window);
    // A minimised window still counts as visible in Qt, so isVisible alone would not show that it
    // has been restored.
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

TEST(Windows, StatusMessagesReachTheMainWindowOfADialog)
{
    QMainWindow window;
    // The dialog is a window of its own, so the label's window() is the dialog. The search has to
    // go on through the dialog's parent to find the status bar.
    QDialog dialog(&window);
    auto *inside = new QLabel(&dialog);
    EXPECT_TRUE(Tebik::showStatusMessage(inside, QStringLiteral("Done.")));
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Done."));

    QWidget loose;
    // Where there is no main window, and for a null widget, the return value tells the caller that
    // the message was not shown.
    EXPECT_FALSE(Tebik::showStatusMessage(&loose, QStringLiteral("Nowhere")));
    EXPECT_FALSE(Tebik::showStatusMessage(nullptr, QStringLiteral("Nowhere")));
}

// A menu passed over sends the status tips of its items to the window, an empty one for an item without a tip.
TEST(Windows, AStatusMessageOutlastsTheStatusTipsOfMenusUntilAnotherMessageTakesTheBar)
{
    struct Case
    {
        const char *what;
        QStringList tips;
        QString other; //!< shown by other code after the line, when not empty
        QString shownAfter;
        //! The tips come once the line's time is up, which is short then.
        bool timeUp = false;
    };
    // Normally an empty tip clears the bar. The first two cases expect the line back after it;
    // once another message has replaced the line or its time is up, the bar has to stay empty.
    const QList<Case> cases{
        {"item without tip", {""}, {}, "Done."},
        {"item with tip, then left", {"Opens the manual", ""}, {}, "Done."},
        {"item with tip, still hovered", {"", "Opens the manual"}, {}, "Opens the manual"},
        {"another message first", {""}, "Other", ""},
        {"item without tip once the line's time is up", {""}, {}, "", true},
        {"item with tip, then left, once the line's time is up", {"Opens the manual", ""}, {}, "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QMainWindow window;
        QWidget *menuBar = window.menuBar();
        QSignalSpy changes(window.statusBar(), &QStatusBar::messageChanged);
        ASSERT_TRUE(Tebik::showStatusMessage(&window, QStringLiteral("Done."),
                                             c.timeUp ? 50 : Tebik::statusMessageMs));
        ASSERT_EQ(changes.count(), 1);
        if (c.timeUp) {
            // The bar's own end of the line empties it.
            ASSERT_TRUE(changes.wait(5000)) << "the line never ended";
            ASSERT_EQ(changes.last().value(0).toString(), QString());
        }
        if (!c.other.isEmpty())
            window.statusBar()->showMessage(c.other);
        for (const QString &tip : c.tips) {
            QStatusTipEvent event(tip);
            // Sent to the menu bar as a menu does it; the event travels up to the main window,
            // which shows the tip in its status bar.
            QCoreApplication::sendEvent(menuBar, &event);
        }
        EXPECT_EQ(window.statusBar()->currentMessage(), c.shownAfter);
    }
}
