#pragma once
// Typing into a number box as a user does.

#include <QAbstractSpinBox>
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

} // namespace ZuvTest
