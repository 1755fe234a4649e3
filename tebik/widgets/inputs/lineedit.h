#pragma once

#include <QLineEdit>

namespace Tebik {

//! A line edit that reports a cancelled edit: Escape, or leaving it with
//! text its validator or input mask does not accept.
class LineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit LineEdit(QWidget *parent = nullptr);

Q_SIGNALS:
    void editingCancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    //! Set while Escape takes the focus away, which has already cancelled.
    bool mCancelling = false;
};

} // namespace Tebik
