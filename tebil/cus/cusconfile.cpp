/*
 * Turns a custom controller's definition and optional values into a JSON file and back. The save
 * and load templates sit in the types' namespace so that cereal finds them by argument-dependent
 * lookup; each pair must agree on names and, for unnamed entries, on order. Writing builds the
 * whole text in memory before it touches the target; reading checks size and shape, parses, loads
 * the definition and then tries the values. Failures travel as exceptions: the writer lets them
 * out, the reader turns them into an empty or partial result.
 */
#include "tebil/cus/cusconfile.h"

#include "tebil/cus/cusconjsonshape.h"

#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/device/cuscon/cusconcereal.h"
#include "tebik/preset/signal/illegalcusconvalue.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

#include <cereal/archives/json.hpp>
#include <cereal/types/set.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>

#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

// The records of the file. They live here rather than beside the value
// serialisers because only the file's reader and writer use them.
namespace Tebik {

// The version parameter makes cereal store a class version with the type, so a later layout can be
// told apart on loading.
template <class Archive>
void save(Archive &archive, const CusConValueAddress &connection, const std::uint32_t /*version*/)
{
    archive(cereal::make_nvp("deviceUniqueId", connection.deviceUniqueId),
            cereal::make_nvp("address", connection.address.toString().toStdString()));
}

template <class Archive>
void load(Archive &archive, CusConValueAddress &connection, const std::uint32_t /*version*/)
{
    std::string address;
    archive(cereal::make_nvp("deviceUniqueId", connection.deviceUniqueId), cereal::make_nvp("address", address));
    connection.address = TIAddr::fromString(QString::fromStdString(address));
}

template <class Archive>
void save(Archive &archive, const CusConCtlDefinition &control, const std::uint32_t /*version*/)
{
    archive(cereal::make_nvp("name", control.name), cereal::make_nvp("type", unsigned(control.type)),
            cereal::make_nvp("connections", control.connections),
            cereal::make_nvp("defaultValueEq", control.defaultValueEq));
}

template <class Archive>
void load(Archive &archive, CusConCtlDefinition &control, const std::uint32_t /*version*/)
{
    // The file holds the kind as a plain number; just its low byte counts, so 0x105 loads like
    // 0x05.
    unsigned type = 0;
    archive(cereal::make_nvp("name", control.name), cereal::make_nvp("type", type),
            cereal::make_nvp("connections", control.connections),
            cereal::make_nvp("defaultValueEq", control.defaultValueEq));
    // Kept as stored: a kind this build does not know still loads as a definition.
    control.type = CusConCtlType(type & 0xFF);
}

template <class Archive>
void save(Archive &archive, const CusConDefinition &definition, const std::uint32_t version)
{
    archive(cereal::make_nvp("id", definition.cusConId), cereal::make_nvp("controls", definition.controls),
            cereal::make_nvp("displayName", definition.displayName),
            cereal::make_nvp("dataSources", definition.dataSources),
            cereal::make_nvp("nDevicesInvolved", definition.nDevicesInvolved));
    // These two have no names: the JSON archive calls them value0 and value1 and reads them back
    // by their place after the last entry read. Their order must match load, and a new unnamed
    // entry belongs at the end behind a version test, as the colour is.
    archive(definition.isConsistent, definition.isMadeHere);
    if (version >= 1)
        archive(quint32(definition.displayColour.rgb()));
}

template <class Archive>
void load(Archive &archive, CusConDefinition &definition, const std::uint32_t version)
{
    archive(cereal::make_nvp("id", definition.cusConId), cereal::make_nvp("controls", definition.controls),
            cereal::make_nvp("displayName", definition.displayName),
            cereal::make_nvp("dataSources", definition.dataSources),
            cereal::make_nvp("nDevicesInvolved", definition.nDevicesInvolved));
    archive(definition.isConsistent, definition.isMadeHere);
    // A version 0 document has no colour entry to read, so displayColour keeps what it held
    // before.
    if (version >= 1) {
        quint32 rgb = 0;
        archive(rgb);
        // A translucent colour comes back opaque, as only its red, green and blue count.
        definition.displayColour = QColor::fromRgb(QRgb(rgb));
        definition.displayColour.setAlpha(255);
    }
}

namespace {

QString unknownKindText(unsigned kind)
{
    return QStringLiteral("Unknown value type 0x%1").arg(kind & 0xFF, 2, 16, QLatin1Char('0'));
}

} // namespace

template <class Archive>
void save(Archive &archive, const CusConValue &value, const std::uint32_t /*version*/)
{
    // The kind goes first because load must know it before it can choose the type of the value.
    archive(cereal::make_nvp("type", unsigned(value.type)));
    switch (value.type) {
    case CusConCtlType::Gain:
        archive(cereal::make_nvp("value", value.value.value<CusConGainValue>()));
        break;
    case CusConCtlType::Delay:
        archive(cereal::make_nvp("value", value.value.toInt()));
        break;
    case CusConCtlType::Mute:
        archive(cereal::make_nvp("value", value.value.value<CusConMuteValue>() == CusConMuteValue::Muted));
        break;
    // A level meter has nothing to store, so no value entry is written and load expects none.
    case CusConCtlType::LevelMeter:
        break;
    case CusConCtlType::EqParametric:
        archive(cereal::make_nvp("value", value.value.value<CusConEqValue>()));
        break;
    default:
        // Thrown while writeCusConFile is still building its text, so an unknown kind leaves the
        // target file as it was.
        throw IllegalCusConValue(unknownKindText(unsigned(value.type)));
    }
    archive(cereal::make_nvp("isBypass", value.isBypass));
}

template <class Archive>
void load(Archive &archive, CusConValue &value, const std::uint32_t /*version*/)
{
    unsigned type = 0;
    archive(cereal::make_nvp("type", type));
    value.type = CusConCtlType(type & 0xFF);
    switch (value.type) {
    case CusConCtlType::Gain: {
        CusConGainValue gain;
        archive(cereal::make_nvp("value", gain));
        value.value = QVariant::fromValue(gain);
        break;
    }
    case CusConCtlType::Delay: {
        int delay = 0;
        archive(cereal::make_nvp("value", delay));
        value.value = QVariant(delay);
        break;
    }
    case CusConCtlType::Mute: {
        bool muted = false;
        archive(cereal::make_nvp("value", muted));
        value.value = QVariant::fromValue(muted ? CusConMuteValue::Muted : CusConMuteValue::NotMuted);
        break;
    }
    case CusConCtlType::LevelMeter:
        value.value = QVariant();
        break;
    case CusConCtlType::EqParametric: {
        CusConEqValue eq;
        archive(cereal::make_nvp("value", eq));
        value.value = QVariant::fromValue(eq);
        break;
    }
    default:
        // Unlike a control definition, a value of an unknown kind cannot be loaded, since the type
        // of its value entry is not known.
        throw IllegalCusConValue(unknownKindText(type));
    }
    archive(cereal::make_nvp("isBypass", value.isBypass));
}

namespace CusConCereal {

//! The control values as one array node.
struct ValueList
{
    // A reference, so load fills the caller's list directly; the wrapper must not outlive that
    // list.
    QList<CusConValue> &values;
};

template <class Archive>
void save(Archive &archive, const ValueList &list)
{
    // The size tag makes the JSON archive write an array instead of an object with named members,
    // so it must precede the elements.
    archive(cereal::make_size_tag(static_cast<cereal::size_type>(list.values.size())));
    for (const CusConValue &value : list.values)
        archive(value);
}

//! Takes the elements one by one, so nothing is allocated ahead of what the input holds.
template <class Archive>
void load(Archive &archive, ValueList &list)
{
    cereal::size_type count = 0;
    archive(cereal::make_size_tag(count));
    list.values.clear();
    for (cereal::size_type i = 0; i < count; ++i) {
        CusConValue value;
        archive(value);
        list.values.append(value);
    }
}

} // namespace CusConCereal

template <class Archive>
void save(Archive &archive, const CusConValues &values, const std::uint32_t /*version*/)
{
    // The cast only lets one wrapper type serve both directions; save assigns to no element.
    CusConCereal::ValueList list{const_cast<QList<CusConValue> &>(values.ctlValues)};
    archive(cereal::make_nvp("isBypass", values.isBypass), cereal::make_nvp("ctlValues", list));
}

template <class Archive>
void load(Archive &archive, CusConValues &values, const std::uint32_t /*version*/)
{
    // Elements land in the caller's object as they are read, so a failure midway leaves it partly
    // filled; readCusConFile therefore loads into a temporary.
    CusConCereal::ValueList list{values.ctlValues};
    archive(cereal::make_nvp("isBypass", values.isBypass), cereal::make_nvp("ctlValues", list));
}

} // namespace Tebik

