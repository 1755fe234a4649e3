#include "tebik/widgets/guihelpers.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QValidator>
#include <QVariant>
#include <QWidget>

#include <algorithm>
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

void showAndActivate(QWidget *window)
{
    if (window->isHidden() || window->isMinimized())
        window->showNormal();
    window->activateWindow();
    window->raise();
}

bool showStatusMessage(QWidget *origin, const QString &text)
{
    // Long enough to be read after the dialog that did the work has closed.
    constexpr int shownMs = 8000;
    for (QWidget *widget = origin; widget; widget = widget->parentWidget()) {
        if (auto *window = qobject_cast<QMainWindow *>(widget)) {
            window->statusBar()->showMessage(text, shownMs);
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
