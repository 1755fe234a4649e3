#pragma once

#include "tebik/widgets/inputs/lineedit.h"

/*!
 * The line edit of a product line identifier: while the user types, the
 * brand part up to the first "." is drawn in blue.
 */
class GlobalIdEditor : public Tebik::LineEdit
{
    Q_OBJECT

public:
    explicit GlobalIdEditor(QWidget *parent = nullptr);

protected:
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void markBrand();

    bool mMarking = false;
};
