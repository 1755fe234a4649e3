/*
 * Layers the names held by a device over a regular expression check. setPresetList picks the
 * pattern and listens to the list, validate asks the pattern first and the list second, and
 * refusal runs validate to decide whether a reason is due. A change of list or own name emits
 * changed(), since it can alter the verdict on text that stays the same.
 */
#include "tebil/devpresets/userpresets/userpresetnamevalidator.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/util/latin1field.h"
#include "tebik/preset/util/textpatterns.h"

namespace Tebil {

UserPresetNameValidator::UserPresetNameValidator(QObject *parent)
    : QRegularExpressionValidator(Tebik::asciiNamePattern22, parent)
{
}

UserPresetNameValidator::~UserPresetNameValidator() = default;

void UserPresetNameValidator::setPresetList(Tebik::PresetListSyncer *syncer)
{
    // Connecting the same list twice would emit changed() twice for one retrieved list.
    if (syncer == mSyncer.data())
        return;
    if (mSyncer)
        disconnect(mSyncer.data(), nullptr, this, nullptr);
    mSyncer = syncer;
    if (syncer) {
        connect(syncer, &Tebik::PresetListSyncer::retrievedPresetList, this, &QValidator::changed);
        setRegularExpression(userPresetNamePattern(syncer->deviceData()));
    } else {
        setRegularExpression(Tebik::latinNamePattern22);
    }
    Q_EMIT changed();
}

Tebik::PresetListSyncer *UserPresetNameValidator::presetList() const
{
    return mSyncer.data();
}

void UserPresetNameValidator::setOwnName(const QString &name)
{
    if (name == mOwnName)
        return;
    mOwnName = name;
    Q_EMIT changed();
}

bool UserPresetNameValidator::isTaken(const QString &input) const
{
    return mSyncer && input != mOwnName && mSyncer->presetInfoList().containsName(input);
}

QValidator::State UserPresetNameValidator::validate(QString &input, int &pos) const
{
    const State state = QRegularExpressionValidator::validate(input, pos);
    // A line edit drops a keystroke that makes the text Invalid; Intermediate lets the typing go
    // on to the letter after the blanks.
    if (state == Invalid && Tebik::awaitsLetterAfterBlanks(regularExpression(), input))
        return Intermediate;
    if (state == Acceptable && isTaken(input))
        return Intermediate;
    return state;
}

void UserPresetNameValidator::fixup(QString &input) const
{
    input = Tebik::withoutTrailingBlanks(input);
}

QString UserPresetNameValidator::refusal(const QString &input) const
{
    // validate takes its text by non-const reference, so it works on a copy and the reason is
    // given for the input as typed.
    QString text = input;
    int pos = 0;
    if (validate(text, pos) == Acceptable)
        return {};
    return deviceNameRefusal(input, DeviceNameKind::Preset, isTaken(input));
}

} // namespace Tebil
