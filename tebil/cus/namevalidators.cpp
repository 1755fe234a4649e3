/*
 * Judges names while they are typed: first whether the text fits the device's Latin-1 field, then
 * whether the name is taken. Taken controller names come from the Manager, taken control names
 * from the DefinitionModel. Changes in either source, or in the name or type set here, emit
 * changed() so that the input can be judged again.
 */
#include "tebil/cus/namevalidators.h"

#include "tebil/cus/definitionmodel.h"
#include "tebil/cus/manager.h"

#include "tebik/preset/util/latin1field.h"

namespace Tebil {
namespace Cus {

namespace {

// The core library's states carry QValidator's numbers.
QValidator::State fits(const QString &text, int maxLength)
{
    // MaxLength is the field width less one, so adding one hands over the full width.
    return QValidator::State(int(Tebik::fitsLatin1Field(text, maxLength + 1)));
}

} // namespace

NameValidator::NameValidator(Manager *manager, QObject *parent)
    : QValidator(parent)
    , mManager(manager)
{
    connect(manager, &Manager::cusConFound, this, &QValidator::changed);
    connect(manager, &Manager::cusConRemoved, this, &QValidator::changed);
}

void NameValidator::setCurrentName(const QString &name)
{
    mCurrentName = name;
    Q_EMIT changed();
}

QValidator::State NameValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos)
    const State state = fits(input, MaxLength);
    if (state != Acceptable)
        return state;
    // The name is taken without the blanks it ends in: "Hall " is the name of the controller "Hall".
    const QString name = Tebik::withoutTrailingBlanks(input);
    // The manager's names include that of the controller being edited, so this test must come
    // before the lookup.
    if (name == mCurrentName)
        return Acceptable;
    // Intermediate still lets the user type on: with "Hall" taken, "Hall 2" can only be reached
    // through "Hall".
    return mManager->cusConNames().contains(name) ? Intermediate : Acceptable;
}

void NameValidator::fixup(QString &input) const
{
    input = Tebik::fixupName(input, MaxLength + 1);
}

NameValidatorCtl::NameValidatorCtl(DefinitionModel *model, QObject *parent)
    : QValidator(parent)
    , mModel(model)
{
    connect(model, &QAbstractItemModel::dataChanged, this, &QValidator::changed);
}

void NameValidatorCtl::setCtlType(Tebik::CusConCtlType type)
{
    mType = type;
    Q_EMIT changed();
}

QValidator::State NameValidatorCtl::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos)
    const State state = fits(input, MaxLength);
    // Without a type there is no set of names to compare with, so the fit alone decides.
    if (state != Acceptable || mType == Tebik::CusConCtlType::NOTSET)
        return state;
    return mModel->controlNamesOfType(mType).contains(input) ? Intermediate : Acceptable;
}

void NameValidatorCtl::fixup(QString &input) const
{
    input = Tebik::fixupName(input, MaxLength + 1);
}

} // namespace Cus
} // namespace Tebil
