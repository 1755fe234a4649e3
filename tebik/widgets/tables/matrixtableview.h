#pragma once

#include <QTableView>

namespace Tebik {

//! A table view that reports when it gains and loses the keyboard focus.
class MatrixTableView : public QTableView
{
    Q_OBJECT

public:
    explicit MatrixTableView(QWidget *parent = nullptr);

Q_SIGNALS:
    void unfocused();
    void focused();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

} // namespace Tebik
