#include "strayedcontrols.h"

#include "screenshots.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QWidget>

#include <qwt_plot.h>

namespace ScreenTest {

namespace {

bool isControl(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull();
    // A scroll area's bars come and go with what it holds, and lie where the area puts them.
    if (qobject_cast<const QScrollBar *>(widget))
        return false;
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QLineEdit *>(widget)
           || qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QAbstractItemView *>(widget)
           || qobject_cast<const QTabBar *>(widget) || qobject_cast<const QwtPlot *>(widget);
}

//! What a control says: its text, else its tool tip, else its name.
QString whatItSays(const QWidget *widget)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (auto *combo = qobject_cast<const QComboBox *>(widget))
        text = combo->currentText();
    text.remove(QLatin1Char('&'));
    if (text.isEmpty())
        text = widget->toolTip();
    return text.isEmpty() ? widgetName(widget) : text;
}

//! The shown controls in \a widget, itself included, by what they say.
QStringList controlsIn(const QWidget *widget)
{
    QStringList controls;
    if (isControl(widget))
        controls << whatItSays(widget);
    for (const QWidget *child : widget->findChildren<QWidget *>()) {
        if (child->window() == widget->window() && child->isVisibleTo(widget) && isControl(child)) {
            // A box's own parts (a number box's line edit, a combo box's) say what the box says.
            const QWidget *parent = child->parentWidget();
            if (qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent))
                continue;
            controls << whatItSays(child);
        }
    }
    return controls;
}

} // namespace

QList<Clipped> strayedControls(QWidget *window)
{
    QList<Clipped> found;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        QWidget *parent = widget->parentWidget();
        if (widget->window() != window || !parent || !widget->isVisible() || widget->rect().isEmpty())
            continue;
        const QRect room = reachablePart(parent);
        if (room.isEmpty() || !reachablePart(widget).isEmpty())
            continue;
        const QStringList controls = controlsIn(widget);
        if (controls.isEmpty())
            continue;
        found.append({widgetName(widget) + QStringLiteral(" (outside ") + widgetName(parent) + QLatin1Char(')'),
                      controls.join(QStringLiteral(", ")), 0, 0,
                      QStringLiteral("lies %1 in its parent, wholly outside the %2 of it shown")
                          .arg(geometryText(widget->geometry()), geometryText(room))});
    }
    return found;
}

} // namespace ScreenTest
