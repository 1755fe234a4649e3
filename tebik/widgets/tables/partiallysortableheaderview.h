#pragma once

#include <QHeaderView>
#include <QList>

namespace Tebik {

//! A horizontal header in which only the listed columns react to the mouse,
//! so only they can be sorted, moved or resized.
class PartiallySortableHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit PartiallySortableHeaderView(const QList<int> &sortableColumns, QWidget *parent = nullptr);

    QList<int> sortableColumns() const { return mSortableColumns; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool reactsAt(const QMouseEvent *event) const;

    QList<int> mSortableColumns;
};

} // namespace Tebik
