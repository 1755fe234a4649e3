/*
 * Ties a dialog to a running request and fills a combo box with frequency bands. closeAfterRequest
 * sets the wait cursor and returns without waiting for the request; the handlers it connects later
 * restore the cursor, report a failure and close the dialog.
 */
#include "tebik/widgets/overlays/requestfeedback.h"

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/device/device.h"
#include "tebik/widgets/prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPointer>

#include <memory>

namespace Tebik {

void closeAfterRequest(QWidget *dialog, AbstractRequest *request, Device *device, const QString &title,
                       const QString &action)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // Bound to the request, not the dialog: a dialog closed early must not
    // leave the wait cursor behind.
    auto restored = std::make_shared<bool>(false);
    // Each handler holds its own copy of this lambda, but all share one flag. Override cursors
    // form a stack, so a second restore would take off a cursor set elsewhere.
    auto restoreCursor = [restored] {
        if (*restored)
            return;
        *restored = true;
        QApplication::restoreOverrideCursor();
    };
    QPointer<QWidget> guardedDialog(dialog);
    QPointer<Device> guardedDevice(device);

    QObject::connect(request, &AbstractRequest::failed, request,
                     [=](AbstractRequest::FailureReason reason) {
                         restoreCursor();
                         // Without a dialog, whether destroyed or null from the start, a failure
                         // shows no box.
                         if (!guardedDialog)
                             return;
                         const QString deviceName = guardedDevice ? guardedDevice->name() : QString();
                         // arg() with three strings fills all places in one pass, so a %3 inside a
                         // device name stays as it is.
                         QMessageBox box(QMessageBox::Critical,
                                         QCoreApplication::translate("Tebik::closeAfterRequest", "Error %1").arg(title),
                                         QCoreApplication::translate("Tebik::closeAfterRequest",
                                                                     "%1 on \"%2\" failed: \n%3")
                                             .arg(action, deviceName, AbstractRequest::failureReasonText(reason)),
                                         QMessageBox::Ok, guardedDialog);
                         // The name comes from the device: never read as markup.
                         box.setTextFormat(Qt::PlainText);
                         Prompt::instance().exec(box);
                         if (guardedDialog)
                             guardedDialog->close();
                     });
    QObject::connect(request, &AbstractRequest::finished, request, [=] {
        restoreCursor();
        if (guardedDialog)
            guardedDialog->close();
    });
    QObject::connect(request, &QObject::destroyed, [=] { restoreCursor(); });
    if (dialog)
        QObject::connect(dialog, &QObject::destroyed, [=] { restoreCursor(); });
}

void fillBandComboBox(QComboBox *combo, Din::BandType bandType, double frequency)
{
    combo->clear();
    combo->addItems(Din::bandNames(bandType));
    const int count = combo->count();
    // Takes the band before the first centre above the frequency, so centres must rise with the
    // index. With centres 100, 125 and 160, a frequency of 130 stops at i = 2 and selects index 1;
    // 50 stops at i = 1 and selects 0.
    for (int i = 1; i < count; ++i) {
        if (Din::centerFrequency(bandType, i) > frequency) {
            combo->setCurrentIndex(i - 1);
            return;
        }
    }
    // The last band, or -1 for no selection where there are no bands.
    combo->setCurrentIndex(count - 1);
}

} // namespace Tebik
