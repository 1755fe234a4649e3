/*
 * Answers size questions from the current page alone, falling back to the QStackedWidget hints
 * when there is no current page.
 */
#include "tebik/widgets/containers/flexiblesizestackedwidget.h"

namespace Tebik {

FlexibleSizeStackedWidget::FlexibleSizeStackedWidget(QWidget *parent)
    : QStackedWidget(parent)
{
}

QSize FlexibleSizeStackedWidget::sizeHint() const
{
    const QWidget *page = currentWidget();
    return page ? page->sizeHint() : QStackedWidget::sizeHint();
}

QSize FlexibleSizeStackedWidget::minimumSizeHint() const
{
    const QWidget *page = currentWidget();
    return page ? page->minimumSizeHint() : QStackedWidget::minimumSizeHint();
}

} // namespace Tebik
