#pragma once

#include <QPointer>
#include <QWidget>

namespace Zuv::Dad {

/*!
 * The rigging rows of an extensible array inside the cluster component
 * editor. So far it only keeps the device it is given; the rows come with
 * the rigging editors.
 */
class RiggingSubEditor : public QWidget
{
    Q_OBJECT

public:
    explicit RiggingSubEditor(QWidget *parent = nullptr);

    //! A riggable device, or null.
    void setObject(QObject *object);
    QObject *object() const { return mObject; }

private:
    QPointer<QObject> mObject;
};

} // namespace Zuv::Dad
