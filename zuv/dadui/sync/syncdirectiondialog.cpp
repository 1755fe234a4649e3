/*
 * Provides the item grid, the busy overlay and the state handling for choosing a sync direction,
 * and builds on them a dialog with a page of quick buttons and a page of item rows. A subclass
 * adds its rows and then calls start(), which fills them and from then on passes state changes to
 * applySyncState(). That method locks or frees the controls and switches the overlay. The choices
 * live in the radio buttons alone: a click on an arrow or mark becomes a click on the opposite
 * button, and accept() reads the buttons when it transfers.
 */
#include "zuv/dadui/sync/syncdirectiondialog.h"

#include "tebil/scenario/mapping/abstractmappeddevice.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

constexpr int SyncDirIconSize = 32;

// Columns 3 and 6 have no name: they are the second halves of the two sides. They hold the header
// captions beside the icons, and a wide button at DadColumn covers columns 2 and 3.
enum SyncDirColumn { MarkColumn = 0, CaptionColumn = 1, DadColumn = 2, ArrowColumn = 4, DeviceColumn = 5 };

QPixmap syncDirPixmap(const char *name)
{
    // Without a style the icon is null and so is its pixmap, which leaves a label empty.
    return SyncDirectionDialog::themedIcon(QString::fromLatin1(name), 1).pixmap(SyncDirIconSize, SyncDirIconSize);
}

} // namespace

// Members are initialised in the order the class declares them, so mFrame must stay declared ahead
// of mGrid and mDevIcon, which take it as parent. The frame gets no place in a layout here; the
// subclass gives it one through directionFrame().
SyncDirectionDialog::SyncDirectionDialog(Tebil::AbstractMappedDevice *mapped, QWidget *parent)
    : QDialog(parent)
    , mMapped(mapped)
    , mFrame(new QFrame(this))
    , mGrid(new QGridLayout(mFrame))
    , mDevIcon(new QLabel(mFrame))
    , mBusy(new Tebik::ExtendedBusyAnimation(QStringLiteral("://styled-busy.gif"), this))
{
    setWindowTitle(tr("Choose Sync Direction..."));
    mFrame->setObjectName(QStringLiteral("directionSelectionFrame"));
    mFrame->setFrameShape(QFrame::StyledPanel);
    mFrame->setFrameShadow(QFrame::Raised);

    auto *dadIcon = new QLabel(mFrame);
    dadIcon->setObjectName(QStringLiteral("dadIcon"));
    dadIcon->setPixmap(syncDirPixmap("computer"));
    mDevIcon->setObjectName(QStringLiteral("devIcon"));
    mGrid->addWidget(dadIcon, 0, DadColumn);
    mGrid->addWidget(new QLabel(tr("<b>DAD</b>"), mFrame), 0, DadColumn + 1);
    mGrid->addWidget(mDevIcon, 0, DeviceColumn);
    mGrid->addWidget(new QLabel(tr("<b>Device</b>"), mFrame), 0, DeviceColumn + 1);
    // Equal stretch on the two caption columns shares the spare width evenly between the sides.
    mGrid->setColumnStretch(DadColumn + 1, 1);
    mGrid->setColumnStretch(DeviceColumn + 1, 1);

    setBusy(false);
}

SyncDirectionDialog::~SyncDirectionDialog() = default;

QIcon SyncDirectionDialog::themedIcon(const QString &name, int variant)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style && style->iconProvider() ? style->icon(name, variant) : QIcon();
}

QPixmap SyncDirectionDialog::markPixmap(bool inSync)
{
    // Created at the first call and kept, so that call needs a running GUI application whose style
    // already provides icons.
    static const QPixmap check = syncDirPixmap("check");
    static const QPixmap exchange = syncDirPixmap("exchange");
    return inSync ? check : exchange;
}

QPixmap SyncDirectionDialog::arrowPixmap(bool dadToDevice)
{
    static const QPixmap right = syncDirPixmap("arrow-right");
    static const QPixmap left = syncDirPixmap("arrow-left");
    return dadToDevice ? right : left;
}

// Calls pure virtual methods, so it cannot run in this class's own constructor. Call it once: a
// second call would connect again and handle each change twice.
void SyncDirectionDialog::start()
{
    if (Tebil::AbstractMappedDevice *mapped = mMapped.data()) {
        // The new state is applied before the rows are refilled, and only ReadyToSync refills
        // them; other states leave the marks and choices as they stand. With the dialog as context
        // the connection ends when the dialog is destroyed.
        connect(mapped, &Tebil::AbstractMappedDevice::stateChanged, this, [this](Tebil::Dad::SyncState state) {
            applySyncState(state);
            if (state == Tebil::Dad::ReadyToSync)
                updateItems();
        });
    }
    updateItems();
    // A missing mapped device is treated like the Unmapped state.
    applySyncState(mMapped ? mMapped->syncState() : Tebil::Dad::Unmapped);
}

void SyncDirectionDialog::setDeviceIcon(const QPixmap &pixmap)
{
    mDevIcon->setPixmap(pixmap);
}

