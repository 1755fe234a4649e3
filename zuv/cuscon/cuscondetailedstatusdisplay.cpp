/*
 * Shows the status text of a controller in a dialog and rebuilds it whenever the controller emits
 * stateChanged. refresh sets the text and then fits the label's height; an event filter on the
 * label repeats the fitting when its size changes.
 */
#include "zuv/cuscon/cuscondetailedstatusdisplay.h"

#include "tebil/cus/cusconwindowstates.h"
#include "tebil/cus/devicesyncer.h"
#include "tebik/widgets/guihelpers.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

CusConDetailedStatusDisplay::CusConDetailedStatusDisplay(Tebil::Cus::DeviceSyncer *cusCon, QWidget *parent)
    : QDialog(parent)
    , mCusCon(cusCon)
    , mLabel(new QLabel(this))
    , mButtons(new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("CusConDetailedStatusDisplay"));
    resize(430, 233);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    mLabel->setObjectName(QStringLiteral("label"));
    mLabel->setTextFormat(Qt::RichText);
    mLabel->setWordWrap(true);
    mButtons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(mLabel);
    layout->addWidget(mButtons);
    mLabel->installEventFilter(this);
    connect(mButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The Close button has the reject role, so it is this connection that closes the dialog.
    connect(mButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setWindowTitle(tr("Status of \"%1\"").arg(Tebil::Cus::definitionName(cusCon)));
    if (cusCon)
        connect(cusCon, &Tebil::Cus::DeviceSyncer::stateChanged, this, &CusConDetailedStatusDisplay::refresh);
    refresh();
}

QString CusConDetailedStatusDisplay::statusText() const
{
    // The pointer clears itself when the controller is destroyed. The text already shown stays
    // until the next refresh, which then empties it.
    return mCusCon ? Tebil::Cus::detailedStatusText(*mCusCon) : QString();
}

void CusConDetailedStatusDisplay::refresh()
{
    mLabel->setText(statusText());
    // A new text can wrap to a different number of lines while the label's size, and so the event
    // filter, stays quiet.
    fitLabel();
}

bool CusConDetailedStatusDisplay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mLabel && event->type() == QEvent::Resize)
        fitLabel();
    // The event is only observed; the label still handles its own resize.
    return QDialog::eventFilter(watched, event);
}

void CusConDetailedStatusDisplay::fitLabel()
{
    // At the window's smallest the status was cut after two lines. The label keeps the height of its lines at
    // the width it has, once it has one of the window's.
    if (!isVisible())
        return;
    Tebik::fitWrappedLabelHeight(mLabel);
}
