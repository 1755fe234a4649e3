/*
 * Joins the libraries of a PowerAmpLibrary into one preset tree and hands out single presets and
 * pictures from them. create() fills the tree once and ties its rebuilding to the library's
 * modelReset signal; updatePapilModel() then replaces the tree's content as a whole. preset() and
 * picture() bypass the tree and look up the library's own preset models at call time.
 */
#include "tebil/presetlibs/paddfacadebuiltinlib.h"

#include "tebil/db/padd/padddbmanager.h"
#include "tebil/db/models/paddpresetlistsqlmodel.h"
#include "tebil/db/padd/paddprojectsettings.h"
#include "tebil/devpresets/lists/poweramppresetlistmodel.h"
#include "tebil/devpresets/lists/presetinfolists.h"
#include "tebil/presetlibs/poweramplibrary.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"

#include <QDebug>

namespace Tebil {

PaddFacade::~PaddFacade() = default;

std::shared_ptr<PaddFacadeBuiltInLib> PaddFacadeBuiltInLib::create(PowerAmpLibrary *library)
{
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<PaddFacadeBuiltInLib> facade(new PaddFacadeBuiltInLib(library));
    facade->updatePapilModel();
    // The facade is the receiver, so Qt drops the connection when it is destroyed. The first fill
    // above is needed because library may have been loaded before anyone was connected.
    QObject::connect(library, &QAbstractItemModel::modelReset, facade.get(), &PaddFacadeBuiltInLib::updatePapilModel);
    return facade;
}

PaddFacadeBuiltInLib::PaddFacadeBuiltInLib(PowerAmpLibrary *library)
    : mLibrary(library), mModel(new PowerAmpPresetListModel(this))
{
}

PaddFacadeBuiltInLib::~PaddFacadeBuiltInLib() = default;

QString PaddFacadeBuiltInLib::name() const
{
    return tr("Local Power Amp Preset Library");
}

void PaddFacadeBuiltInLib::updatePapilModel()
{
    try {
        QMap<QString, Tebik::PowerAmpPresetInfoList> infos;
        for (int row = 0; row < mLibrary->rowCount(); ++row) {
            const PaddDbManager *library = mLibrary->libraryAt(row);
            PaddPresetListSqlModel *presets = library->paddPresetModel();
            if (!presets)
                continue;
            Tebik::PowerAmpPresetInfoList list = powerAmpPresetInfoList(*presets);
            const QString libId = library->paddSettings() ? library->paddSettings()->libId() : QString();
            // A later library of the same id replaces an earlier one.
            if (list.groupCount() > 0 && !libId.isEmpty())
                infos.insert(libId, std::move(list));
        }
        // A library without a preset list, without groups or without an id has been left out here,
        // though its product-line names are still collected below.
        mModel->setLibraryInfoLists(infos);

        QMap<QString, QString> names;
        for (int row = 0; row < mLibrary->rowCount(); ++row) {
            const PaddProjectSettings *settings = mLibrary->libraryAt(row)->paddSettings();
            if (!settings)
                continue;
            QMap<QString, QString> lines = settings->productLines();
            if (lines.isEmpty())
                continue;
            // The later library's name wins for an id both have.
            for (auto it = names.cbegin(); it != names.cend(); ++it) {
                // Starting with {1: A, 2: B}, a later library with {2: C, 3: D} gains only 1 and
                // gives {1: A, 2: C, 3: D}.
                if (!lines.contains(it.key()))
                    lines.insert(it.key(), it.value());
            }
            names = lines;
        }
        mModel->setProductLineNames(names);
    } catch (const Tebik::Exception &e) {
        qCritical() << "An unexpected error occurred in updatePapilModel" << e.message();
        // Both parts are emptied, so that a failure halfway does not leave new lists beside old
        // names.
        mModel->setLibraryInfoLists({});
        mModel->setProductLineNames({});
    }
}

std::unique_ptr<Tebik::DPreset> PaddFacadeBuiltInLib::preset(const QString &libId, int row) const
{
    const PaddPresetListSqlModel *presets = mLibrary->presetModelFor(libId, row);
    // presetModelFor() has already checked row against this model's row count.
    return presets ? presets->presetAt(row, true) : nullptr;
}

QPixmap PaddFacadeBuiltInLib::picture(const QString &libId, int row) const
{
    const PaddPresetListSqlModel *presets = mLibrary->presetModelFor(libId, row);
    return presets ? presets->picture(row) : QPixmap();
}

} // namespace Tebil
