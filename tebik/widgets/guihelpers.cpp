#include "tebik/widgets/guihelpers.h"

#include "tebik/config/devicefamily.h"
#include "tebik/widgets/inputs/keystroketext.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <QValidator>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <cmath>

namespace Tebik {

int averageCharsWidth(const QWidget *widget, int n)
{
    const QFont font = widget ? QApplication::font(widget) : QApplication::font();
    return n * QFontMetrics(font).averageCharWidth();
}

QSize itemViewTextSize(int n)
{
    const QFontMetrics metrics(QApplication::font("QAbstractItemView"));
    return QSize(static_cast<int>(std::lround(n * metrics.averageCharWidth() * 1.1)),
                 static_cast<int>(std::lround(metrics.height() * 1.5)));
}

int lineEditWidthShowing(QLineEdit *edit, const QString &text)
{
    edit->ensurePolished();
    const QMargins margins = edit->textMargins() + edit->contentsMargins();
    // QLineEdit keeps two pixels on either side of its text.
    const QSize content(edit->fontMetrics().horizontalAdvance(text) + 4 + margins.left() + margins.right(),
                        edit->fontMetrics().height());
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, edit).width();
}

bool fitWrappedLabelHeight(QLabel *label, bool shown)
{
    const int old = label->minimumHeight();
    // A label's height for a width is never below its minimum height, which is what is decided here.
    label->setMinimumHeight(0);
    const int width = label->width();
    const int height = shown && width > 0 ? label->heightForWidth(width) : 0;
    label->setMinimumHeight(height);
    return height != old;
}

void fitWindowToItsSentence(QWidget *window, QLabel *sentence)
{
    window->setMinimumHeight(window->heightForWidth(window->minimumSizeHint().width()));
    sentence->setSizePolicy(sentence->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    window->resize(window->width(), window->heightForWidth(window->width()));
}

void repolish(QWidget *widget)
{
    QStyle *style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

void repolishRecursive(QWidget *widget)
{
    repolish(widget);
    for (QObject *child : widget->children()) {
        if (auto *childWidget = qobject_cast<QWidget *>(child))
            repolishRecursive(childWidget);
    }
}

namespace {

template<typename T>
void setStyleProperty(QWidget *widget, const char *property, const T &value, bool recursive)
{
    if (widget->property(property).value<T>() == value)
        return;
    widget->setProperty(property, QVariant::fromValue(value));
    if (recursive)
        repolishRecursive(widget);
    else
        repolish(widget);
}

} // namespace

void setStyleFlag(QWidget *widget, const char *property, bool value, bool recursive)
{
    setStyleProperty(widget, property, value, recursive);
}

void setStyleString(QWidget *widget, const char *property, const QString &value, bool recursive)
{
    setStyleProperty(widget, property, value, recursive);
}

void repolishOnValidation(QLineEdit *lineEdit)
{
    QObject::connect(lineEdit, &QLineEdit::textChanged, lineEdit, [lineEdit] { repolish(lineEdit); });
    if (const QValidator *validator = lineEdit->validator())
        QObject::connect(validator, &QValidator::changed, lineEdit, [lineEdit] { repolish(lineEdit); });
}

namespace {

/*!
 * Watches the keys typed into a line edit for those it refuses: a character
 * that its validator does not let in, or that its maxLength cuts off, leaves
 * the text as it was and says nothing, so that a name typed on beyond what
 * the field keeps ends short without a word.
 */
class RefusedKeystrokeWatcher : public QObject
{
public:
    RefusedKeystrokeWatcher(QLineEdit *lineEdit, std::function<void(const QString &wouldBe)> refused)
        : QObject(lineEdit)
        , mLineEdit(lineEdit)
        , mRefused(std::move(refused))
    {
        lineEdit->installEventFilter(this);
        // A spin box takes the keys itself and hands them to its field past the field's filters.
        mBox = qobject_cast<QAbstractSpinBox *>(lineEdit->parentWidget());
        if (mBox)
            mBox->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((watched != mLineEdit && watched != mBox) || event->type() != QEvent::KeyPress || mLineEdit->isReadOnly())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!typesText(key))
            return false;
        int position = 0;
        const QString wouldBe = typedInto(mLineEdit, key->text(), &position);
        QString validated = wouldBe;
        const QValidator *validator = mLineEdit->validator();
        if (wouldBe.size() > mLineEdit->maxLength()
            || (validator && validator->validate(validated, position) == QValidator::Invalid))
            mRefused(wouldBe);
        return false;
    }

private:
    QLineEdit *mLineEdit;
    QAbstractSpinBox *mBox = nullptr;
    std::function<void(const QString &)> mRefused;
};

//! Moves the cursor of a line edit the user leaves to its start, which scrolls its text back there.
class StartShownWhenLeft : public QObject
{
public:
    explicit StartShownWhenLeft(QLineEdit *lineEdit)
        : QObject(lineEdit)
    {
        lineEdit->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusOut)
            return false;
        // A field being destroyed loses its focus too, when it is a line edit no more.
        auto *lineEdit = qobject_cast<QLineEdit *>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (lineEdit && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            lineEdit->home(false);
        return false;
    }
};

} // namespace

void showRefusalTip(QLineEdit *lineEdit, const QString &why)
{
    QToolTip::showText(lineEdit->mapToGlobal(QPoint(0, lineEdit->height())), why, lineEdit);
    QWidget *tip = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String("qtooltip_label"))
            tip = w;
    if (!tip)
        return;
    const QWidget *window = lineEdit->window();
    const QRect room(window->mapToGlobal(QPoint()), window->size());
    const QPoint field = lineEdit->mapToGlobal(QPoint());
    // Moved and measured by its frame, as a window is.
    const QSize size = tip->frameGeometry().size();
    const int above = field.y() - size.height();
    const int y = above >= room.top() ? above : field.y() + lineEdit->height();
    const int x = std::max(room.left(), std::min(field.x(), room.right() + 1 - size.width()));
    tip->move(x, y);
}

