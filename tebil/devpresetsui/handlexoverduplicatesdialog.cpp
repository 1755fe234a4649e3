#include "tebil/devpresetsui/handlexoverduplicatesdialog.h"

#include "ui_handlexoverduplicatesdialog.h"

#include "tebik/preset/util/keeptogether.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/tables/richtextdelegate.h"

#include <QListView>
#include <QStringListModel>

namespace Tebil {

namespace {

//! Rows that show but can be neither selected nor edited.
class ReadOnlyStringListModel : public QStringListModel
{
public:
    using QStringListModel::QStringListModel;
    Qt::ItemFlags flags(const QModelIndex &) const override { return Qt::ItemIsEnabled; }
};

} // namespace

HandleXoverDuplicatesDialog::HandleXoverDuplicatesDialog(const Tebik::XoverPresetInfoList &uploadList,
                                                         QList<XoverPresetDuplicateAge> duplicates,
                                                         const QString &deviceName, QWidget *parent)
    : QDialog(parent)
    , mUi(std::make_unique<Ui::HandleXoverDuplicatesDialog>())
    , mDuplicates(std::move(duplicates))
{
    mUi->setupUi(this);

    auto *rows = new ReadOnlyStringListModel(duplicateRowTexts(uploadList, mDuplicates), this);
    mUi->duplicateList->setModel(rows);
    // Format 0: the rows are HTML.
    mUi->duplicateList->setItemDelegate(new Tebik::RichTextDelegate(0, this));

    // The device's name closes the sentence: its last words wrap together, never its last word alone.
    if (uploadList.totalPresetCount() == mDuplicates.size()) {
        mUi->explanation->setText(Tebik::lastWordsKeptTogether(
            tr("This speaker library is already installed on \"%1\":").arg(deviceName)));
        mUi->skipButton->hide();
    } else {
        mUi->explanation->setText(Tebik::lastWordsKeptTogether(
            tr("The following presets are already installed on \"%1\":").arg(deviceName)));
    }
    mUi->reuploadButton->setText(reuploadButtonText(mDuplicates));

    connect(mUi->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(mUi->skipButton, &QPushButton::clicked, this, [this] {
        mSkipKeys = duplicateEntryKeys(mDuplicates);
        accept();
    });
    connect(mUi->reuploadButton, &QPushButton::clicked, this, [this] {
        mReuploadKeys = duplicateEntryKeys(mDuplicates);
        accept();
    });
    fitListToRows();
}

HandleXoverDuplicatesDialog::~HandleXoverDuplicatesDialog() = default;

void HandleXoverDuplicatesDialog::fitListToRows()
{
    // A few rows would sit at the top of a list of the default height, the rest of the dialog empty below them: the
    // list is as tall as they are. Rows beyond that height scroll.
    QListView *list = mUi->duplicateList;
    list->ensurePolished();
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    option.rect = QRect(0, 0, -1, -1); // unwrapped, as the list lays its rows out
    int height = 2 * list->frameWidth();
    for (int row = 0; row < list->model()->rowCount(); ++row)
        height += list->itemDelegate()->sizeHint(option, list->model()->index(row, 0)).height() + 2 * list->spacing();
    if (height > list->sizeHint().height())
        return;
    list->setMaximumHeight(height);
    // The form's height was made for the longest list: the dialog takes the height of what it now holds.
    layout()->activate();
    resize(width(), layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height());
}

QStringList HandleXoverDuplicatesDialog::duplicateRowTexts(const Tebik::XoverPresetInfoList &uploadList,
                                                           const QList<XoverPresetDuplicateAge> &duplicates)
{
    QStringList texts;
    for (const XoverPresetDuplicateAge &duplicate : duplicates) {
        QString text = xoverPresetInfoHtml(uploadList.infoRefAt(duplicate.first));
        const QString status = ageStatusText(duplicate.ageComparison);
        if (!status.isEmpty())
            text += QStringLiteral("<br/><i>%1</i>").arg(status);
        texts.append(text);
    }
    return texts;
}

QString HandleXoverDuplicatesDialog::ageStatusText(std::optional<int> ageComparison)
{
    if (!ageComparison)
        return QString();
    switch (*ageComparison) {
    case 0:
        return tr("already up to date");
    case 1:
        return tr("version to be uploaded is newer");
    case 2:
        return QStringLiteral("<span style=\"color: %1\">%2</span>")
            .arg(Tebik::GlobalStyleParams::instance()->semiAlertFontColor().name(), tr("device has newer version"));
    case 3:
        return tr("content differs");
    default:
        return QString();
    }
}

QString HandleXoverDuplicatesDialog::reuploadButtonText(const QList<XoverPresetDuplicateAge> &duplicates)
{
    bool allSame = true;
    bool noneOlder = true;
    for (const XoverPresetDuplicateAge &duplicate : duplicates) {
        const std::optional<int> age = duplicate.ageComparison;
        allSame = allSame && age == 0;
        noneOlder = noneOlder && (age == 0 || age == 1);
    }
    if (allSame)
        return tr("Re-Upload Presets");
    if (noneOlder)
        return tr("Update Presets");
    return tr("Replace Presets");
}

} // namespace Tebil
