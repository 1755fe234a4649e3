#include "tebik/preset/util/jsonjp.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace Tebik {

namespace {

template<std::size_t N>
std::array<double, N> toVec(const JsonArrayJP &a, const QString &reason)
{
    if (a.array.size() != int(N))
        throw ConfigurationErrorJP(a.path, reason);
    std::array<double, N> result{};
    for (std::size_t i = 0; i < N; ++i)
        result[i] = a.array.at(int(i)).toDouble(0.0);
    return result;
}

} // namespace

std::optional<int> jsonWholeInt(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || d < double(std::numeric_limits<int>::min())
        || d > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(d);
}

JsonPath JsonPath::child(const QString &key) const
{
    JsonPath result(*this);
    result.keys.append(key);
    return result;
}

JsonPath JsonPath::child(int index) const
{
    JsonPath result(*this);
    result.keys.append(index);
    return result;
}

QString JsonPath::toString() const
{
    return fileName + QStringLiteral("::") + placeText();
}

QString JsonPath::placeText() const
{
    QString text = QStringLiteral("$");
    for (const auto &key : keys) {
        if (const auto *name = std::get_if<QString>(&key))
            text += QLatin1Char('.') + *name;
        else
            text += QLatin1Char('[') + QString::number(std::get<int>(key)) + QLatin1Char(']');
    }
    return text;
}

ConfigurationErrorJP::ConfigurationErrorJP(const JsonPath &path, const QString &reason)
    : ConfigurationError(path.fileName, path.placeText(), reason)
{
}

QString JsonObjectJP::getString(const QString &key) const
{
    const QJsonValue v = object.value(key);
    if (!v.isString())
        throw ConfigurationErrorJP(path.child(key), QStringLiteral("Expected a string."));
    return v.toString();
}

QString JsonObjectJP::stringOr(const QString &key, const QString &defaultValue) const
{
    const QJsonValue v = object.value(key);
    return v.isString() ? v.toString() : defaultValue;
}

bool JsonObjectJP::getBool(const QString &key) const
{
    const QJsonValue v = object.value(key);
    if (!v.isBool())
        throw ConfigurationErrorJP(path.child(key), QStringLiteral("Expected a boolean."));
    return v.toBool();
}

bool JsonObjectJP::boolOr(const QString &key, bool defaultValue) const
{
    if (!object.contains(key))
        return defaultValue;
    return getBool(key);
}

double JsonObjectJP::getDouble(const QString &key) const
{
    const QJsonValue v = object.value(key);
    if (!v.isDouble())
        throw ConfigurationErrorJP(path.child(key), QStringLiteral("Expected a number."));
    return v.toDouble();
}

double JsonObjectJP::doubleOr(const QString &key, double defaultValue) const
{
    const QJsonValue v = object.value(key);
    return v.isDouble() ? v.toDouble() : defaultValue;
}

