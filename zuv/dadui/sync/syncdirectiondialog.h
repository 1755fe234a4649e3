#pragma once

#include "tebil/scenario/mapping/abstractmappeddevice.h"
#include "tebil/speakerdefs/systems/dadenums.h"

#include <QDialog>
#include <QHash>
#include <QPixmap>
#include <QPointer>

class QButtonGroup;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace Tebik {
class ExtendedBusyAnimation;
} // namespace Tebik

namespace Zuv::Dad {

/*!
 * What the dialogs that choose, item by item, which side of a scenario
 * device and its physical device wins have in common: the grid of items
 * with their in-sync marks, radio buttons and arrows, the busy overlay while
 * the device is read, and following the mapped device's state while open.
 * The dialog keeps no result: the mapped device's state tells the outcome.
 */
class SyncDirectionDialog : public QDialog
{
    Q_OBJECT

public:
    //! The widgets of one item row of the grid.
    struct ItemRow
    {
        QLabel *inSync = nullptr;
        QRadioButton *fromDad = nullptr;
        QLabel *arrow = nullptr;
        QRadioButton *fromDevice = nullptr;
    };

    ~SyncDirectionDialog() override;

    //! "check" for an item in sync, "exchange" for one that differs; made once for all dialogs.
    static QPixmap markPixmap(bool inSync);
    //! "arrow-right" from the DAD to the device, "arrow-left" the other way; made once for all dialogs.
    static QPixmap arrowPixmap(bool dadToDevice);

    //! The style's icon; none before the application has a style.
    static QIcon themedIcon(const QString &name, int variant);

    Tebil::AbstractMappedDevice *mappedDevice() const { return mMapped.data(); }
    Tebik::ExtendedBusyAnimation *busyOverlay() const { return mBusy; }

protected:
    SyncDirectionDialog(Tebil::AbstractMappedDevice *mapped, QWidget *parent);

    //! Follows the state from now on and fills the items once; the last step of a subclass's constructor.
    void start();
    virtual void updateItems() = 0;
    virtual void applySyncState(Tebil::Dad::SyncState state) = 0;

    //! The frame of the grid with its header row; its radio buttons are the dialog's.
    QFrame *directionFrame() const { return mFrame; }
    void setDeviceIcon(const QPixmap &pixmap);
    /*!
     * An item row at the grid row: mark, caption, the DAD-side and
     * device-side radio buttons (two columns wide when wide) and the arrow.
     * A grouped row's buttons are one exclusive group whose toggles turn the
     * arrow; the device side starts checked. A click on its arrow or mark
     * turns the direction as a click on the other side's button does.
     */
    ItemRow addItemRow(int gridRow, const QString &prefix, const QString &caption, bool wide, bool grouped);
    void setMark(const ItemRow &row, bool inSync);
    //! An arrow only while the DAD side can be chosen.
    void updateArrow(const ItemRow &row);
    //! Shown, the overlay is raised over the dialog and runs; it says the state is being fetched unless told else.
    void setBusy(bool busy, const QString &text = QString());
    //! The "Perform Sync" button and "Cancel" beside it, both children of the dialog.
    QPushButton *addPerformButton(const QString &objectName);
    QPushButton *addCancelButton();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    //! The other side's button of a grouped row, when it may be chosen; null else.
    static QRadioButton *otherSide(const ItemRow &row);

    QPointer<Tebil::AbstractMappedDevice> mMapped;
    QHash<QObject *, ItemRow> mTurners;
    QFrame *mFrame;
    QGridLayout *mGrid;
    QLabel *mDevIcon;
    Tebik::ExtendedBusyAnimation *mBusy;
};

/*!
 * The dialogs with a simple page ("Sync to Device", "Sync from Device",
 * "Custom...") beside the item page: the name and audio-settings items of a
 * second-generation amplifier or a beam-steered speaker.
 */
class SimpleSyncDirectionDialog : public SyncDirectionDialog
{
    Q_OBJECT

public:
    //! Transfers the chosen directions when ReadyToSync; closes in every state.
    void accept() override;

protected:
    //! The name and audio rows start at the grid row given.
    SimpleSyncDirectionDialog(Tebil::AbstractMappedDevice *mapped, QWidget *parent, int firstItemRow);

    //! Asks the mapped device to transfer: true takes the device's side of the item.
    virtual void performSync(bool nameFromDevice, bool audioFromDevice) = 0;
    //! Whether "Sync from Device" may be used when the pair is ready to sync.
    virtual bool syncFromDeviceAllowed() const = 0;
    void applySyncState(Tebil::Dad::SyncState state) override;

    QStackedWidget *stack() const { return mStack; }
    const ItemRow &nameRow() const { return mNameRow; }
    const ItemRow &audioRow() const { return mAudioRow; }

private:
    void transfer(bool nameFromDevice, bool audioFromDevice);

    QStackedWidget *mStack;
    ItemRow mNameRow;
    ItemRow mAudioRow;
    QPushButton *mSyncTo;
    QPushButton *mSyncFrom;
    QPushButton *mOkay;
};

} // namespace Zuv::Dad
