#pragma once

#include <QSqlQueryModel>

namespace Tebil {

//! The binary preset images of a device definition data file, in stored order.
class BinaryPresetListSqlModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    explicit BinaryPresetListSqlModel(const QSqlDatabase &database, QObject *parent = nullptr);
    ~BinaryPresetListSqlModel() override;

    QByteArray dataAt(int row) const;
    QString nameAt(int row) const;
};

} // namespace Tebil
