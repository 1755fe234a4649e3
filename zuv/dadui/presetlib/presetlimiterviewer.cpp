/*
 * Shows a table for the device chosen in a selector. The selector lists the speakers that a filter
 * model takes from the manager's devices; a choice hands the device object to the table model,
 * whose reset in turn fits columns and rows to the new content.
 */
#include "zuv/dadui/presetlib/presetlimiterviewer.h"

#include "zuv/dad/presetlib/presetlimiterviewermodel.h"

#include "tebik/widgets/tables/richtextdelegate.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariofiltermodels.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableView>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Zuv::Dad {

PresetLimiterViewer::PresetLimiterViewer(Tebil::ScenarioDbManager *manager, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Preset/Limiter Viewer"));
    resize(400, 300);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    mDeviceSelector = new QComboBox(this);
    mDeviceSelector->setObjectName(QStringLiteral("deviceSelector"));
    layout->addWidget(mDeviceSelector);

    mOverviewTable = new QTableView(this);
    mOverviewTable->setObjectName(QStringLiteral("overviewTable"));
    mOverviewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mOverviewTable->setSelectionMode(QAbstractItemView::NoSelection);
    mOverviewTable->setProperty("hasHeader", true);
    mOverviewTable->horizontalHeader()->setStretchLastSection(true);
    mOverviewTable->verticalHeader()->hide();
    mOverviewTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    mOverviewTable->verticalHeader()->setCascadingSectionResizes(true);
    layout->addWidget(mOverviewTable);

    mButtonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(mButtonBox);
    connect(mButtonBox, &QDialogButtonBox::clicked, this, &QDialog::close);

    setTabOrder(mDeviceSelector, mOverviewTable);

    // A null manager is allowed: the filter then has no source and the selector stays empty.
    mSpeakers = new Tebil::FilterModelDspSpeakers(manager ? manager->devicesModel() : nullptr, this);
    mDeviceSelector->setModel(mSpeakers);
    mDeviceSelector->setModelColumn(2);

    mModel = new PresetLimiterViewerModel(this);
    mOverviewTable->setModel(mModel);
    mOverviewTable->setItemDelegate(new Tebik::RichTextDelegate(0, mOverviewTable));

    // The rich-text hint wraps at the width a column already has: widen the columns first, rows follow.
    connect(mModel, &QAbstractItemModel::modelReset, this, &PresetLimiterViewer::fitColumns);

    connect(mDeviceSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PresetLimiterViewer::onDeviceSelected);
    // The selector got its model before the signal was connected, so its first selection went
    // unheard and is handled here.
    onDeviceSelected();
}

PresetLimiterViewer::~PresetLimiterViewer() = default;

// Lays out each cell as a rich-text document, because the cells hold HTML and the length of the
// raw string would count the tags. A column gets the width of its widest cell, but at least that
// of its header.
void PresetLimiterViewer::fitColumns()
{
    QHeaderView *header = mOverviewTable->horizontalHeader();
    // Room for both sides of a cell: with a style margin of 2 this is 2 * (2 + 1) = 6 pixels.
    const int margin = 2 * (mOverviewTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, mOverviewTable) + 1);
    for (int column = 0; column < mModel->columnCount(); ++column) {
        int width = header->sectionSizeHint(column);
        for (int row = 0; row < mModel->rowCount(); ++row) {
            QTextDocument document;
            document.setDefaultFont(mOverviewTable->font());
            document.setHtml(mModel->index(row, column).data().toString());
            // Rounding up avoids a wrap for a fraction of a pixel: an ideal width of 80.2 becomes
            // 81, and 87 with a margin of 6.
            width = std::max(width, int(std::ceil(document.idealWidth())) + margin);
        }
        header->resizeSection(column, width);
    }
    mOverviewTable->resizeRowsToContents();
}

// With nothing selected the data is an invalid variant, which converts to a null device; the model
// is then given null and not left on the previous device.
void PresetLimiterViewer::onDeviceSelected()
{
    const QVariant data = mDeviceSelector->currentData(Qt::UserRole + 2);
    mModel->setDevice(data.value<Tebil::DeviceObject *>());
}

} // namespace Zuv::Dad
