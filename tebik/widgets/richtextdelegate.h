#pragma once

#include <QStyledItemDelegate>

QT_BEGIN_NAMESPACE
class QTextDocument;
QT_END_NAMESPACE

namespace Tebik {

/*!
 * Draws a cell's display text as rich text, HTML or Markdown, laid out at
 * the cell's width. Escaping outside text is the model's business.
 */
class RichTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum Format { Html = 0, Markdown = 1 };

    //! format 0 reads the text as HTML, any other value as Markdown.
    RichTextDelegate(int format, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    //! The document's ideal width and its height at the cell's width.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    int format() const { return mFormat; }

private:
    void layOut(QTextDocument &document, const QStyleOptionViewItem &option, int width) const;

    int mFormat;
};

} // namespace Tebik