SyncDirectionDialog::ItemRow SyncDirectionDialog::addItemRow(int gridRow, const QString &prefix,
                                                             const QString &caption, bool wide, bool grouped)
{
    ItemRow row;
    row.inSync = new QLabel(mFrame);
    row.inSync->setObjectName(prefix + QStringLiteral("InSyncLabel"));
    auto *captionLabel = new QLabel(caption, mFrame);
    // Names on the buttons come from the network; a radio button never renders markup.
    row.fromDad = new QRadioButton(mFrame);
    row.fromDad->setObjectName(prefix + QStringLiteral("FromDadButton"));
    row.arrow = new QLabel(mFrame);
    row.arrow->setObjectName(prefix + QStringLiteral("ArrowLabel"));
    row.arrow->setAlignment(Qt::AlignCenter);
    row.arrow->setMinimumSize(SyncDirIconSize, SyncDirIconSize);
    row.fromDevice = new QRadioButton(mFrame);
    row.fromDevice->setObjectName(prefix + QStringLiteral("FromDeviceButton"));
    const int span = wide ? 2 : 1;
    mGrid->addWidget(row.inSync, gridRow, MarkColumn);
    mGrid->addWidget(captionLabel, gridRow, CaptionColumn);
    mGrid->addWidget(row.fromDad, gridRow, DadColumn, 1, span);
    mGrid->addWidget(row.arrow, gridRow, ArrowColumn, Qt::AlignCenter);
    mGrid->addWidget(row.fromDevice, gridRow, DeviceColumn, 1, span);
    if (grouped) {
        // The radio buttons all have mFrame as parent, and Qt makes sibling radio buttons exclude
        // one another. A group for each row keeps a choice in the name row from clearing the one
        // in the audio row.
        auto *group = new QButtonGroup(this);
        group->setExclusive(true);
        group->addButton(row.fromDad);
        group->addButton(row.fromDevice);
        // Checked before the connection below exists, so this does not draw an arrow yet; the next
        // updateArrow() does.
        row.fromDevice->setChecked(true);
        // The row is captured by value because the local variable ends with this method; it holds
        // only widget pointers. One turn toggles both buttons, so the lambda runs twice and reads
        // the buttons afresh each time.
        connect(group, QOverload<QAbstractButton *, bool>::of(&QButtonGroup::buttonToggled), this,
                [this, row](QAbstractButton *, bool) { updateArrow(row); });
        // The arrow and the mark are the row's largest marks: a click on them turns it too.
        for (QLabel *label : {row.arrow, row.inSync}) {
            mTurners.insert(label, row);
            label->installEventFilter(this);
        }
    }
    return row;
}

QRadioButton *SyncDirectionDialog::otherSide(const ItemRow &row)
{
    QRadioButton *other = row.fromDad->isChecked() ? row.fromDevice : row.fromDad;
    // isEnabled() is also false while the whole frame is disabled, so clicks on arrows and marks
    // have no effect while applySyncState() keeps the frame locked.
    return other->isEnabled() ? other : nullptr;
}

