/*
 * Offers a device's input codes as a list model and checks typed names and identifiers. The text
 * rules themselves sit in the patterns and in checkSystemId; the validators turn their answers
 * into Qt's validator states. setupForDevice has to run again when the device changes, since the
 * pattern stays until it is replaced.
 */
#include "tebil/devconfig/inputselection.h"

#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/config/devicefamily.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/util/latin1field.h"
#include "tebik/preset/util/textpatterns.h"
#include "tebil/devconfig/deviceinputs.h"

namespace Tebil {

InputSelectorModel::InputSelectorModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

InputSelectorModel::~InputSelectorModel() = default;

int InputSelectorModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children; views and testers walk the tree by this.
    return parent.isValid() ? 0 : mInputs.size();
}

QVariant InputSelectorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= mInputs.size())
        return {};
    const uchar code = uchar(mInputs.at(index.row()));
    if (role == Qt::DisplayRole) {
        QList<uchar> codes;
        for (char c : mInputs)
            codes.append(uchar(c));
        // inputName gets the whole code list besides the row's own code, so a name can depend on
        // which other inputs are offered. setInputs therefore has to renew all rows, not just the
        // changed ones.
        return inputName(code, codes);
    }
    if (role == Qt::UserRole)
        return int(code);
    return {};
}

void InputSelectorModel::setInputs(const QByteArray &codes)
{
    if (codes == mInputs)
        return;
    beginResetModel();
    mInputs = codes;
    endResetModel();
}

DeviceStringValidator::DeviceStringValidator(QObject *parent)
    : QRegularExpressionValidator(latin1NamePattern22, parent)
{
}

DeviceStringValidator::~DeviceStringValidator() = default;

void DeviceStringValidator::setupForDevice(const Tebik::DeviceSpecMini &device, int stringKind)
{
    const int type = int(device.deviceTypeId);
    setRegularExpression(stringKind == 1 ? userPresetNamePattern(type) : deviceNamePattern(type));
}

QValidator::State DeviceStringValidator::validate(QString &input, int &pos) const
{
    const State state = QRegularExpressionValidator::validate(input, pos);
    // Qt's line edits refuse text that is Invalid, so a blank that still waits for a letter has to
    // count as Intermediate, or it could not be typed.
    if (state == Invalid && Tebik::awaitsLetterAfterBlanks(regularExpression(), input))
        return Intermediate;
    return state;
}

void DeviceStringValidator::fixup(QString &input) const
{
    input = Tebik::withoutTrailingBlanks(input);
}

SystemIdValidator::SystemIdValidator(int kind, QObject *parent)
    : QValidator(parent)
    , mKind(kind)
{
}

SystemIdValidator::~SystemIdValidator() = default;

QValidator::State SystemIdValidator::validate(QString &input, int &) const
{
    // The prefix is read at each call, so a new one takes effect at the next validation.
    switch (checkSystemId(input, mKind, mPrefix)) {
    case 0:
        return Acceptable;
    case 1:
        return Intermediate;
    default:
        return Invalid;
    }
}

} // namespace Tebil
