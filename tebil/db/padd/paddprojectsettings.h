#pragma once

#include "tebil/db/persistence/sqlsingeltontable.h"

#include <QJsonObject>
#include <QMap>

namespace Tebil {

//! The one settings row of a power-amplifier library: names, vendor, revision and brand mapping.
class PaddProjectSettings : public Tebik::SqlSingeltonTable
{
    Q_OBJECT

public:
    PaddProjectSettings(const QSqlDatabase &database, QObject *parent = nullptr);
    ~PaddProjectSettings() override;

    //! Drops the cache and reads the usual columns; throws Tebik::DbSelectFailed.
    void reload();

    QString libId() const;
    QString libName() const;
    QByteArray brandMapping() const;
    int revision() const;
    //! The stored vendor when it lies in 0..255, else 255.
    int vendorId() const;
    QJsonObject brandMappingJson() const;
    QMap<QString, QString> productLines() const;
    //! The display text of an id in a category of the brand mapping; the id itself when there is none.
    QString mapping(const QString &category, const QString &id) const;
    QString productLineName(const QString &id) const;
    void setBrandMapping(const QJsonObject &mapping);
};

} // namespace Tebil