bool SyncDirectionDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const auto turner = mTurners.constFind(watched);
        if (turner != mTurners.cend()) {
            // click() rather than setChecked() makes the button send clicked() as well, just as if
            // the user had pressed it. The release is consumed even if the other side cannot be
            // chosen.
            if (QRadioButton *other = otherSide(*turner))
                other->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SyncDirectionDialog::setMark(const ItemRow &row, bool inSync)
{
    row.inSync->setPixmap(markPixmap(inSync));
}

void SyncDirectionDialog::updateArrow(const ItemRow &row)
{
    // isEnabledTo(mFrame) ignores a disabled frame and asks about the button itself, so locking
    // the frame does not remove the arrow. Otherwise the empty text clears the label, pixmap
    // included.
    if (row.fromDad->isEnabledTo(mFrame))
        row.arrow->setPixmap(arrowPixmap(row.fromDad->isChecked()));
    else
        row.arrow->setText(QString());
    // Ungrouped rows have no entry in mTurners and so get no tip, nor does a row whose other side
    // is disabled at this moment.
    const bool turns = mTurners.contains(row.arrow) && otherSide(row);
    const QString tip = turns ? tr("Click to turn the direction (or choose a side)") : QString();
    row.arrow->setToolTip(tip);
    row.inSync->setToolTip(tip);
}

void SyncDirectionDialog::setBusy(bool busy, const QString &text)
{
    // Each call sets the text again, so a special text lasts only until the next call.
    mBusy->setText(text.isEmpty() ? tr("Fetching State...") : text);
    mBusy->setBusy(busy);
}

QPushButton *SyncDirectionDialog::addPerformButton(const QString &objectName)
{
    auto *button = new QPushButton(tr("Perform Sync"), this);
    button->setObjectName(objectName);
    button->setIcon(themedIcon(QStringLiteral("exchange"), 0));
    button->setDefault(true);
    // accept() is virtual, so the click reaches a subclass's override although the base class is
    // named here.
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
    return button;
}

QPushButton *SyncDirectionDialog::addCancelButton()
{
    auto *button = new QPushButton(tr("Cancel"), this);
    button->setObjectName(QStringLiteral("cancelButton"));
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    return button;
}

// Does not call start(): updateItems(), performSync() and syncFromDeviceAllowed() are still pure
// here, so that is left to the subclass's constructor.
SimpleSyncDirectionDialog::SimpleSyncDirectionDialog(Tebil::AbstractMappedDevice *mapped, QWidget *parent,
                                                     int firstItemRow)
    : SyncDirectionDialog(mapped, parent)
    , mStack(new QStackedWidget(this))
{
    mStack->setObjectName(QStringLiteral("stack"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mStack);

    auto *simplePage = new QWidget(mStack);
    simplePage->setObjectName(QStringLiteral("simplePage"));
    auto *simple = new QVBoxLayout(simplePage);
    mSyncTo = new QPushButton(themedIcon(QStringLiteral("export"), 0), tr("Sync to Device"), simplePage);
    mSyncTo->setObjectName(QStringLiteral("syncToButton"));
    mSyncFrom = new QPushButton(themedIcon(QStringLiteral("download"), 0), tr("Sync from Device"), simplePage);
    mSyncFrom->setObjectName(QStringLiteral("syncFromButton"));
    auto *custom = new QPushButton(tr("Custom..."), simplePage);
    custom->setObjectName(QStringLiteral("customButton"));
    simple->addWidget(mSyncTo);
    simple->addWidget(mSyncFrom);
    simple->addWidget(custom);
    mStack->addWidget(simplePage);

    auto *customPage = new QWidget(mStack);
    customPage->setObjectName(QStringLiteral("customPage"));
    auto *page = new QVBoxLayout(customPage);
    page->setContentsMargins(0, 0, 0, 0);
    // Adding the frame to this layout moves it from the dialog to the custom page, so it shows and
    // hides with that page.
    page->addWidget(directionFrame());
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    mOkay = addPerformButton(QStringLiteral("okayButton"));
    buttons->addWidget(mOkay);
    buttons->addWidget(addCancelButton());
    page->addLayout(buttons);
    mStack->addWidget(customPage);

    // Grid row 0 belongs to the header, so firstItemRow should be 1 or more; with 1, the name is
    // in row 1 and the audio settings in row 2.
    mNameRow = addItemRow(firstItemRow, QStringLiteral("name"), tr("<b>Name</b>"), true, true);
    mAudioRow = addItemRow(firstItemRow + 1, QStringLiteral("audio"), tr("<b>Audio Settings</b>"), true, true);

    connect(custom, &QPushButton::clicked, this, [this, customPage] { mStack->setCurrentWidget(customPage); });
    // The quick buttons use one side for both items and do not look at the radio buttons.
    connect(mSyncTo, &QPushButton::clicked, this, [this] { transfer(false, false); });
    connect(mSyncFrom, &QPushButton::clicked, this, [this] { transfer(true, true); });
}

void SimpleSyncDirectionDialog::accept()
{
    // The flags mean "from the device", hence the negation: name from DAD and audio from the
    // device gives transfer(false, true).
    transfer(!mNameRow.fromDad->isChecked(), !mAudioRow.fromDad->isChecked());
}

void SimpleSyncDirectionDialog::transfer(bool nameFromDevice, bool audioFromDevice)
{
    Tebil::AbstractMappedDevice *mapped = mappedDevice();
    // The state is asked again at the click, because OK is also enabled in InSync, where the
    // dialog just closes.
    if (mapped && mapped->syncState() == Tebil::Dad::ReadyToSync)
        performSync(nameFromDevice, audioFromDevice);
    // Names the base class on purpose: the virtual accept() would call transfer() again without
    // end.
    QDialog::accept();
}

void SimpleSyncDirectionDialog::applySyncState(Tebil::Dad::SyncState state)
{
    switch (state) {
    case Tebil::Dad::Unmapped:
    case Tebil::Dad::Inconsistent:
        // These two states leave the controls and the overlay as the previous state set them.
        return;
    case Tebil::Dad::ReadyToSync:
        mOkay->setEnabled(true);
        directionFrame()->setEnabled(true);
        mSyncTo->setEnabled(true);
        mSyncFrom->setEnabled(syncFromDeviceAllowed());
        setBusy(false);
        return;
    case Tebil::Dad::InSync:
        mOkay->setEnabled(true);
        break;
    case Tebil::Dad::Offline:
    case Tebil::Dad::Syncing:
    case Tebil::Dad::SyncLost:
    case Tebil::Dad::Communicating:
        mOkay->setEnabled(false);
        break;
    }
    // Reached by the states that break. InSync thus ends with only OK usable, as there is nothing
    // left to choose, while the other four lock OK too.
    directionFrame()->setEnabled(false);
    mSyncTo->setEnabled(false);
    mSyncFrom->setEnabled(false);
    setBusy(state == Tebil::Dad::Communicating);
}

} // namespace Zuv::Dad
