#pragma once

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/speakerdefs/components/filterset.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaObject>
#include <QPointer>

namespace Zuv::Dad {

/*!
 * The filter sets a loudspeaker system's description offers, for the device
 * editor's filter-set box: the name shown ("?" when it has none), the id as
 * the user-role data. Ids the library does not know are left out.
 */
class FiltersetSelectorModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit FiltersetSelectorModel(QObject *parent = nullptr);

    void setSystemDescription(const Tebil::SpeakerSystemDescription &description);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Tebil::FilterSet> mFiltersets;
};

/*!
 * The diagnostics of one scenario device as rich-text rows with their
 * severity icon; reloaded when the device reports "calc.warnings".
 */
class DeviceWarningListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit DeviceWarningListModel(QObject *parent = nullptr);

    void setObject(Tebil::DeviceObject *object);
    Tebil::DeviceObject *object() const { return mObject; }
    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QPointer<Tebil::DeviceObject> mObject;
    QMetaObject::Connection mConnection;
    QList<Tebil::DeviceDiagnostic> mDiagnostics;
};

} // namespace Zuv::Dad
