/*
 * Renders cell text through a QTextDocument filled anew for each paint and size request. When
 * painting, the style draws the cell without its text first, and the document then goes on top,
 * inside the style's text rectangle.
 */
#include "tebik/widgets/tables/richtextdelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>

namespace Tebik {

RichTextDelegate::RichTextDelegate(int markdown, QObject *parent)
    : QStyledItemDelegate(parent)
    , mMarkdown(markdown)
{
}

void RichTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    if (!index.model() || !(index.model()->flags(index) & Qt::ItemIsEditable))
        opt.state |= QStyle::State_ReadOnly;

    QTextDocument document;
    fillDocument(document, index);
    // Left in place, the raw markup would be drawn by the style beneath the rendered text.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, nullptr);
    painter->save();
    painter->translate(textRect.topLeft());
    // The origin now lies at the text's corner, so the clip moves with it: a rectangle of 100 by
    // 20 at (40, 60) becomes one of the same size at (0, 0).
    painter->setClipRect(textRect.translated(-textRect.topLeft()));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = opt.palette;
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize RichTextDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QTextDocument document;
    fillDocument(document, index);
    // Must come before measuring, since the height depends on where the lines wrap.
    document.setTextWidth(option.rect.width());
    return QSize(int(document.idealWidth()), int(document.size().height())).expandedTo(option.decorationSize);
}

void RichTextDelegate::fillDocument(QTextDocument &document, const QModelIndex &index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (mMarkdown)
        document.setMarkdown(text, QTextDocument::MarkdownDialectCommonMark);
    else
        document.setHtml(text);
}

} // namespace Tebik