void showStartWhenLeft(QLineEdit *edit)
{
    new StartShownWhenLeft(edit);
}

void repolishOnValidation(QLineEdit *lineEdit, RefusalReason reason, QLabel *messageLine)
{
    repolishOnValidation(lineEdit);
    const QString ownTip = lineEdit->toolTip();
    const QPointer<QLabel> line(messageLine);
    // What the message line was given, to take back only that.
    auto said = std::make_shared<QString>();
    const auto withdraw = [line, said] {
        if (line && !said->isEmpty() && line->text() == *said) {
            line->clear();
            line->hide();
        }
        said->clear();
    };
    const auto tell = [lineEdit, ownTip, line, said, withdraw](const QString &why) {
        // The reason shown at once for a refused keystroke goes with the next change of the text.
        if (QToolTip::isVisible() && QToolTip::text() == lineEdit->toolTip() && lineEdit->toolTip() != why)
            QToolTip::hideText();
        lineEdit->setToolTip(why.isEmpty() ? ownTip : why);
        if (!line)
            return;
        if (why.isEmpty()) {
            withdraw();
            return;
        }
        *said = line->textFormat() == Qt::RichText ? why.toHtmlEscaped() : why;
        line->setText(*said);
        line->show();
    };
    const auto explain = [lineEdit, reason, tell] {
        tell(lineEdit->hasAcceptableInput() ? QString() : reason(lineEdit->text()));
    };
    // A refused keystroke changes nothing to see: its reason is shown beside the field at once, not only
    // where the pointer happens to rest.
    new RefusedKeystrokeWatcher(lineEdit, [lineEdit, reason, tell](const QString &wouldBe) {
        const QString why = reason(wouldBe);
        if (why.isEmpty())
            return;
        tell(why);
        showRefusalTip(lineEdit, why);
    });
    QObject::connect(lineEdit, &QLineEdit::textChanged, lineEdit, explain);
    if (const QValidator *validator = lineEdit->validator())
        QObject::connect(validator, &QValidator::changed, lineEdit, explain);
    if (messageLine)
        QObject::connect(lineEdit, &QObject::destroyed, messageLine, withdraw);
    explain();
}

RefusalReason lengthRefusal(int most)
{
    return lengthRefusal(most, Tebil::nameLengthRefusal);
}

RefusalReason lengthRefusal(int most, std::function<QString(int most)> says)
{
    return [most, says = std::move(says)](const QString &text) { return text.size() > most ? says(most) : QString(); };
}

void showAndActivate(QWidget *window)
{
    if (window->isHidden() || window->isMinimized())
        window->showNormal();
    window->activateWindow();
    window->raise();
}

