#pragma once

#include <QWidget>

class QPushButton;

//! The minus and plus buttons in the corner of a tab's output tabs.
class PlusMinusWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PlusMinusWidget(QWidget *parent = nullptr);

    void setPlusEnabled(bool enabled);
    void setMinusEnabled(bool enabled);

Q_SIGNALS:
    //! The modifiers the application reports at the click (Ctrl inserts or removes at once).
    void plusClicked(Qt::KeyboardModifiers modifiers);
    void minusClicked(Qt::KeyboardModifiers modifiers);

private:
    QPushButton *mMinusButton;
    QPushButton *mPlusButton;
};
