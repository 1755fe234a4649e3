#pragma once
// Typing into a number box or a text field as a user does.

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QString>
#include <QTest>

namespace ZuvTest {

//! \a text typed over all that \a box holds, then Return: as a user selects it all, types and confirms.
inline void typeInto(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

//! \a text typed key by key over all that \a edit holds, not confirmed: the keys the field refuses are refused as for a user.
inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

/*!
 * Whether \a edit, painted as its window paints it, shows the first letter
 * of its text at its left: a line edit scrolls its text as it paints.
 */
inline bool showsItsStart(QLineEdit *edit)
{
    edit->grab();
    // QLineEdit keeps two pixels on either side of its text.
    const QRect room = edit->contentsRect().marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
    return edit->cursorPositionAt(QPoint(room.left() + 1, room.center().y())) == 0;
}

} // namespace ZuvTest
