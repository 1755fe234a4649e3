/*
 * Makes presets, database files and bare info records for the list tests. One shared repository
 * creates the presets and is handed to every database manager opened here. A library is filled
 * through its own preset model, whereas device definition data is written by SQL into a working
 * project, exported and opened again read-only. The info record helpers need no database and fill
 * the fields directly. Failed steps are recorded as test failures but do not stop the helper, so
 * callers should check a returned pointer before use.
 */
#include "presetlistfixture.h"

#include "tebil/db/brandmapsource.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/padd/padddbmanager.h"
#include "tebil/db/models/paddpresetlistsqlmodel.h"
#include "tebil/db/padd/paddprojectsettings.h"
#include "tebil/db/projectsettings.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/treeitem.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace PresetListTest {

namespace {

// Hands a fixed map to createWorkingProject, which takes its brands through this interface.
class FixedBrands : public Tebil::BrandMapSource
{
public:
    explicit FixedBrands(QMap<QString, QString> brands) : mBrands(std::move(brands)) {}
    QMap<QString, QString> brandMap() const override { return mBrands; }

private:
    QMap<QString, QString> mBrands;
};

void setText(Tebik::DPreset &preset, const QString &address, const QString &text)
{
    preset.setValue(Tebik::TIAddr::fromString(address), text, false);
}

} // namespace

// The static is built at the first call and lives until the program ends, so its address stays
// valid for the managers that receive it. The registrations run inside the initializer, which
// makes them happen once and ahead of the repository.
const Tebil::DCRUniversal &repository()
{
    static const std::unique_ptr<Tebil::DCRUniversal> repo = [] {
        Tebik::registerXwBinaryMappers();
        Tebik::registerPresetConversion();
        return std::make_unique<Tebil::DCRUniversal>();
    }();
    return *repo;
}

// Builds the tree from the top down: a child count has to be set before the children are addressed
// by index. Modes {"bridge": L, R} and {"mono": M} give two operation-mode items, the first with
// two outputs and the second with one.
std::unique_ptr<Tebik::DPreset> ampPreset(const QString &ampId, const AmpModes &modes)
{
    auto preset = repository().createOwnedPreset(4002);
    setText(*preset, QStringLiteral("/device/amp-id"), ampId);
    Tebik::TreeItem *device = preset->deviceItem();
    device->setChildCount(QStringLiteral("operation-mode"), int(modes.size()));
    for (int m = 0; m < modes.size(); ++m) {
        Tebik::TreeItem *mode = device->child(QStringLiteral("operation-mode"), m);
        mode->setChildValue(QStringLiteral("amp-mode-id"), modes.at(m).first);
        const QStringList &tags = modes.at(m).second;
        // Set for each mode separately, since modes may differ in their number of outputs. An
        // empty tag list asks for zero outputs.
        mode->setChildCount(QStringLiteral("output"), int(tags.size()));
        for (int o = 0; o < tags.size(); ++o)
            mode->child(QStringLiteral("output"), o)->setChildValue(QStringLiteral("channel-tag"), tags.at(o));
    }
    return preset;
}

// Only the three ids vary. Each display name is "name " plus its id, so "br.line" gets "name
// br.line" and a test can tell a name from an id.
std::unique_ptr<Tebik::DPreset> xoverPreset(const QString &productLineId, const QString &speakerId,
                                            const QString &presetId)
{
    auto preset = repository().createOwnedPreset(4000);
    const QString meta = QStringLiteral("/device/speaker-meta/");
    setText(*preset, meta + QStringLiteral("product-line-id"), productLineId);
    setText(*preset, meta + QStringLiteral("product-line-name"), QStringLiteral("name ") + productLineId);
    setText(*preset, meta + QStringLiteral("speaker-component-id"), speakerId);
    setText(*preset, meta + QStringLiteral("speaker-component-name"), QStringLiteral("name ") + speakerId);
    setText(*preset, meta + QStringLiteral("preset-id"), presetId);
    setText(*preset, meta + QStringLiteral("preset-display-name"), QStringLiteral("name ") + presetId);
    return preset;
}

std::shared_ptr<Tebil::PaddDbManager> paddWith(const QList<QPair<QString, const Tebik::DPreset *>> &presets,
                                               const QString &libraryId)
{
    std::shared_ptr<Tebil::PaddDbManager> padd = Tebil::PaddDbManager::createTemporary(&repository());
    padd->paddSettings()->setValue(QStringLiteral("lib_id"), libraryId);
    // Presets are added in list order, and the tests rely on this: the index in the list is the
    // row they expect as location. EXPECT is used because gtest's ASSERT macros need a function
    // returning void.
    for (const auto &preset : presets)
        EXPECT_TRUE(padd->paddPresetModel()->addPreset(preset.first, *preset.second, QByteArray(), QString()));
    // Reads the rows back once all presets are in, so that the model is filled when a test walks
    // it.
    EXPECT_TRUE(padd->paddPresetModel()->select());
    return padd;
}

