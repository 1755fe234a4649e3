/*
 * Paints item view cells through a QTextDocument built anew for each call. Painting and size hint
 * fill their option from the index and share layOut(), so both measure and draw the same layout
 * when given the same width.
 */
#include "tebik/widgets/richtextdelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

namespace Tebik {

RichTextDelegate::RichTextDelegate(int format, QObject *parent)
    : QStyledItemDelegate(parent)
    , mFormat(format)
{
}

void RichTextDelegate::layOut(QTextDocument &document, const QStyleOptionViewItem &option, int width) const
{
    document.setDefaultFont(option.font);
    document.setDocumentMargin(2);
    if (mFormat == Html)
        document.setHtml(option.text);
    else
        document.setMarkdown(option.text);
    // Without a positive width, as in a size hint for an empty rectangle, lines are not wrapped.
    if (width > 0)
        document.setTextWidth(width);
}

void RichTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QTextDocument document;
    layOut(document, opt, opt.rect.width());

    // The style draws background, focus and selection; the text is ours.
    const QString text = opt.text;
    // Text left here would be drawn by the style as raw markup beneath the document.
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    opt.text = text;

    QAbstractTextDocumentLayout::PaintContext context;
    const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const QPalette::ColorRole role = (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    // The layout takes the colour of text that sets none itself from this role.
    context.palette.setColor(QPalette::Text, opt.palette.color(group, role));

    painter->save();
    // The document draws from its own origin, so the clip rectangle starts at (0, 0) too.
    painter->translate(opt.rect.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), opt.rect.size()));
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize RichTextDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QTextDocument document;
    layOut(document, opt, opt.rect.width());
    // Rounded up, since a height of 41.2 cut to 41 could clip the last line.
    return QSize(int(std::ceil(document.idealWidth())), int(std::ceil(document.size().height())));
}

} // namespace Tebik
