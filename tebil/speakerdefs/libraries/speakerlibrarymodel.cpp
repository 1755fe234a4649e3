/*
 * Presents the loaded speaker systems as a flat, id-sorted list and manages the archives behind
 * them. Rows hold only system ids; names and descriptions are fetched from the shared library on
 * demand, so the id list and the library have to be refreshed together, which loadRows does. A
 * candidate archive is checked by verify in a separate library, leaving the rows untouched, and
 * its result carries a state, the preset conflicts and that library. Installing and uninstalling
 * change files on disk first and then reload everything inside a model reset.
 */
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebil/speakerdefs/components/dspdefinition.h"
#include "tebil/speakerdefs/components/filtersetpresets.h"

#include "tebik/config/devicefamily.h"
#include "tebik/curves/spkerrors.h"
#include "tebik/dsp/radiators/measurementinconsistency.h"
#include "tebik/preset/util/asyncfuture.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/device/vendorid.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>
#include <set>

namespace AF = Tebik::AsyncFuture;

namespace Tebil {

namespace {

// Turns a missing repository into a ConfigurationError, since buildComponentDspPreset needs a
// reference. During verify that error ends as Unreadable, so with this builder and no repository
// an archive fails as soon as one of its DSP components belongs to a system.
void buildWithRepository(const DspDefinition &dsp, const Tebik::DeviceConfigRepo *repository,
                         const SpeakerLibrary *library, const QString &filtersetId, int configTypeId)
{
    if (!repository)
        throw Tebik::ConfigurationError(QStringLiteral("preset"), QStringLiteral("No device configuration repository"));
    buildComponentDspPreset(dsp, *repository, library, filtersetId, configTypeId);
}

// Wraps an outcome known at once in a completed future with no conflicts. The library stays null
// when the descriptor could not be loaded, so receivers must check the pointer before using it.
QFuture<SpeakerLibraryModel::VerifyResult> finished(Dad::DsdFileState state,
                                                    std::shared_ptr<SpeakerLibrary> library = nullptr)
{
    return AF::completed(SpeakerLibraryModel::VerifyResult{state, std::move(library), {}});
}

/*!
 * Copies the file through a temporary file next to the target, which takes
 * the target's place only once the copy is complete.
 */
bool copyOver(const QString &sourcePath, const QString &targetPath)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Failed opening" << sourcePath << source.errorString();
        return false;
    }
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "Failed writing" << targetPath << target.errorString();
        return false;
    }
    // Copies in pieces of 65536 bytes to keep memory use constant: a file of 150000 bytes goes
    // over as 65536, 65536 and 18928. An empty source skips the loop and yields an empty target.
    constexpr qint64 chunkSize = 1 << 16;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(chunkSize);
        // An empty chunk alone is no failure; only together with a device error does it abort the
        // copy.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            qWarning().noquote() << "Failed reading" << sourcePath << source.errorString();
            target.cancelWriting();
            return false;
        }
        // The count written is compared with the chunk size, which catches both a short write and
        // the -1 of a failed one.
        if (target.write(chunk) != chunk.size()) {
            qWarning().noquote() << "Failed writing" << targetPath << target.errorString();
            target.cancelWriting();
            return false;
        }
    }
    if (!target.flush()) {
        qWarning().noquote() << "Failed writing" << targetPath << target.errorString();
        target.cancelWriting();
        return false;
    }
    // Until this call succeeds, an archive already at the target path keeps its old content.
    return target.commit();
}

// Flattens product lines, components and entries into one list in document order. Duplicates are
// kept, so a preset listed twice appears twice.
QList<Tebik::XoverPresetId> presetIdsOf(const Tebik::XoverPresetInfoList &list)
{
    QList<Tebik::XoverPresetId> ids;
    for (const Tebik::XoverPresetInfoList::ProductLine &line : list.productLines()) {
        for (const Tebik::XoverPresetInfoList::Component &component : line.components) {
            for (const Tebik::XoverPresetInfoList::Entry &entry : component.entries)
                ids << entry.info.idTexts();
        }
    }
    return ids;
}

} // namespace