// Goes the whole way from working project to exported file. The paths inside dir are fixed, so two
// calls with the same directory would meet in the same project folder and file. The directory must
// outlive the returned handle.
std::shared_ptr<Tebil::DbManager> dddWith(const QTemporaryDir &dir, const QList<const Tebik::DPreset *> &presets,
                                          const QMap<QString, QString> &brands, const QString &modelName)
{
    // Declared outside the block below, so that it outlives the project that is given its address.
    const FixedBrands brandSource(brands);
    const QString target = dir.filePath(QStringLiteral("presets.ddd"));
    {
        // Held in an inner block so that this handle on the project is gone before the exported
        // file is opened.
        auto project = Tebil::DbManager::createWorkingProject(&repository(), &brandSource,
                                                              dir.filePath(QStringLiteral("project")));
        QSqlQuery q(project->connection());
        q.prepare(QStringLiteral("UPDATE project_settings SET device_type_id=176, vendor_id=4, model_id=1, "
                                 "model_name=?, revision=1"));
        q.addBindValue(modelName);
        EXPECT_TRUE(q.exec());
        // The update above went past the settings object straight to the table, so values it has
        // cached must be dropped before the export reads them.
        project->projectSettings()->clearCache();
        int pos = 0;
        for (const Tebik::DPreset *preset : presets) {
            q.prepare(QStringLiteral("INSERT INTO presets(name, xml, pos) VALUES (?, ?, ?)"));
            // Name and position share one counter, which moves on only in the last bind: the first
            // preset is "P0" at 0, the second "P1" at 1. Tests compare these positions with the
            // locations in the list.
            q.addBindValue(QStringLiteral("P%1").arg(pos));
            q.addBindValue(QString::fromUtf8(Tebik::presetToXml(*preset)));
            q.addBindValue(pos++);
            EXPECT_TRUE(q.exec());
        }
        // The presets were inserted by SQL as well, so the models have to read them again before
        // the export.
        project->reloadModels();
        EXPECT_EQ(project->exportDdd(target, false, true, false), 0);
    }
    return Tebil::DbManager::openReadOnly(&repository(), target);
}

Tebik::PowerAmpPresetInfoProvider::Info ampInfo(const QString &group, const QString &ampId, const QString &name,
                                                int row, bool withModes)
{
    Tebik::PowerAmpPresetInfoProvider::Info info;
    info.name = name;
    info.group = group;
    info.ampId = ampId;
    if (withModes)
        info.modes = {qMakePair(QStringLiteral("stereo"), QStringList{QStringLiteral("A"), QStringLiteral("B")})};
    // The location is a variant. A plain int selects the alternative that the amplifier tests read
    // with std::get<int>.
    info.location = row;
    return info;
}

Tebik::PowerAmpPresetInfoList ampList(const QList<Tebik::PowerAmpPresetInfoProvider::Info> &infos)
{
    Tebik::PowerAmpPresetInfoList list;
    for (const auto &info : infos)
        list.add(info);
    return list;
}

// The sign of row picks the kind of location. Row 4 gives a database row 4 and ignores
// devicePosition; row -1 with devicePosition 5 gives the device index 5.
Tebik::XoverPresetInfoProvider::Info xoverInfo(const QString &productLineId, const QString &speakerId,
                                               const QString &presetId, int row, int devicePosition)
{
    Tebik::XoverPresetInfoProvider::Info info;
    info.productLineId = productLineId;
    info.speakerComponentId = speakerId;
    info.presetId = presetId;
    info.productLineName = QStringLiteral("name ") + productLineId;
    info.speakerComponentName = QStringLiteral("name ") + speakerId;
    info.presetDisplayName = QStringLiteral("name ") + presetId;
    info.brandName = QStringLiteral("brand ") + productLineId;
    info.channelCategories = {3};
    info.sampleRate = 2;
    if (row >= 0)
        info.location = qint32(row);
    else
        info.location = Tebik::PresetInfoList::Index(quint8(devicePosition), false, 0);
    return info;
}

Tebik::XoverPresetInfoList xoverList(const QList<Tebik::XoverPresetInfoProvider::Info> &infos)
{
    Tebik::XoverPresetInfoList list;
    for (const auto &info : infos)
        list.addInfo(info);
    return list;
}

} // namespace PresetListTest
