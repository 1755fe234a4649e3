#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class AbstractTreeTableModel;
class QAbstractItemModel;
class QPushButton;
class QTableView;
class RoomEqFilterModel;

namespace Tebik {
class DeviceConfigRepo;
class DPreset;
class EmptyRoomHint;
class EqGui;
} // namespace Tebik

namespace Zuv::Sui {
class EqCopyPasteManager;
} // namespace Zuv::Sui

/*!
 * The one editor of the Designer's lists of EQ bands and IIR filters: a
 * table, for EQ lists with an interactive EQ plot, an add button and a
 * button that copies the list to the sibling channels. The rows live in the
 * working preset; the editor keeps nothing of its own. A mode shows all
 * rows, only the special (room) rows or only the regular (master) rows.
 */
class EqEditor : public QWidget
{
    Q_OBJECT

public:
    explicit EqEditor(QWidget *parent = nullptr);
    ~EqEditor() override;

    /*!
     * Binds the editor once; \a model must be an AbstractTreeTableModel and
     * is not owned. The repository only serves the EQ copy and paste.
     */
    void setup(Tebik::DPreset *preset, QAbstractItemModel *model, const QString &itemName,
               const Tebik::TIAddr &listAddress, const Tebik::DeviceConfigRepo *repository, bool showCopyButton);
    void setListAddress(const Tebik::TIAddr &listAddress);
    //! The share of the viewport width of each column.
    void setColumnWidths(const QList<double> &fractions);
    //! 0 all rows, 1 only special rows, 2 only regular rows.
    void setRoomEqMode(int mode);
    /*!
     * Whether the table shows all its rows, for a page that scrolls as a
     * whole, instead of scrolling them in a box of its own (the default).
     */
    void setShowsEveryRow(bool every);

    int roomEqMode() const { return mMode; }
    const QList<double> &columnFractions() const { return mColumnFractions; }
    Tebik::EqGui *eqGui() const { return mEqGui; }
    QTableView *tableView() const { return mTableView; }
    QPushButton *addButton() const { return mAddButton; }
    QPushButton *copyButton() const { return mCopyButton; }
    Zuv::Sui::EqCopyPasteManager *copyPasteManager() const { return mCopyPasteManager; }
    //! What the table shows: the model, or the proxy of the mode.
    QAbstractItemModel *shownModel() const;

private:
    void addItem();
    void updateButtons();
    //! Watches the rows of the model the table shows now.
    void followShownRows();
    void updateNoRowsHint();
    //! Why the list takes no other item.
    QString addRefusal() const;
    void openCopyDialog();
    void applyColumnWidths();
    void refreshSpecialColumn();
    bool isEqList() const;

    Tebik::EqGui *mEqGui;
    QTableView *mTableView;
    QPushButton *mAddButton;
    QPushButton *mCopyButton;
    Tebik::EmptyRoomHint *mNoRowsHint = nullptr;
    Tebik::DPreset *mPreset = nullptr;
    AbstractTreeTableModel *mModel = nullptr;
    RoomEqFilterModel *mProxy = nullptr;
    int mMode = 0;
    Zuv::Sui::EqCopyPasteManager *mCopyPasteManager = nullptr;
    QString mItemName;
    Tebik::TIAddr mListAddress;
    QList<double> mColumnFractions;
};