// An empty builder selects buildWithRepository; passing another one changes how verify tries out
// DSP presets. The library is created with the model as its parent.
SpeakerLibraryModel::SpeakerLibraryModel(const QDir &appDataDir, const Tebik::DeviceConfigRepo *repository,
                                         QObject *parent, TestPresetBuilder builder,
                                         const QString &builtInFolderPath)
    : QAbstractListModel(parent)
    , mLibrary(new ProperSpeakerLibrary(appDataDir, repository, this, builtInFolderPath))
    , mRepository(repository)
    , mTestPresetBuilder(builder ? std::move(builder) : TestPresetBuilder(buildWithRepository))
{
    // Registration lets a DSD id travel as the argument of a queued signal such as dsdChanged.
    qRegisterMetaType<DsdId::Dsd>();
    // Calls loadRows rather than reload because no view can be attached yet, so there are no
    // indexes to reset.
    loadRows();
}

SpeakerLibraryModel::~SpeakerLibraryModel() = default;

int SpeakerLibraryModel::rowCount(const QModelIndex &parent) const
{
    // A list: its rows have no children of their own.
    return parent.isValid() ? 0 : mSystemIds.size();
}

QVariant SpeakerLibraryModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which the id lookup gives an empty string and the library
    // an empty description. Such an index therefore displays as unknown instead of failing.
    const SpeakerSystemDescription system = systemDescription(index.row());
    if (role == Qt::DisplayRole)
        return system.name().isEmpty() ? QStringLiteral("-- unknown --") : system.name();
    if (role == Qt::UserRole)
        return system.id();
    return QVariant();
}

SpeakerSystemDescription SpeakerLibraryModel::systemDescription(int row) const
{
    return mLibrary->systemDescription(mSystemIds.value(row));
}

// Replaces library content and row ids without telling views. Once the model is in use, call it
// only between beginResetModel and endResetModel, as reload does.
void SpeakerLibraryModel::loadRows()
{
    mLibrary->reload();
    mSystemIds = mLibrary->systemIds();
    std::sort(mSystemIds.begin(), mSystemIds.end());
}

void SpeakerLibraryModel::reload()
{
    // The rows may change entirely: views must forget every index they hold.
    beginResetModel();
    loadRows();
    endResetModel();
}

// Returns the path an archive with this id is installed under, or an empty string for an id that
// must be refused. For example, "abc" gives the file abc in the user folder, while "../abc" is
// refused for its slash.
QString SpeakerLibraryModel::installTarget(const QString &dsdId) const
{
    // The id comes from the archive: it must name a file directly inside the user folder.
    if (dsdId.isEmpty() || dsdId == QLatin1String(".") || dsdId == QLatin1String("..")
        || dsdId.contains(QLatin1Char('/')) || dsdId.contains(QLatin1Char('\\')) || dsdId.contains(QChar(0)))
        return QString();
    const QDir &folder = mLibrary->userFolder();
    // The resulting path is checked again after it is built: its parent has to be exactly the user
    // folder, whatever the character tests let through.
    const QString target = folder.absoluteFilePath(dsdId);
    if (QFileInfo(target).absolutePath() != QDir::cleanPath(folder.absolutePath()))
        return QString();
    return target;
}

bool SpeakerLibraryModel::install(const QString &sourcePath, const DsdId::Dsd &dsdId)
{
    const QString id = dsdId.toString();
    // The id counts as installed only if the entry found carries the same, non-empty id. This must
    // be read before reload, after which the new archive would match as well.
    const bool replacing = mLibrary->dsdInfoFor(id).dsdId == id && !id.isEmpty();
    qDebug().noquote() << (replacing ? "Replacing" : "Importing") << sourcePath << "...";

    const QString target = installTarget(id);
    if (target.isEmpty()) {
        qWarning().noquote() << "Refusing to install" << sourcePath << "under the DSD id" << id;
        return false;
    }
    const bool targetExists = QFileInfo::exists(target);
    const QString oldPath = mLibrary->filePath(id);
    // An archive of the same DSD may sit under another file name. With target abc and an old file
    // named abc-old, both would remain on disk with one id, so the old one is marked for removal.
    // A built-in archive is never marked.
    const bool removeAlternative = !mLibrary->isBuiltIn(id) && !oldPath.isEmpty() && oldPath != target
        && QFileInfo::exists(oldPath);

    // Copying comes before the removal below, so a failed copy leaves the previously installed
    // archive in place.
    if (!copyOver(sourcePath, target))
        return false;
    if (targetExists)
        qDebug().noquote() << "Removing old version...";
    if (removeAlternative) {
        qDebug().noquote() << "Removing old version with alternative name" << oldPath << "...";
        if (!QFile::remove(oldPath))
            return false;
    }

    reload();
    // Emitted after the reload, so receivers that query the model already get the new definition.
    if (replacing)
        Q_EMIT dsdChanged(dsdId);
    return true;
}

