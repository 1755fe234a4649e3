#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ZlineCon {

/*!
 * Asks which groups of a logical channel's settings a paste (or a loaded
 * channel preset) applies. It changes nothing itself: the caller reads the
 * choices after acceptance. The choices are remembered in the user settings,
 * but only an accepted dialog writes them.
 */
class LogicalChannelPasteDialog : public QDialog
{
    Q_OBJECT

public:
    //! Whether the source's speaker preset can be applied to the target.
    enum SpeakerPresetState
    {
        SpeakerPresetApplicable = 0,
        SpeakerPresetNotAvailable = 1,
        SpeakerPresetOutputsUnavailable = 2,
    };

    LogicalChannelPasteDialog(const QString &title, int speakerPresetState, QWidget *parent = nullptr);
    ~LogicalChannelPasteDialog() override;

    //! Item tags of the checked setting groups, in the order EQ, Gain, Delay, Name and color, Polarity, Input.
    QStringList pasteTags() const;
    bool isEqChecked() const;
    bool isSpeakerPresetChecked() const;
    bool isMuteAfterPastingChecked() const;

public Q_SLOTS:
    void accept() override;

private:
    void restoreChoices();
    void updateApplyButton();

    struct Choice
    {
        QCheckBox *box;
        const char *key;
        QStringList tags;
    };
    //! EQ, Gain, Delay, Name and color, Polarity, Speaker Preset, Input, Mute after pasting.
    QList<Choice> mChoices;
    QCheckBox *mEq = nullptr;
    QCheckBox *mSpeaker = nullptr;
    QCheckBox *mMute = nullptr;
    QPushButton *mApply = nullptr;
    QLabel *mWarning = nullptr;
};

} // namespace ZlineCon
