/*
 * Resolves the "~." shorthand against the DSD id and turns the outcome of DsdId::validate into
 * either the finished id or an exception. The expansion runs first, so the check and the error
 * texts see the full id and not the shorthand. The check level then decides which outcomes are let
 * through.
 */
#include "tebil/speakerdefs/archive/readdsdid.h"

#include "tebil/speakerdefs/archive/dsdid.h"

#include "tebik/preset/util/jsonjp.h"

namespace Tebil {

QString expandDsdPrefix(const QString &value, const QString &dsdId)
{
    // Only the tilde is cut and the dot stays as separator; a lone "~" or "~x" is not expanded.
    if (value.startsWith(QLatin1String("~.")))
        return dsdId + value.mid(1);
    return value;
}

QString readDsdId(const Tebik::JsonObjectJP &object, const QString &key, const QString &dsdId, DsdIdCheck check)
{
    const QString id = expandDsdPrefix(object.getString(key), dsdId);
    // Returns ahead of the validation, so even an empty id passes at this level.
    if (check == DsdIdCheck::None)
        return id;

    QString reason;
    switch (DsdId::validate(id, dsdId)) {
    case DsdId::Okay:
        return id;
    case DsdId::MissingPrefix:
        if (check == DsdIdCheck::Local)
            return id;
        reason = QStringLiteral("Global id must start with dsd_id or ~");
        break;
    case DsdId::IdTooLong:
        reason = QStringLiteral("Id \"%1\" too long (max 31 chars)").arg(id);
        break;
    case DsdId::IdEmpty:
        reason = QStringLiteral("Id must not be empty");
        break;
    case DsdId::IllegalChars:
        reason = QStringLiteral("Id \"%1\" contains illegal characters (allowed are [a-zA-Z0-9_.+-])").arg(id);
        break;
    case DsdId::SectionTooLong:
        reason = QStringLiteral("Id \"%1\" contains overly long section(s) (max 15 chars)").arg(id);
        break;
    case DsdId::SectionEmpty:
        reason = QStringLiteral("Id \"%1\" contains empty section(s)").arg(id);
        break;
    case DsdId::BrandSectionTooLong:
        reason = QStringLiteral("Brand id (first section of global id) in \"%1\" is too long (max %2 chars)")
                     .arg(id)
                     .arg(DsdId::maxBrandSectionLength);
        break;
    }
    // Reached only by the cases that set a reason; the accepted ones have returned inside the
    // switch.
    throw Tebik::ConfigurationErrorJP(object.path.child(key), reason);
}

} // namespace Tebil
