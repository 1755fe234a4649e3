#pragma once

#include "tebil/db/persistence/sqlsingeltontable.h"

#include <QList>

namespace Tebil {

//! The one row of demo_devices: how the project's demonstration device is equipped.
class DemoDeviceSingletonTable : public Tebik::SqlSingeltonTable
{
    Q_OBJECT

public:
    DemoDeviceSingletonTable(const QSqlDatabase &database, QObject *parent = nullptr);
    ~DemoDeviceSingletonTable() override;

    void setDemoDevice(const QString &name, bool hasAnalog2, bool hasAes, bool hasDante);
    //! Input identifiers in the terms of a connected device's input list: 1, then 2 (AES), 3 (Dante).
    QList<quint8> inputList() const;
};

} // namespace Tebil