namespace Tebil {
namespace Cus {

namespace {

//! The deepest a file of this program nests is eight; room for what later versions add.
constexpr int maxNesting = 32;
//! Far above any controller a device can hold; keeps a hostile file from filling the memory.
constexpr qint64 maxFileSize = 64 * 1024 * 1024;

} // namespace

void writeCusConFile(const Tebik::CusConDefinition &definition, const Tebik::CusConValues *values,
                     const QString &path)
{
    std::ostringstream out;
    {
        // The archive closes the root object in its destructor, so it must end with this block
        // before the text is taken. The 17 significant digits of max_digits10 bring every finite
        // double back unchanged.
        cereal::JSONOutputArchive archive(out, cereal::JSONOutputArchive::Options(
                                                   std::numeric_limits<double>::max_digits10,
                                                   cereal::JSONOutputArchive::Options::IndentChar::space, 4));
        archive(cereal::make_nvp("CusConDefinition", definition));
        // Null values leave out the entry altogether, and readCusConFile then gives the definition
        // alone.
        if (values)
            archive(cereal::make_nvp("CusConValues", *values));
    }
    const std::string text = out.str();
    // QSaveFile writes to a temporary file and puts it in the target's place on commit; leaving by
    // an exception before that discards it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // commit() can rename a file whose last buffered write failed: the flush is checked first.
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush()) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        throw std::runtime_error(reason);
    }
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

CusConFile readCusConFile(const QString &path)
{
    CusConFile result;
    auto definition = std::make_unique<Tebik::CusConDefinition>(QString(), QColor(), QByteArray());
    definition->cusConId.clear();
    definition->isMadeHere = false;
    std::unique_ptr<Tebik::CusConValues> values;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        // Checked before readAll, which takes the whole file into memory. Exactly 64 MiB, 67108864
        // bytes, still passes.
        if (file.size() > maxFileSize)
            throw std::runtime_error("the file is too large");
        const QByteArray bytes = file.readAll();
        const std::string text(bytes.constData(), size_t(bytes.size()));
        // Scans and parses the text and throws if either fails; 32 nested brackets pass, a 33rd
        // does not. It must stay in scope as long as the reference to its archive is used.
        JsonTextArchive json(text, maxNesting, "Custom controller file");
        cereal::JSONInputArchive &archive = json.archive();
        archive(cereal::make_nvp("CusConDefinition", *definition));
        // A missing or malformed values entry that cereal reports is caught here and costs just
        // the values. Other exception types pass to the outer handler, which gives up the
        // definition as well. The temporary moves to values only once it is complete.
        try {
            auto read = std::make_unique<Tebik::CusConValues>();
            archive(cereal::make_nvp("CusConValues", *read));
            values = std::move(read);
        } catch (const cereal::Exception &e) {
            qDebug().noquote() << "No CusCon values in" << path << ":" << e.what();
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "CusCon" << path << "not readable:" << e.what();
        return result;
    }
    // The result is still empty here, so a mismatch gives neither part; absent values skip the
    // check.
    if (values && !definition->acceptsValues(*values)) {
        qWarning().noquote() << "CusCon values inconsistent in" << path;
        return result;
    }
    result.definition = std::move(definition);
    result.values = std::move(values);
    return result;
}

} // namespace Cus
} // namespace Tebil
