#include "tebik/widgets/tables/matrixtableview.h"

namespace Tebik {

MatrixTableView::MatrixTableView(QWidget *parent)
    : QTableView(parent)
{
}

// The view's own focus handling is left out on purpose: the owner decides
// what a focus change means for the matrix.
void MatrixTableView::focusInEvent(QFocusEvent *)
{
    Q_EMIT focused();
}

void MatrixTableView::focusOutEvent(QFocusEvent *)
{
    Q_EMIT unfocused();
}

} // namespace Tebik
