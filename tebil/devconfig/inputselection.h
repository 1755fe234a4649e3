#pragma once

// Editors' helpers built on the device knowledge: the list of a device's
// selectable inputs and the validators of device strings and system ids.

#include <QAbstractListModel>
#include <QByteArray>
#include <QRegularExpressionValidator>
#include <QValidator>

namespace Tebik {
struct DeviceSpecMini;
} // namespace Tebik

namespace Tebil {

//! The device's input selection codes, one row each: name for display, code as user role.
class InputSelectorModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit InputSelectorModel(QObject *parent = nullptr);
    ~InputSelectorModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    //! Resets the model unless the codes are the ones it shows.
    void setInputs(const QByteArray &codes);
    const QByteArray &inputs() const { return mInputs; }

private:
    QByteArray mInputs;
};

//! Device names and user preset names after the rules of the device's family.
class DeviceStringValidator : public QRegularExpressionValidator
{
    Q_OBJECT

public:
    explicit DeviceStringValidator(QObject *parent = nullptr);
    ~DeviceStringValidator() override;

    //! stringKind 1: user preset names; otherwise device names.
    void setupForDevice(const Tebik::DeviceSpecMini &device, int stringKind);

    //! A blank being typed stays, even at a name's last place; fixup drops the blanks a name ends in.
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};

//! Product line, speaker component and preset identifiers.
class SystemIdValidator : public QValidator
{
    Q_OBJECT

public:
    //! kind: 0 product line id, 1 free identifier, 2 speaker component id, 3 preset id.
    explicit SystemIdValidator(int kind, QObject *parent = nullptr);
    ~SystemIdValidator() override;

    void setPrefix(const QString &prefix) { mPrefix = prefix; }
    QValidator::State validate(QString &input, int &pos) const override;

private:
    int mKind;
    QString mPrefix;
};

} // namespace Tebil
