/*
 * Fills a generated dialog form with the presets to be deleted, one rich text row each, and a
 * sentence that warns when the local library could not bring some of them back. The wording comes
 * from a static function that uses no widgets, so it can be had without opening a dialog.
 */
#include "zuv/zlinecon/xoverpresets/confirmdeletexoversdialog.h"

#include "ui_confirmdeletexoversdialog.h"

#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/widgets/tables/richtextdelegate.h"

#include <QStringListModel>

namespace ZlineCon {

ConfirmDeleteXoversDialog::ConfirmDeleteXoversDialog(const QList<Tebik::XoverPresetInfoList::Info> &infos,
                                                     const QString &deviceName, bool inUse, int notInLibrary,
                                                     QWidget *parent)
    : QDialog(parent)
    , mUi(std::make_unique<Ui::ConfirmDeleteXoversDialog>())
{
    mUi->setupUi(this);
    // The device name is shown as it is; the preset texts come escaped.
    mUi->explanation->setTextFormat(Qt::PlainText);
    mUi->explanation->setText(explanationText(infos.size(), notInLibrary, deviceName));
    mUi->useWarningLabel->setVisible(inUse);

    QStringList rows;
    for (const Tebik::XoverPresetInfoList::Info &info : infos)
        rows.append(Tebil::xoverPresetInfoHtml(info));
    mUi->listView->setModel(new QStringListModel(rows, this));
    // The rows hold HTML, which the default delegate would draw as plain text with its tags
    // showing.
    mUi->listView->setItemDelegate(new Tebik::RichTextDelegate(false, mUi->listView));
}

ConfirmDeleteXoversDialog::~ConfirmDeleteXoversDialog() = default;

// The order of the tests matters: m == 1 may mean the only preset or one of several, so the cases
// where all are missing come first. For n = 3, m = 0 asks plainly, m = 1 says "One of them", m = 2
// gives the number and m = 3 says they are not found. An m above n counts as all.
QString ConfirmDeleteXoversDialog::explanationText(int n, int m, const QString &deviceName)
{
    if (m <= 0)
        return tr("Remove the following preset(s) from %1?", nullptr, n).arg(deviceName);
    if (m >= n && n == 1) {
        return tr("Delete the following preset from %1? It is not found in the local library and can only be "
                  "restored with the proper file.")
            .arg(deviceName);
    }
    if (m >= n) {
        return tr("Delete the following presets from %1? They are not found in the local library and can only be "
                  "restored with the proper file.")
            .arg(deviceName);
    }
    if (m == 1) {
        return tr("Delete the following presets from %1? One of them is not found in the local library and can "
                  "only be restored with the proper file.")
            .arg(deviceName);
    }
    return tr("Delete the following presets from %1? %2 of them are not found in the local library and can only "
              "be restored with the proper file.")
        .arg(deviceName)
        .arg(m);
}

} // namespace ZlineCon
