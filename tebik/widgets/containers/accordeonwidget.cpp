#include "tebik/widgets/containers/accordeonwidget.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace Tebik {

AccordeonWidgetItem::AccordeonWidgetItem(QWidget *content, const QString &title, AccordeonWidget *accordeon)
    : QWidget(accordeon)
    , mTitle(new QPushButton(title, this))
    , mContent(content)
    , mAccordeon(accordeon)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    mTitle->setCheckable(true);
    mTitle->setChecked(true);
    layout->addWidget(mTitle);
    layout->addWidget(content);
    connect(mTitle, &QPushButton::toggled, this, [this](bool open) { mAccordeon->setOpen(this, open); });
}

AccordeonWidget::AccordeonWidget(QWidget *parent)
    : QWidget(parent)
    , mLayout(new QVBoxLayout(this))
{
    mLayout->setContentsMargins(0, 7, 0, 0);
    mLayout->setSpacing(7);
    mLayout->addStretch();
}

AccordeonWidgetItem *AccordeonWidget::addItem(QWidget *content, const QString &title, int stretch)
{
    auto *item = new AccordeonWidgetItem(content, title, this);
    // Before the trailing stretch.
    mLayout->insertWidget(mLayout->count() - 1, item, stretch);
    mStretches.insert(item, stretch);
    return item;
}

void AccordeonWidget::setOpen(AccordeonWidgetItem *item, bool open)
{
    item->content()->setVisible(open);
    mLayout->setStretchFactor(item, open ? mStretches.value(item, 0) : 0);
}

} // namespace Tebik
