/*
 * Paints the combo box itself so that a text can stand in for the missing current item, without
 * adding an item or changing the index.
 */
#include "tebik/widgets/inputs/placeholdercombobox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace Tebik {

PlaceholderComboBox::PlaceholderComboBox(QWidget *parent)
    : CautiousComboBox(parent)
{
}

void PlaceholderComboBox::setPlaceholderText(const QString &text)
{
    mPlaceholderText = text;
}

void PlaceholderComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (currentIndex() < 0) {
        // Only the painter's font turns italic; the widget keeps its own.
        QFont italic = painter.font();
        italic.setItalic(true);
        painter.setFont(italic);
        // Has to follow initStyleOption(), which fills in the current text.
        option.currentText = mPlaceholderText;
    }
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace Tebik
