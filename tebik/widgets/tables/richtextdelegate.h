#pragma once

#include <QStyledItemDelegate>

class QTextDocument;

namespace Tebik {

//! Renders the cell text as HTML, or as Markdown when the flag is non-zero.
class RichTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit RichTextDelegate(int markdown, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void fillDocument(QTextDocument &document, const QModelIndex &index) const;

    int mMarkdown;
};

} // namespace Tebik
