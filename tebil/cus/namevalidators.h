#pragma once

#include "tebik/binpreset/cuscon/cusconctltype.h"
#include "tebik/device/cuscon/cuscondefinition.h"

#include <QValidator>

namespace Tebil {
namespace Cus {

class DefinitionModel;
class Manager;

/*!
 * Checks the display name of a custom controller: a Latin-1 text the
 * devices can store, not the name of another controller on the network.
 * The name the edited controller already has stays acceptable.
 */
class NameValidator : public QValidator
{
    Q_OBJECT

public:
    //! Characters a device keeps of a controller name.
    static constexpr int MaxLength = Tebik::CusConDefinition::DisplayNameWidth - 1;

    //! The manager is not owned.
    explicit NameValidator(Manager *manager, QObject *parent = nullptr);

    void setCurrentName(const QString &name);
    const QString &currentName() const { return mCurrentName; }

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    Manager *mManager;
    QString mCurrentName;
};

/*!
 * Checks the name of a control: a Latin-1 text the devices can store, not
 * the name of another control of the same kind in the definition edited.
 */
class NameValidatorCtl : public QValidator
{
    Q_OBJECT

public:
    //! Characters a device keeps of a control name.
    static constexpr int MaxLength = Tebik::CusConDefinition::ControlNameWidth - 1;

    //! The model is not owned.
    explicit NameValidatorCtl(DefinitionModel *model, QObject *parent = nullptr);

    //! The kind whose names count as taken; none while NOTSET.
    void setCtlType(Tebik::CusConCtlType type);
    Tebik::CusConCtlType ctlType() const { return mType; }

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    DefinitionModel *mModel;
    Tebik::CusConCtlType mType = Tebik::CusConCtlType::NOTSET;
};

} // namespace Cus
} // namespace Tebil
