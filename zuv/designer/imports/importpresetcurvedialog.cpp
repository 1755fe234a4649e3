#include "zuv/designer/imports/importpresetcurvedialog.h"

#include "tebil/curves/signalflowsim.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/db/presetcontextdbman.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/designer/presetcurvelistmodel.h"
#include "zuv/tools/validatingdelegate.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/busyanimation.h"
#include "tebik/widgets/prompt.h"

#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

using Tebil::FullCurveId;

namespace {

const char *const kAutomaticNameProperty = "isAutomatic";

//! The preset of a row, or null for an unreadable row or one outside the list.
std::unique_ptr<Tebik::DPreset> presetOfRow(const Tebil::PresetListSqlModel *presets, int row)
{
    try {
        return presets->presetAt(row, false);
    } catch (const std::out_of_range &) {
        return nullptr;
    }
}

//! The first preset of the project; a project without a readable one gets the default tree of its description.
std::unique_ptr<Tebik::DPreset> initialPreset(Tebil::DbManager *database)
{
    std::unique_ptr<Tebik::DPreset> preset = presetOfRow(database->presetModel(), 0);
    if (!preset) {
        preset = std::make_unique<Tebik::DPreset>(database->presetDescription());
        preset->setContext(database->presetContext());
    }
    return preset;
}

} // namespace

ImportPresetCurveDialog::ImportPresetCurveDialog(Tebil::DbManager *database, QWidget *parent)
    : QDialog(parent)
    , mPresetBox(new QComboBox(this))
    , mCurveBox(new QComboBox(this))
    , mNameEdit(new QLineEdit(this))
    , mResetNameButton(new QPushButton(this))
    , mButtonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
    , mBusy(new Tebik::BusyAnimation(QStringLiteral("://styled-busy.gif"), this))
    , mDatabase(database)
    , mPresets(database->presetModel())
    , mPreset(initialPreset(database))
    , mSim(new Tebil::SignalFlowSim(mPreset.get(), database->measurementsModel(), database->extraMeasurementsModel(),
                                    this))
    , mCurveModel(new PresetCurveListModel(mSim, this))
{
    setObjectName(QStringLiteral("ImportPresetCurveDialog"));
    setWindowTitle(tr("Import Curve from Preset..."));
    resize(298, 132);

    mPresetBox->setObjectName(QStringLiteral("presetBox"));
    mPresetBox->setModel(mPresets);
    mPresetBox->setModelColumn(1);
    mCurveBox->setObjectName(QStringLiteral("curveBox"));
    mCurveBox->setModel(mCurveModel);
    mNameEdit->setObjectName(QStringLiteral("nameEdit"));
    mNameEdit->setMaxLength(64);
    Tebik::repolishOnValidation(mNameEdit, Tebik::lengthRefusal(mNameEdit->maxLength()));
    mNameEdit->setProperty(kAutomaticNameProperty, true);
    mResetNameButton->setObjectName(QStringLiteral("resetNameButton"));
    mResetNameButton->setIcon(QIcon(QStringLiteral(":/icons-svg/backspace.svg")));
    mResetNameButton->setToolTip(tr("Name after the preset and the curve"));
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));

    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(mNameEdit);
    nameRow->addWidget(mResetNameButton);
    auto *form = new QFormLayout(this);
    form->addRow(tr("Preset"), mPresetBox);
    form->addRow(tr("Curve"), mCurveBox);
    form->addRow(tr("Name"), nameRow);
    form->addRow(mButtonBox);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &ImportPresetCurveDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(mPresetBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int row) {
        loadPreset(row);
        updateName();
    });
    connect(mCurveBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ImportPresetCurveDialog::updateName);
    connect(mSim, &Tebil::SignalFlowSim::resultCompleted, this, &ImportPresetCurveDialog::finish);
    connect(mNameEdit, &QLineEdit::textChanged, this,
            [this](const QString &text) { mButtonBox->button(QDialogButtonBox::Ok)->setEnabled(!text.isEmpty()); });
    connect(mNameEdit, &QLineEdit::textEdited, this, [this] { setAutomaticName(false); });
    connect(mResetNameButton, &QPushButton::clicked, this, [this] {
        setAutomaticName(true);
        updateName();
    });

    mButtonBox->button(QDialogButtonBox::Ok)->setEnabled(!mNameEdit->text().isEmpty());
    updateName();
}

ImportPresetCurveDialog::~ImportPresetCurveDialog()
{
    // The simulation works on the private preset: it goes first.
    delete mCurveModel;
    delete mSim;
}

void ImportPresetCurveDialog::selectPreset(int row)
{
    mPresetBox->setCurrentIndex(row);
}

void ImportPresetCurveDialog::loadPreset(int row)
{
    const std::unique_ptr<Tebik::DPreset> preset = presetOfRow(mPresets, row);
    if (!preset) {
        qWarning() << "Preset row" << row << "cannot be read; its curves are not offered";
        return;
    }
    mPreset->assign(*preset, false);
}

void ImportPresetCurveDialog::setAutomaticName(bool automatic)
{
    Tebik::setStyleFlag(mNameEdit, kAutomaticNameProperty, automatic);
}

void ImportPresetCurveDialog::updateName()
{
    if (mNameEdit->property(kAutomaticNameProperty).toBool())
        mNameEdit->setText(mPresetBox->currentText() + QStringLiteral(": ") + mCurveBox->currentText());
}

FullCurveId ImportPresetCurveDialog::currentCurveId() const
{
    return mCurveBox->currentData(Qt::UserRole).value<FullCurveId>();
}

void ImportPresetCurveDialog::accept()
{
    if (mCurveBox->currentIndex() < 0)
        return;
    mImportRequested = true;
    const FullCurveId id = currentCurveId();
    if (mSim->isCurveComplete(id)) {
        finish();
        return;
    }
    setEnabled(false);
    mBusy->setBusy(true);
    mSim->requestCurve(id);
}

void ImportPresetCurveDialog::finish()
{
    if (!mImportRequested || mCurveBox->currentIndex() < 0)
        return;
    const FullCurveId id = currentCurveId();
    if (!mSim->isCurveComplete(id))
        return;
    mImportRequested = false;
    Tebil::MeasurementListModel *extraCurves = mDatabase->extraMeasurementsModel();
    int newId = -1;
    try {
        newId = extraCurves->importCurve(mNameEdit->text(), mSim->complexCurve(id));
    } catch (const Tebik::Exception &e) {
        Tebik::Prompt::instance().critical(this, tr("Import Error"),
                                           tr("The import failed due to an unexpected error: %1").arg(e.message()));
    }
    if (newId >= 0)
        Q_EMIT curveInserted(extraCurves->rowOfId(newId));
    mBusy->setBusy(false);
    close();
}
