#pragma once

#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

namespace Tebik {
class LedIndicator;
class MonitoringData;
} // namespace Tebik

namespace ZlineCon {

/*!
 * The strip under a logical channel: its input, signal state and level, and
 * on the channel's own tab the input button, the speaker preset row and one
 * button per output under the output meters. The owner tells it what is
 * missing and passes every monitoring update on; the footer only shows it
 * and asks for what is missing through its signals.
 */
class ChannelFooterWidget : public QFrame
{
    Q_OBJECT

public:
    explicit ChannelFooterWidget(QWidget *parent = nullptr);
    ~ChannelFooterWidget() override;

    //! fullForm: the channel tab's footer with input button and speaker preset row.
    void setChannel(const Tebik::TIAddr &channel, bool fullForm);
    //! Where the device reports the channel's inputs; the empty spec for the usual layout.
    void setDeviceTypeId(const Tebik::DeviceSpecMini &deviceTypeId);
    void setInputMissing(bool missing);
    void setSpeakerPresetMissing(bool missing);
    void setSpeakerPresetName(const QString &name);
    void setInputText(const QString &text);
    void updateStatus(const Tebik::MonitoringData &data, float levelDb, bool muted);
    void setOutputButtons(const QStringList &texts);
    //! Global x positions of the output meters, one per output button.
    void positionOutputButtons(const QList<int> &globalX);

    bool isInputMissing() const { return mInputMissing; }
    bool isSpeakerPresetMissing() const { return mSpeakerPresetMissing; }
    bool isFullForm() const { return mFullForm; }
    Tebik::TIAddr channel() const { return mChannel; }

Q_SIGNALS:
    void inputSettingsRequested();
    void outputSettingsRequested();
    void changeSpeakerPresetRequested(Tebik::TIAddr channel);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    //! Widens the status to its text in its own font (set by the style sheet), never narrowing it.
    void fitStatusLabel();
    void applyVisibility();
    void refreshSpeakerPresetButton();
    void updateUrgency();

    bool mInputMissing = false;
    bool mSpeakerPresetMissing = false;
    bool mFullForm = false;
    QString mSpeakerPresetName;
    Tebik::TIAddr mChannel;
    Tebik::DeviceSpecMini mDeviceTypeId;

    QLabel *mInputLabel;
    Tebik::LedIndicator *mLed;
    QLabel *mStatusLabel;
    QPushButton *mInputButton;
    QLabel *mSpeakerPresetLabel;
    QPushButton *mSpeakerPresetButton;
    QList<QPushButton *> mOutputButtons;
};

} // namespace ZlineCon
