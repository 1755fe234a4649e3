#pragma once

#include "tebik/preset/util/exception.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <variant>

namespace Tebik {

//! Where a JSON value sits: the file and the way from the root object to it.
struct JsonPath
{
    QString fileName;
    QList<std::variant<QString, int>> keys;

    JsonPath child(const QString &key) const;
    JsonPath child(int index) const;
    //! "file::$.member[2].other"
    QString toString() const;
    //! The place inside the file alone: "$.member[2].other"
    QString placeText() const;
};

//! Configuration error located at a place inside a JSON document.
class ConfigurationErrorJP : public ConfigurationError
{
public:
    ConfigurationErrorJP(const JsonPath &path, const QString &reason);
};

using JsonVec2 = std::array<double, 2>;
using JsonVec3 = std::array<double, 3>;

struct JsonArrayJP;

//! A JSON object that knows its place; the getters throw ConfigurationErrorJP
//! naming the member's path when a member is missing or mistyped.
struct JsonObjectJP
{
    QJsonObject object;
    JsonPath path;

    bool contains(const QString &key) const { return object.contains(key); }
    QStringList keys() const { return object.keys(); }

    QString getString(const QString &key) const;
    QString stringOr(const QString &key, const QString &defaultValue) const;
    bool getBool(const QString &key) const;
    //! A present member that is not a boolean (null included) is an error.
    bool boolOr(const QString &key, bool defaultValue) const;
    double getDouble(const QString &key) const;
    double doubleOr(const QString &key, double defaultValue) const;
    std::optional<double> optDouble(const QString &key) const;
    //! Any number; one that is not whole or does not fit an int gives 0.
    int getInt(const QString &key) const;
    int intOr(const QString &key, int defaultValue) const;
    int getVendorId(const QString &key) const;
    int getDeviceTypeId(const QString &key) const;
    int getUInt16(const QString &key) const;
    JsonObjectJP getObject(const QString &key) const;
    std::optional<JsonObjectJP> optObject(const QString &key) const;
    JsonArrayJP getArray(const QString &key) const;
    std::optional<JsonArrayJP> optArray(const QString &key) const;
    JsonArrayJP arrayOrEmpty(const QString &key) const;
    QList<double> getDoubleList(const QString &key) const;
    QStringList getStringList(const QString &key) const;
    JsonVec3 getVec3(const QString &key) const;
    JsonVec3 vec3Or(const QString &key, const JsonVec3 &defaultValue) const;
};

//! A JSON array that knows its place; converter errors name the array's path.
struct JsonArrayJP
{
    QJsonArray array;
    JsonPath path;

    QList<double> toDoubleList() const;
    QList<int> toIntList() const;
    QStringList toStringList() const;
    QList<JsonObjectJP> objects() const;
    QList<JsonArrayJP> arrays() const;
};

//! The value of a JSON number that is whole and fits an int; nothing for any other value.
std::optional<int> jsonWholeInt(const QJsonValue &value);

JsonVec3 jsonToVec3(const JsonArrayJP &array);
JsonVec2 jsonToVec2(const JsonArrayJP &array);

/*!
 * What every reader of JSON text reports when its parser refuses it:
 * "Failed parsing JSON:", a line break, the parser's reason and the offset
 * in the text where it gave up.
 */
QString jsonParseFailureText(const QString &reason, qint64 offset);

//! Throws ConfigFileNotFoundError when the file cannot be opened.
JsonObjectJP readJsonFile(const QString &fileName);
JsonObjectJP parseJsonObject(const QByteArray &bytes, const QString &fileName);

/*!
 * Checks a dotted identifier such as "brand.product.part" against an optional
 * required prefix. Returns 0 when acceptable, else: 1 too long (32 or more),
 * 2 empty, 3 illegal characters, 4 a section over 15 characters, 5 an empty
 * section, 6 a first section of 10 or more characters, 7 prefix missing.
 */
int checkDottedName(const QString &id, const QString &prefix);

} // namespace Tebik
