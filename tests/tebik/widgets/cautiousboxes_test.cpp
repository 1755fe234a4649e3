#include "testutil.h"

#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"
#include "tebik/widgets/inputs/placeholdercombobox.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// A tall form in a scroll area, scrolled a little down so that both wheel
// directions could move it.
struct ScrolledForm
{
    ScrolledForm()
    {
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        // Takes the focus when the window is activated.
        focusHolder = new QLineEdit;
        layout->addWidget(focusHolder);
        spin = new Tebik::CautiousSpinBox;
        spin->setRange(0, 100);
        spin->setValue(50);
        doubleSpin = new Tebik::CautiousDoubleSpinBox;
        doubleSpin->setRange(0, 100);
        doubleSpin->setValue(50);
        combo = new Tebik::CautiousComboBox;
        combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        combo->setCurrentIndex(1);
        layout->addWidget(spin);
        layout->addWidget(doubleSpin);
        layout->addWidget(combo);
        layout->addSpacing(2000);
        area.setWidget(content);
        area.resize(200, 300);
        area.show();
        area.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&area));
        focusHolder->setFocus();
        area.verticalScrollBar()->setValue(10);
        area.ensureWidgetVisible(combo);
        scrollBefore = area.verticalScrollBar()->value();
    }

    void wheel(QWidget *target)
    {
        const QPoint local = target->rect().center();
        QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    QScrollArea area;
    QLineEdit *focusHolder;
    Tebik::CautiousSpinBox *spin;
    Tebik::CautiousDoubleSpinBox *doubleSpin;
    Tebik::CautiousComboBox *combo;
    int scrollBefore = 0;
};

} // namespace

TEST(CautiousBoxes, WheelWithoutFocusChangesNothingAndDoesNotScroll)
{
    ScrolledForm form;
    for (QWidget *box : std::initializer_list<QWidget *>{form.spin, form.doubleSpin, form.combo}) {
        EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);
        ASSERT_FALSE(box->hasFocus());
        form.wheel(box);
    }
    EXPECT_EQ(form.spin->value(), 50);
    EXPECT_EQ(form.doubleSpin->value(), 50.0);
    EXPECT_EQ(form.combo->currentIndex(), 1);
    EXPECT_EQ(form.area.verticalScrollBar()->value(), form.scrollBefore);
}

TEST(CautiousBoxes, WheelAfterAClickChangesTheValue)
{
    ScrolledForm form;
    QTest::mouseClick(form.spin, Qt::LeftButton, Qt::NoModifier, QPoint(5, form.spin->height() / 2));
    ASSERT_TRUE(form.spin->hasFocus());
    form.wheel(form.spin);
    EXPECT_EQ(form.spin->value(), 49);

    QTest::mouseClick(form.doubleSpin, Qt::LeftButton, Qt::NoModifier, QPoint(5, form.doubleSpin->height() / 2));
    ASSERT_TRUE(form.doubleSpin->hasFocus());
    form.wheel(form.doubleSpin);
    EXPECT_EQ(form.doubleSpin->value(), 49.0);

    // Reached with Tab, as a click would open its popup.
    form.combo->setFocus(Qt::TabFocusReason);
    form.wheel(form.combo);
    EXPECT_EQ(form.combo->currentIndex(), 2);
}

// A tab widget gives the focus back to the box last focused on a page it
// shows again, with no click of the user's: a wheel scrolling that page past
// the box leaves it alone until the user clicks it.
TEST(CautiousBoxes, WheelOverAFocusHandedBackByATabChangesNothing)
{
    QTabWidget tabs;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *spin = new Tebik::CautiousSpinBox;
    spin->setRange(0, 100);
    spin->setValue(50);
    auto *doubleSpin = new Tebik::CautiousDoubleSpinBox;
    doubleSpin->setRange(0, 100);
    doubleSpin->setValue(50);
    auto *combo = new Tebik::CautiousComboBox;
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    combo->setCurrentIndex(1);
    layout->addWidget(spin);
    layout->addWidget(doubleSpin);
    layout->addWidget(combo);
    auto *other = new QWidget;
    auto *otherField = new QLineEdit(other);
    tabs.addTab(page, QStringLiteral("Boxes"));
    tabs.addTab(other, QStringLiteral("Other"));
    tabs.show();
    tabs.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tabs));

    const auto wheel = [](QWidget *target) {
        const QPoint local = target->rect().center();
        QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    const auto value = [&](QWidget *box) {
        return box == combo ? combo->currentIndex() : box == spin ? spin->value() : int(doubleSpin->value());
    };
    for (QWidget *box : std::initializer_list<QWidget *>{spin, doubleSpin, combo}) {
        SCOPED_TRACE(box->metaObject()->className());
        tabs.setCurrentIndex(0);
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
        if (box == combo)
            combo->hidePopup();
        ASSERT_TRUE(box->hasFocus());
        tabs.setCurrentIndex(1);
        otherField->setFocus(Qt::MouseFocusReason);
        tabs.setCurrentIndex(0);
        ASSERT_TRUE(box->hasFocus());
        const int before = value(box);
        wheel(box);
        EXPECT_EQ(value(box), before);
        // Clicked again, it is the user's once more.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
        if (box == combo)
            combo->hidePopup();
        wheel(box);
        EXPECT_NE(value(box), before);
    }
}

TEST(PlaceholderComboBox, ShowsThePlaceholderOnlyWithoutSelection)
{
    Tebik::PlaceholderComboBox box;
    box.resize(160, 30);
    box.setPlaceholderText(QStringLiteral("Choose a preset"));
    EXPECT_EQ(box.placeholderText(), QStringLiteral("Choose a preset"));
    EXPECT_EQ(box.focusPolicy(), Qt::StrongFocus);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QImage empty = box.grab().toImage();
    box.addItem(QString());
    box.setCurrentIndex(0);
    const QImage blankItem = box.grab().toImage();
    // Same box, same blank text: only the placeholder differs.
    EXPECT_NE(empty, blankItem);
    box.setCurrentIndex(-1);
    EXPECT_EQ(box.grab().toImage(), empty);
}
