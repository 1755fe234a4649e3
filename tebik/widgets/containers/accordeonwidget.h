#pragma once

#include <QHash>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace Tebik {

class AccordeonWidget;

//! One section of an accordeon: a checkable title button above its content.
class AccordeonWidgetItem : public QWidget
{
    Q_OBJECT

public:
    AccordeonWidgetItem(QWidget *content, const QString &title, AccordeonWidget *accordeon);

    QPushButton *titleButton() const { return mTitle; }
    QWidget *content() const { return mContent; }

private:
    QPushButton *mTitle;
    QWidget *mContent;
    AccordeonWidget *mAccordeon;
};

//! A vertical stack of sections that fold open and shut; a folded section
//! gives its share of the height to the open ones.
class AccordeonWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AccordeonWidget(QWidget *parent = nullptr);

    AccordeonWidgetItem *addItem(QWidget *content, const QString &title, int stretch);

private:
    friend class AccordeonWidgetItem;
    void setOpen(AccordeonWidgetItem *item, bool open);

    QVBoxLayout *mLayout;
    QHash<AccordeonWidgetItem *, int> mStretches;
};

} // namespace Tebik