std::optional<double> JsonObjectJP::optDouble(const QString &key) const
{
    const QJsonValue v = object.value(key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

int JsonObjectJP::getInt(const QString &key) const
{
    const QJsonValue v = object.value(key);
    if (!v.isDouble())
        throw ConfigurationErrorJP(path.child(key), QStringLiteral("Expected an integer."));
    return jsonWholeInt(v).value_or(0);
}

int JsonObjectJP::intOr(const QString &key, int defaultValue) const
{
    const QJsonValue v = object.value(key);
    if (!v.isDouble())
        return defaultValue;
    return jsonWholeInt(v).value_or(defaultValue);
}

int JsonObjectJP::getVendorId(const QString &key) const
{
    const int value = getInt(key);
    if (value < 0 || value > 255)
        throw ConfigurationErrorJP(path.child(key), QStringLiteral("Expected VendorId"));
    return value;
}

int JsonObjectJP::getDeviceTypeId(const QString &key) const
{
    const int value = getInt(key);
    if (value < 0 || value > 65535)
        throw ConfigurationErrorJP(path.child(key), QStringLiteral("Expected DeviceTypeId"));
    return value;
}

int JsonObjectJP::getUInt16(const QString &key) const
{
    const int value = getInt(key);
    if (value < 0 || value > 65535)
        throw ConfigurationErrorJP(path.child(key),
                                   QStringLiteral("Value %1 outside allowed range.").arg(value));
    return value;
}

JsonObjectJP JsonObjectJP::getObject(const QString &key) const
{
    const QJsonValue v = object.value(key);
    if (!v.isObject())
        throw ConfigurationErrorJP(path.child(key), QStringLiteral("Expected an object."));
    return JsonObjectJP{v.toObject(), path.child(key)};
}

std::optional<JsonObjectJP> JsonObjectJP::optObject(const QString &key) const
{
    const QJsonValue v = object.value(key);
    if (!v.isObject())
        return std::nullopt;
    return JsonObjectJP{v.toObject(), path.child(key)};
}

JsonArrayJP JsonObjectJP::getArray(const QString &key) const
{
    const QJsonValue v = object.value(key);
    if (!v.isArray())
        throw ConfigurationErrorJP(path.child(key), QStringLiteral("Expected an array."));
    return JsonArrayJP{v.toArray(), path.child(key)};
}

std::optional<JsonArrayJP> JsonObjectJP::optArray(const QString &key) const
{
    const QJsonValue v = object.value(key);
    if (!v.isArray())
        return std::nullopt;
    return JsonArrayJP{v.toArray(), path.child(key)};
}

JsonArrayJP JsonObjectJP::arrayOrEmpty(const QString &key) const
{
    return optArray(key).value_or(JsonArrayJP{});
}

QList<double> JsonObjectJP::getDoubleList(const QString &key) const
{
    return getArray(key).toDoubleList();
}

QStringList JsonObjectJP::getStringList(const QString &key) const
{
    return getArray(key).toStringList();
}

JsonVec3 JsonObjectJP::getVec3(const QString &key) const
{
    return jsonToVec3(getArray(key));
}

JsonVec3 JsonObjectJP::vec3Or(const QString &key, const JsonVec3 &defaultValue) const
{
    const std::optional<JsonArrayJP> a = optArray(key);
    if (!a || a->array.size() != 3)
        return defaultValue;
    return jsonToVec3(*a);
}

QList<double> JsonArrayJP::toDoubleList() const
{
    QList<double> result;
    result.reserve(array.size());
    for (const QJsonValue &v : array) {
        if (!v.isDouble())
            throw ConfigurationErrorJP(path, QStringLiteral("Expected an array of numbers."));
        result.append(v.toDouble());
    }
    return result;
}

QList<int> JsonArrayJP::toIntList() const
{
    QList<int> result;
    result.reserve(array.size());
    for (const QJsonValue &v : array) {
        if (!v.isDouble())
            throw ConfigurationErrorJP(path, QStringLiteral("Expected an array of integers."));
        result.append(jsonWholeInt(v).value_or(0));
    }
    return result;
}

QStringList JsonArrayJP::toStringList() const
{
    QStringList result;
    result.reserve(array.size());
    for (const QJsonValue &v : array) {
        if (!v.isString())
            throw ConfigurationErrorJP(path, QStringLiteral("Expected an array of strings."));
        result.append(v.toString());
    }
    return result;
}

QList<JsonObjectJP> JsonArrayJP::objects() const
{
    QList<JsonObjectJP> result;
    result.reserve(array.size());
    for (int i = 0; i < array.size(); ++i) {
        const QJsonValue v = array.at(i);
        if (!v.isObject())
            throw ConfigurationErrorJP(path, QStringLiteral("Expected an array of objects."));
        result.append(JsonObjectJP{v.toObject(), path.child(i)});
    }
    return result;
}

QList<JsonArrayJP> JsonArrayJP::arrays() const
{
    QList<JsonArrayJP> result;
    result.reserve(array.size());
    for (int i = 0; i < array.size(); ++i) {
        const QJsonValue v = array.at(i);
        if (!v.isArray())
            throw ConfigurationErrorJP(path, QStringLiteral("Expected an array of arrays."));
        result.append(JsonArrayJP{v.toArray(), path.child(i)});
    }
    return result;
}

JsonVec3 jsonToVec3(const JsonArrayJP &array)
{
    return toVec<3>(array, QStringLiteral("Expecting an array with 3 coordinates."));
}

JsonVec2 jsonToVec2(const JsonArrayJP &array)
{
    return toVec<2>(array, QStringLiteral("Expecting an array with 2 coordinates."));
}

JsonObjectJP readJsonFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigFileNotFoundError(fileName);
    return parseJsonObject(file.readAll(), fileName);
}

QString jsonParseFailureText(const QString &reason, qint64 offset)
{
    return QStringLiteral("Failed parsing JSON:\n") + reason + QStringLiteral(" at offset ") + QString::number(offset);
}

JsonObjectJP parseJsonObject(const QByteArray &bytes, const QString &fileName)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Both errors name the file: "::$" alone would leave the user guessing which one.
    const JsonPath root{fileName, {}};
    if (error.error != QJsonParseError::NoError)
        throw ConfigurationErrorJP(root, jsonParseFailureText(error.errorString(), error.offset));
    if (!doc.isObject())
        throw ConfigurationErrorJP(root, QStringLiteral("File is not a JSON object."));
    return JsonObjectJP{doc.object(), root};
}

int checkDottedName(const QString &id, const QString &prefix)
{
    static const QRegularExpression allowed(
        QRegularExpression::anchoredPattern(QStringLiteral("[[:word:].+-]+")));
    if (id.size() >= 32)
        return 1;
    if (id.isEmpty())
        return 2;
    if (!allowed.match(id).hasMatch())
        return 3;
    const QStringList sections = id.split(QLatin1Char('.'));
    for (const QString &section : sections) {
        if (section.size() > 15)
            return 4;
        if (section.isEmpty())
            return 5;
    }
    if (sections.first().size() >= 10)
        return 6;
    if (!prefix.isEmpty() && !id.startsWith(prefix + QLatin1Char('.')))
        return 7;
    return 0;
}

} // namespace Tebik
