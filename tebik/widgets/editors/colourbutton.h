#pragma once

#include "tebik/widgets/editors/abstractpresetvalueeditor.h"

#include <QColor>

class QPushButton;

namespace Tebik {

//! A button showing a colour swatch; a click opens the colour dialog.
class ColourButton : public AbstractPresetValueEditor
{
    Q_OBJECT

public:
    explicit ColourButton(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    //! Colours have no numeric meaning; always 1.
    double numericValue() const override;

    void setText(const QString &text);
    void setTitle(const QString &title);
    QColor colour() const { return mColour; }
    QPushButton *button() const { return mButton; }

protected:
    bool event(QEvent *event) override;

private:
    void chooseColour();
    void showColour();

    QPushButton *mButton;
    QColor mColour;
    QString mTitle;
};

} // namespace Tebik
