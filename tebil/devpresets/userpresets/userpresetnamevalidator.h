#pragma once

#include <QPointer>
#include <QRegularExpressionValidator>

namespace Tebik {
class PresetListSyncer;
} // namespace Tebik

namespace Tebil {

/*!
 * Checks a user preset name: 1 to 22 printable characters without a blank at
 * either end, by the device's name rules while a device's preset list is
 * attached. A name the device already holds is Intermediate, so that it can
 * be edited but not confirmed, except the name of the preset being renamed:
 * keeping it is no clash. Each new list from the device makes the views
 * revalidate through changed().
 *
 * The list is held weakly: a validator that outlives its device falls back to
 * checking the pattern alone.
 */
class UserPresetNameValidator : public QRegularExpressionValidator
{
    Q_OBJECT

public:
    explicit UserPresetNameValidator(QObject *parent = nullptr);
    ~UserPresetNameValidator() override;

    //! Attaches a device's preset list (null detaches and allows U+00C0 to U+00FF too).
    void setPresetList(Tebik::PresetListSyncer *syncer);
    //! Null when none is attached or its device is gone.
    Tebik::PresetListSyncer *presetList() const;

    //! The name of the preset being renamed, never refused as taken; empty for a new preset.
    void setOwnName(const QString &name);

    State validate(QString &input, int &pos) const override;
    //! Drops the blanks a name ends in: the name taken never ends in one.
    void fixup(QString &input) const override;
    //! Why \a input is refused (empty, taken, a blank at an end), or empty when it is acceptable.
    QString refusal(const QString &input) const;

private:
    bool isTaken(const QString &input) const;

    QPointer<Tebik::PresetListSyncer> mSyncer;
    QString mOwnName;
};

} // namespace Tebil