bool SpeakerLibraryModel::uninstall(const DsdId::Dsd &dsdId)
{
    const QString id = dsdId.toString();
    const QString path = mLibrary->filePath(id);
    qDebug().noquote() << "Uninstalling" << id << "(" << path << ") ...";
    // The built-in archives belong to the application, wherever they live.
    if (mLibrary->isBuiltIn(id) || !QFile::remove(path)) {
        qWarning().noquote() << "Failed removing file" << path;
        return false;
    }
    reload();
    return true;
}

QFuture<SpeakerLibraryModel::VerifyResult> SpeakerLibraryModel::verify(const QString &archivePath)
{
    auto library = std::make_shared<SpeakerLibrary>(mRepository);
    QString dsdId;
    quint8 vendorId = 255;
    try {
        // Loading keeps whatever was stored before a fault, so the failure branches below return
        // no library. The two specific errors are caught ahead of ConfigurationError, whose
        // handler would otherwise report them as Unreadable.
        std::tie(dsdId, vendorId) = library->loadDescriptor(archivePath);
    } catch (const Tebik::ConfigFileNotFoundError &e) {
        qDebug().noquote() << "Verifying" << archivePath << ":" << e.message();
        return finished(Dad::FileNotFound);
    } catch (const Tebik::UnsupportedFormatVersion &e) {
        qDebug().noquote() << "Verifying" << archivePath << ":" << e.message();
        return finished(Dad::Incompatible);
    } catch (const Tebik::ConfigurationError &e) {
        qDebug().noquote() << "Verifying" << archivePath << ":" << e.message();
        return finished(Dad::Unreadable);
    } catch (const Tebik::SpkReadError &e) {
        qDebug().noquote() << "Verifying" << archivePath << ": SpkReadError" << e.what();
        return finished(Dad::Unreadable);
    }
    qDebug().noquote() << "Verifying" << archivePath << "(" << dsdId << "," << Tebik::VendorId(vendorId) << ") ...";

    QList<QFuture<Tebik::CompositeRadiator>> radiators;
    // Builds still running when the verification ends early use the library.
    const auto endEarly = [&](Dad::DsdFileState state) {
        // The callback does nothing; its captured pointer keeps the library alive until the builds
        // end, even if the caller drops the result. Capturing by reference makes each call see the
        // futures added so far.
        AF::whenFinished(AF::combine(radiators, this), this, [library](const QFuture<void> &) {});
        return finished(state, library);
    };
    const QStringList componentIds = library->componentIds();
    for (const QString &componentId : componentIds) {
        const SpeakerComponentDescription component = library->component(componentId);
        try {
            // The handlers below cover only what the call itself throws. A build that fails later
            // does so inside its future.
            radiators << component.radiator(0);
        } catch (const Tebik::ConfigurationError &e) {
            qDebug().noquote() << "Unreadable:" << e.message();
            return endEarly(Dad::Unreadable);
        } catch (const Tebik::SpkReadError &e) {
            qDebug().noquote() << "Measurement unreadable:" << e.what();
            return endEarly(Dad::Unreadable);
        } catch (const Tebik::MeasurementInconsistency &e) {
            qDebug().noquote() << "Measurement unreadable:" << e.what();
            return endEarly(Dad::Unreadable);
        } catch (const QUnhandledException &) {
            qWarning().noquote() << "UnhandledException during attempted measurement import:" << "Unknown exception";
            return endEarly(Dad::Unreadable);
        }

        const std::optional<SpeakerLibrary::SystemAndSetup> found = library->findSystemForComponent(component);
        for (const DspDefinition &dsp : component.dsps()) {
            // A DSP without a system cannot be tried out, as the system supplies device type and
            // filter set. It is logged and skipped, and does not make the archive fail.
            if (!found) {
                qWarning().noquote() << "Unable to test settings for DSP on" << componentId
                           << "as there's not Beamsteering system defined for the component";
                continue;
            }
            const SpeakerSystemDescription &system = found->first;
            const int configType = userPresetConfigTypeForDeviceType(int(system.dspTypeId()));
            // The filter set of the setup that places the component takes precedence; the system's
            // first one serves when the component is merely listed.
            const QString filterset = found->second ? found->second->filterset : system.firstFiltersetId();
            try {
                // Only whether the build throws matters here. A TreeItemError means Incompatible,
                // the other handled errors mean Unreadable.
                mTestPresetBuilder(dsp, mRepository, library.get(), filterset, configType);
            } catch (const Tebik::TreeItemError &e) {
                qDebug().noquote() << "DSP filter definition incompatible:" << e.message();
                return endEarly(Dad::Incompatible);
            } catch (const Tebik::ConfigurationError &e) {
                qDebug().noquote() << "While building preset:" << e.message();
                return endEarly(Dad::Unreadable);
            } catch (const QUnhandledException &) {
                qWarning().noquote() << "UnhandledException during attempted preset build:" << "Unknown exception";
                return endEarly(Dad::Unreadable);
            }
        }
    }

    if (!library->verifyExtraPresetLibs())
        return endEarly(Dad::Unreadable);

    const DsdInfo::Entry entry = library->dsdInfoFor(dsdId);
    if (!radiators.isEmpty()) {
        // The lambda copies id, entry and library because it can run after this function has
        // returned.
        return AF::then(AF::combine(radiators, this), this,
                        [this, dsdId, entry, library] { return finishVerification(dsdId, entry, library); });
    }
    AF::Deferred<VerifyResult> result;
    // Without radiators the last step runs right here, so its exceptions are put into the future
    // instead of leaving verify directly. QException comes first to keep its type; other standard
    // exceptions are wrapped to be transportable.
    try {
        result.complete(finishVerification(dsdId, entry, library));
    } catch (const QException &e) {
        result.reportException(e);
    } catch (const std::exception &e) {
        result.reportException(Tebik::Exception(QString::fromUtf8(e.what())));
    }
    return result.future();
}

