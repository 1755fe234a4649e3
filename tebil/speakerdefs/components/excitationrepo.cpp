/*
 * Serves the excitation spectra of a scenario under integer ids, taking them from a fixed table of
 * SPK files and from the curves of an optional MeasurementListModel. The constructor loads all
 * built-in spectra, through a process-wide store if their path is a resource path, so a later
 * lookup is plain indexing. User spectra are built from the model's curves when spectrum() first
 * asks for them and stay in a per-repository cache. userRowId() is the switch between both sources
 * for name() and spectrum().
 */
#include "tebil/speakerdefs/components/excitationrepo.h"

#include "tebil/db/models/measurementlistmodel.h"

#include "tebik/curves/excitationspectrumfile.h"
#include "tebik/curves/spkerrors.h"
#include "tebik/curves/spkreader.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QResource>
#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initExcitationSpectraResource()
{
    // Naming the resource here registers it even when it is linked from a static library, where
    // the linker could otherwise drop it.
    Q_INIT_RESOURCE(excitationspectra);
}

namespace Tebil {

namespace {

struct BuiltIn
{
    const char *name;
    const char *file;
};

// The position in this table is the id, so reordering entries changes what an id means. A new
// entry also needs its index in kListOrder, or ids() will not offer it.
const BuiltIn kBuiltIns[] = {
    {QT_TRANSLATE_NOOP("Tebil::ExcitationRepo", "EIA 426b"), "eia-426b-6s-48khz.spk"},
    {QT_TRANSLATE_NOOP("Tebil::ExcitationRepo", "IEC 268-1 program"), "iec268-1-48khz.spk"},
    {QT_TRANSLATE_NOOP("Tebil::ExcitationRepo", "IEC 268-16:2003 female"), "spw60268-48khz.spk"},
    {QT_TRANSLATE_NOOP("Tebil::ExcitationRepo", "IEC 268-16:2003 male"), "spm60286-48khz.spk"},
    {QT_TRANSLATE_NOOP("Tebil::ExcitationRepo", "Pink Noise"), "noi18pnk-48khz-ls20hz.spk"},
    {QT_TRANSLATE_NOOP("Tebil::ExcitationRepo", "IEC 268-16:2020 speaker"), "iec268-2020-speaker.spk"},
};

// Lists put the 2020 speech spectrum before pink noise.
const int kListOrder[] = {0, 1, 2, 3, 5, 4};

// A missing resource or a file that cannot be opened is not reported here: bytes stays empty and
// the reader has to deal with an empty stream.
ExcitationRepo::SpectrumPtr readBuiltIn(const QString &path)
{
    QByteArray bytes;
    if (path.startsWith(QLatin1Char(':'))) {
        // Unpacked once, without the copy a QFile read would add.
        const QResource resource(path);
        if (resource.isValid())
            bytes = resource.uncompressedData();
    } else {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    Tebik::SpkReader reader(makeInputStream(bytes));
    return Tebik::readExcitationSpectrum(reader);
}

/*
 * Every open scenario has a repository, and so has every file the user only
 * looks at (the open dialog's summary): the compiled-in spectra never change,
 * so all of them share one reading. Spectra from a folder on disk are read
 * for each repository, as the folder may change.
 */
ExcitationRepo::SpectrumPtr builtInSpectrum(const QString &path)
{
    if (!path.startsWith(QLatin1Char(':')))
        return readBuiltIn(path);
    static std::mutex mutex;
    static QHash<QString, ExcitationRepo::SpectrumPtr> spectra;
    // The lock is held while reading, so two threads asking for the same path do not both read it.
    // If the read throws, the entry stays null and the next call tries again.
    const std::lock_guard<std::mutex> lock(mutex);
    ExcitationRepo::SpectrumPtr &spectrum = spectra[path];
    if (!spectrum)
        spectrum = readBuiltIn(path);
    return spectrum;
}

} // namespace

// The cast shows a negative id unsigned: -1 appears as 4294967295.
UnknownExcitationId::UnknownExcitationId(int id)
    : Tebik::Exception(QStringLiteral("Unknown excitation spectrum id %1").arg(static_cast<quint32>(id)))
{
}

ExcitationRepo::ExcitationRepo(const QDir &directory, const MeasurementListModel *model)
    : mDirectory(directory), mModel(model)
{
    // Names and spectra are appended in table order, so one id indexes both lists. Names are
    // translated once, in the language active at construction.
    for (const BuiltIn &builtIn : kBuiltIns) {
        mNames.append(QCoreApplication::translate("Tebil::ExcitationRepo", builtIn.name));
        try {
            mBuiltIns.push_back(builtInSpectrum(mDirectory.filePath(QString::fromLatin1(builtIn.file))));
        } catch (const Tebik::SpkReadError &) {
            qFatal("Failed reading SPK for Excitation Spectrum");
        }
    }
}

QStringList ExcitationRepo::builtInFileNames()
{
    QStringList names;
    for (const BuiltIn &builtIn : kBuiltIns)
        names.append(QString::fromLatin1(builtIn.file));
    return names;
}

QList<int> ExcitationRepo::ids() const
{
    QList<int> result;
    for (int id : kListOrder)
        result.append(id);
    if (mModel) {
        // User spectra follow the built-in ones in the model's row order; the id comes from the
        // row id, not from the position.
        for (int row = 0; row < mModel->rowCount(); ++row)
            result.append(idOfUserRow(mModel->rowIdAt(row)));
    }
    return result;
}

QString ExcitationRepo::name(int id) const
{
    if (const std::optional<int> rowId = userRowId(id))
        return mModel ? mModel->nameAt(*rowId) : QString();
    // Ids are meant to come from ids(); any other one names nothing.
    if (id < 0 || id >= mNames.size())
        return QString();
    return mNames.at(id);
}

ExcitationRepo::SpectrumPtr ExcitationRepo::spectrum(int id) const
{
    const std::optional<int> rowId = userRowId(id);
    // Ids 6 to 999 and negative ones belong to neither source and throw, while 1007 leads to row
    // id 7.
    if (!rowId) {
        if (id < 0 || id >= static_cast<int>(mBuiltIns.size()))
            throw UnknownExcitationId(id);
        return mBuiltIns[static_cast<std::size_t>(id)];
    }
    // A cached spectrum is returned without asking the model again, so a changed curve shows up
    // only after clearCache(). The cache is modified in this const method without a lock.
    const auto cached = mCache.find(*rowId);
    if (cached != mCache.end())
        return cached->second;
    DecodedCurve curve = mModel ? mModel->curveAt(*rowId) : DecodedCurve();
    auto made = std::make_shared<const Tebik::ExcitationSpectrum>(std::move(curve.first), curve.second);
    mCache.emplace(*rowId, made);
    return made;
}

void ExcitationRepo::clearCache()
{
    // Spectra already handed out stay valid, since their holders share ownership.
    mCache.clear();
}

std::optional<int> ExcitationRepo::userRowId(int id)
{
    if (id < firstUserId)
        return std::nullopt;
    return id - firstUserId;
}

QDir builtInExcitationSpectraDir()
{
    static std::once_flag once;
    // Registration has to come before the first access to the path; call_once lets any thread get
    // here first.
    std::call_once(once, [] { initExcitationSpectraResource(); });
    return QDir(QStringLiteral(":/dad/excitation_spectra"));
}

} // namespace Tebil
