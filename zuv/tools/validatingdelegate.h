#pragma once

#include "tebik/widgets/guihelpers.h"

#include <QPointer>
#include <QStyledItemDelegate>

class QLabel;
class QLineEdit;
class QValidator;

namespace Zuv {
namespace Sui {

/*!
 * Edits cells in line edits that carry a validator. A cell whose model
 * answers "insertion" for role 512 (the row where a new entry is typed) is
 * stricter: Return, Enter, Tab and Backtab commit only acceptable text
 * (after the validator's fix-up), leaving the cell commits or discards, and
 * Escape discards.
 */
class ValidatingDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int InsertionRole = Qt::UserRole + 256;

    //! \a validator is not owned and must outlive the delegate.
    ValidatingDelegate(QValidator *validator, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    //! Commits the editor's text when the validator accepts it, fixed up if need be; false leaves the editor open.
    bool commitIfAcceptable(QLineEdit *editor);
    //! Editors made from now on say why their text is refused, as Tebik::repolishOnValidation does.
    void explainRefusals(Tebik::RefusalReason reason, QLabel *messageLine = nullptr);

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    QValidator *mValidator;
    Tebik::RefusalReason mReason;
    QPointer<QLabel> mMessageLine;
};

} // namespace Sui
} // namespace Zuv