QStatusBar *makeStatusBar(QMainWindow *window)
{
    return window->statusBar();
}

namespace {

/*!
 * Keeps a main window's status line through the status tips of the menus
 * passed over: a hovered item shows its tip in the status bar, and one
 * without a tip, or leaving it, would wipe the line for good, often before
 * it was read. After a tip the line comes back for the rest of its time.
 * Any other message, or the line's own end, lets it go.
 */
class StatusLineKeeper : public QObject
{
public:
    explicit StatusLineKeeper(QMainWindow *window)
        : QObject(window)
        , mWindow(window)
    {
        setObjectName(QString::fromLatin1(objectNameText));
        window->installEventFilter(this);
        connect(window->statusBar(), &QStatusBar::messageChanged, this, [this] {
            if (!mShowing)
                mLine.clear();
        });
    }

    static constexpr const char *objectNameText = "tebik_statusLineKeeper";

    static StatusLineKeeper *of(QMainWindow *window)
    {
        QObject *found = window->findChild<QObject *>(QString::fromLatin1(objectNameText), Qt::FindDirectChildrenOnly);
        auto *keeper = dynamic_cast<StatusLineKeeper *>(found);
        return keeper ? keeper : new StatusLineKeeper(window);
    }

    void show(const QString &text, int ms)
    {
        mLine = text;
        mDue = QDeadlineTimer(ms);
        showMessage(text, ms);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != mWindow || event->type() != QEvent::StatusTip || mLine.isEmpty())
            return false;
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        const qint64 left = mDue.remainingTime();
        if (!tip.isEmpty())
            showMessage(tip, 0);
        else if (left > 0)
            showMessage(mLine, int(left));
        else
            return false;
        return true;
    }

private:
    void showMessage(const QString &text, int ms)
    {
        mShowing = true;
        mWindow->statusBar()->showMessage(text, ms);
        mShowing = false;
    }

    QMainWindow *mWindow;
    QString mLine;
    QDeadlineTimer mDue;
    bool mShowing = false;
};

} // namespace

bool showStatusMessage(QWidget *origin, const QString &text, int shownMs)
{
    for (QWidget *widget = origin; widget; widget = widget->parentWidget()) {
        if (auto *window = qobject_cast<QMainWindow *>(widget)) {
            StatusLineKeeper::of(window)->show(text, shownMs);
            return true;
        }
    }
    return false;
}

QPixmap centeredPixmap(const QSize &size, const QPixmap &source)
{
    QPixmap target(size);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.drawPixmap((size.width() - source.width()) / 2, (size.height() - source.height()) / 2, source);
    return target;
}

namespace {

//! The decimals that tell every multiple of \a resolution apart: three for 1/400, two for 0.01.
int decimalsApart(double resolution)
{
    return resolution > 0 ? std::max(0, int(std::ceil(-std::log10(resolution) - 1e-9))) : 0;
}

} // namespace

int decimalsForStep(double resolution)
{
    const int apart = decimalsApart(resolution);
    for (int decimals = apart; decimals <= apart + 3; ++decimals) {
        const double scaled = resolution * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * scaled)
            return decimals;
    }
    return apart;
}

bool holdsFocus(const QWidget *widget)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

bool isActivationEvent(const QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        return true;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent *>(event)->key();
        return key == Qt::Key_Space || key == Qt::Key_Enter;
    }
    return false;
}

QPen makePen(const QColor &colour, bool emphasised)
{
    if (emphasised)
        return QPen(QBrush(colour), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    QColor faint = colour;
    faint.setAlpha(120);
    return QPen(faint);
}

QPair<QPen, QBrush> curvePen(const QColor &colour)
{
    QColor fill = colour;
    fill.setAlpha(40);
    return {QPen(QBrush(colour), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin), QBrush(fill)};
}

QPen fadedPen(const QPen &pen)
{
    QPen faded = pen;
    QColor colour = faded.color();
    colour.setAlphaF(std::max(0.0, colour.alphaF() - 0.2));
    faded.setColor(colour);
    faded.setWidthF(std::max(0.0, faded.widthF() - 1.0));
    return faded;
}

QColor lightened(const QColor &colour)
{
    return colour.lighter(130);
}

} // namespace Tebik
