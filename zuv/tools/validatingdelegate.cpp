/*
 * Creates line edits with a validator and gives those of insertion cells their own key and focus
 * handling. createEditor marks such an editor with a property, and eventFilter reads it to choose
 * between the base class and the stricter rules. Keys and focus loss both commit through
 * commitIfAcceptable.
 */
#include "zuv/tools/validatingdelegate.h"

#include "tebik/widgets/guihelpers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace Zuv {
namespace Sui {

ValidatingDelegate::ValidatingDelegate(QValidator *validator, QObject *parent)
    : QStyledItemDelegate(parent)
    , mValidator(validator)
{
}

QWidget *ValidatingDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const QByteArray marker = index.data(InsertionRole).toByteArray();
    auto *editor = new QLineEdit(parent);
    editor->setValidator(mValidator);
    if (mReason)
        Tebik::repolishOnValidation(editor, mReason, mMessageLine);
    else
        Tebik::repolishOnValidation(editor);
    if (marker == "insertion")
        editor->setProperty("insertion", true);
    return editor;
}

void ValidatingDelegate::explainRefusals(Tebik::RefusalReason reason, QLabel *messageLine)
{
    mReason = std::move(reason);
    mMessageLine = messageLine;
}

bool ValidatingDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (!object->property("insertion").toBool())
        return QStyledItemDelegate::eventFilter(object, event);
    auto *editor = qobject_cast<QLineEdit *>(object);
    if (!editor)
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Cancel)) {
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        }
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The key is consumed even when the text is refused, so the editor stays open for
            // correction.
            commitIfAcceptable(editor);
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Once focus is gone the editor cannot wait for a correction, so refused text is
        // discarded.
        if (!commitIfAcceptable(editor))
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
    }
    return false;
}

bool ValidatingDelegate::commitIfAcceptable(QLineEdit *editor)
{
    if (!editor->hasAcceptableInput()) {
        QString text = editor->text();
        if (const QValidator *validator = editor->validator())
            validator->fixup(text);
        // The repaired text is put back before the second check, so the user sees it even if it is
        // still refused.
        editor->setText(text);
        if (!editor->hasAcceptableInput())
            return false;
    }
    // The filter goes first so that a focus loss while the editor closes cannot commit a second
    // time. deleteLater only schedules the deletion, so receivers of commitData can still read the
    // editor.
    editor->removeEventFilter(this);
    editor->deleteLater();
    Q_EMIT commitData(editor);
    return true;
}

} // namespace Sui
} // namespace Zuv
