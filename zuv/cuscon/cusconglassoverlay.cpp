/*
 * Lays a message and one action button over its parent, both driven by the controller's state.
 * updateFromState turns the definition state, value state and loss reason into a set of optional
 * changes and applies those present. A click reads the value state afresh and either reloads the
 * values or opens the conflict dialog.
 */
#include "zuv/cuscon/cusconglassoverlay.h"

#include "zuv/cuscon/cusconresolveconflictdialog.h"

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/prompt.h"
#include "tebil/cus/cusconwindowstates.h"
#include "tebil/cus/devicesyncer.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CusConGlassOverlay::CusConGlassOverlay(Tebil::Cus::DeviceSyncer *cusCon, QWidget *parent)
    : Tebik::GlassOverlay(parent)
    , mCusCon(cusCon)
    , mMessage(new QLabel(this))
    , mAction(new QPushButton(Tebik::themedIcon(QStringLiteral("refresh"), 0), tr("Synchronize"), this))
{
    QFont font = mMessage->font();
    font.setPixelSize(20);
    mMessage->setFont(font);
    mMessage->setAlignment(Qt::AlignCenter);
    mAction->setProperty("important", true);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(mMessage);
    layout->addWidget(mAction, 0, Qt::AlignHCenter);
    layout->addStretch();
    setTopOffset(100);
    hide();
    connect(mAction, &QPushButton::clicked, this, &CusConGlassOverlay::onActionClicked);
}

void CusConGlassOverlay::updateFromState()
{
    if (!mCusCon)
        return;
    // Each field is optional: one left unset keeps what the widget shows now, so results build on
    // earlier ones.
    const Tebil::Cus::SyncOverlayChange change =
        Tebil::Cus::syncOverlayChange(mCusCon->state(), mCusCon->valueState(), mCusCon->syncLossReason());
    if (change.message)
        mMessage->setText(*change.message);
    if (change.buttonText)
        mAction->setText(*change.buttonText);
    if (change.buttonEnabled)
        mAction->setEnabled(*change.buttonEnabled);
    if (change.buttonVisible)
        mAction->setVisible(*change.buttonVisible);
    // Activation comes last, when the message and button already fit the new state.
    if (change.active)
        setActive(*change.active);
}

void CusConGlassOverlay::onActionClicked()
{
    if (!mCusCon)
        return;
    switch (mCusCon->valueState()) {
    case Tebil::Cus::ValueState::OutOfSync:
        mCusCon->triggerValueReload();
        break;
    case Tebil::Cus::ValueState::InSyncConflict: {
        // Lets queued events, such as state changes, be handled before the dialog is built, but no
        // further clicks. The controller may be destroyed meanwhile, hence the second check.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!mCusCon)
            return;
        CusConResolveConflictDialog dialog(mCusCon, this);
        Tebik::Prompt::instance().execDialog(dialog);
        break;
    }
    // The state can change between showing the button and the click; then there is nothing to
    // repair here.
    default:
        break;
    }
}
