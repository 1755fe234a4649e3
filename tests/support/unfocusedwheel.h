#pragma once
// A wheel turned over the boxes of a form that the user has not clicked into,
// as while scrolling the form past them.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QWheelEvent>
#include <QWidget>

namespace ZuvTest {

/*!
 * One notch of the wheel down, then one up, over \a box (a combo or spin
 * box), until one changes it; returns what changed, by its object name (or
 * class) with what it read before and after, or nothing.
 */
inline QString whatTheWheelChanged(QWidget *box)
{
    const auto reading = [](QWidget *box) {
        if (auto *combo = qobject_cast<QComboBox *>(box))
            return combo->currentText() + QLatin1Char('#') + QString::number(combo->currentIndex());
        return static_cast<QAbstractSpinBox *>(box)->text();
    };
    for (const int notch : {-120, 120}) {
        const QString before = reading(box);
        const QPoint local = box->rect().center();
        QWheelEvent event(local, box->mapToGlobal(local), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &event);
        const QString after = reading(box);
        if (after != before) {
            const QString name = box->objectName().isEmpty() ? QString::fromLatin1(box->metaObject()->className())
                                                             : box->objectName();
            return QStringLiteral("%1: \"%2\" -> \"%3\"").arg(name, before, after);
        }
    }
    return QString();
}

/*!
 * whatTheWheelChanged() over every enabled combo and spin box of \a root's
 * window under \a root that has no focus, shown or on a folded page alike (a
 * box at either end of its range still takes one of the notches); returns
 * those that changed. The boxes of dialogs \a root owns are theirs, not the
 * form's.
 */
inline QStringList boxesTheWheelChangedUnfocused(QWidget *root)
{
    QStringList changed;
    QList<QWidget *> boxes;
    for (QComboBox *combo : root->findChildren<QComboBox *>())
        boxes << combo;
    for (QAbstractSpinBox *spin : root->findChildren<QAbstractSpinBox *>())
        boxes << spin;
    for (QWidget *box : qAsConst(boxes)) {
        if (!box->isEnabled() || box->hasFocus() || box->window() != root->window())
            continue;
        const QString change = whatTheWheelChanged(box);
        if (!change.isEmpty())
            changed << change;
    }
    return changed;
}

} // namespace ZuvTest
