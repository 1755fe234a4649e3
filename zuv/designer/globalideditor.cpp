#include "zuv/designer/globalideditor.h"

#include <QBrush>
#include <QInputMethodEvent>
#include <QScopedValueRollback>
#include <QTextCharFormat>

GlobalIdEditor::GlobalIdEditor(QWidget *parent)
    : Tebik::LineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &GlobalIdEditor::markBrand);
}

void GlobalIdEditor::inputMethodEvent(QInputMethodEvent *event)
{
    Tebik::LineEdit::inputMethodEvent(event);
    markBrand();
}

void GlobalIdEditor::markBrand()
{
    const QStringList parts = text().split(QLatin1Char('.'));
    if (parts.isEmpty() || mMarking)
        return;
    const QScopedValueRollback<bool> marking(mMarking, true);
    QTextCharFormat format;
    format.setForeground(QBrush(Qt::blue));
    // The attribute's start is relative to the cursor: minus its position is the start of the text.
    const QList<QInputMethodEvent::Attribute> attributes{
        QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, -cursorPosition(), parts.first().size(), format)};
    QInputMethodEvent event(QString(), attributes);
    QLineEdit::inputMethodEvent(&event);
}