// Compares the checked archive with the installed library. Conflicts are reported beside the state
// and do not alter it; Okay remains only if the DSD is not installed yet.
SpeakerLibraryModel::VerifyResult
SpeakerLibraryModel::finishVerification(const QString &dsdId, const DsdInfo::Entry &newEntry,
                                        const std::shared_ptr<SpeakerLibrary> &library) const
{
    VerifyResult result;
    result.conflicts = findConflicts(dsdId, *library);
    qDebug().noquote() << "DSD verification successful," << result.conflicts.size() << "conflicts";
    result.state = Dad::Okay;
    result.library = library;

    const DsdInfo::Entry installed = mLibrary->dsdInfoFor(dsdId);
    if (installed.dsdId == dsdId && !dsdId.isEmpty()) {
        qDebug().noquote() << "v" << installed.version << "installed, new dsd v" << newEntry.version;
        // An incomplete installed entry counts as older whatever its number. Otherwise installed 3
        // against new 5 gives ReplacesOlderVersion, and 5 against 3 gives ReplacesNewerVersion.
        if (!installed.complete || installed.version < newEntry.version)
            result.state = Dad::ReplacesOlderVersion;
        else if (installed.version > newEntry.version)
            result.state = Dad::ReplacesNewerVersion;
        else
            result.state = Dad::ReplacesEqualVersion;
    }
    return result;
}

// Finds presets of the new definition that other installed definitions hold too. A preset held by
// two of them yields two conflicts, each naming its holder.
QList<SpeakerLibraryModel::Conflict> SpeakerLibraryModel::findConflicts(const QString &newDsdId,
                                                                         const SpeakerLibrary &newLibrary) const
{
    const QList<Tebik::XoverPresetId> newPresets = presetIdsOf(newLibrary.presetInfoMap().value(newDsdId));
    QList<Conflict> conflicts;
    if (newPresets.isEmpty())
        return conflicts;
    const QMap<QString, Tebik::XoverPresetInfoList> installed = mLibrary->presetInfoMap();
    for (auto it = installed.constBegin(); it != installed.constEnd(); ++it) {
        // The same DSD is left out: installing replaces it, so shared presets are expected there.
        if (it.key() == newDsdId)
            continue;
        const QList<Tebik::XoverPresetId> held = presetIdsOf(it.value());
        const std::set<Tebik::XoverPresetId> heldSet(held.cbegin(), held.cend());
        for (const Tebik::XoverPresetId &preset : newPresets) {
            if (heldSet.count(preset) > 0) {
                conflicts << Conflict{preset.productLineId + QLatin1Char('.') + preset.speakerComponentId
                                          + QLatin1Char('.') + preset.presetId,
                                      it.key()};
            }
        }
    }
    return conflicts;
}

} // namespace Tebil
