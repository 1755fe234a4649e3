#pragma once

#include <QAbstractListModel>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

namespace Tebil {
class AutoEqObject;
}

namespace Zuv::Dad {

/*!
 * The warnings of one automatic EQ, one row each with the warning icon.
 * The texts are plain: they are escaped for the rich-text delegate that
 * shows them, so names inside them never become markup.
 */
class AutoEqWarningListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit AutoEqWarningListModel(QObject *parent = nullptr);
    ~AutoEqWarningListModel() override;

    void setObject(Tebil::AutoEqObject *object);
    Tebil::AutoEqObject *object() const { return mObject.data(); }
    //! Re-reads the warnings (none without an object) in a model reset.
    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    //! The shown object's warnings; a seam for tests, since an automatic EQ reports none yet.
    virtual QStringList currentWarnings() const;

private:
    void onObjectChanged(const QString &column);

    QPointer<Tebil::AutoEqObject> mObject;
    QMetaObject::Connection mObjectConnection;
    QStringList mWarnings;
};

} // namespace Zuv::Dad
