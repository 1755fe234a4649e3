#pragma once

#include "zuv/dadui/deviceeditor/deviceeditorpane.h"

#include <QPointer>

class QPushButton;
class QStackedWidget;

namespace Tebik {
class PlaceholderComboBox;
} // namespace Tebik

namespace Tebil {
class AutoEqsModel;
class SpeakerGroupObject;
} // namespace Tebil

namespace Zuv::Dad {

class WidgetModelConnector;

/*!
 * The simulation page of a speaker group: mute and solo of all members at
 * once, the subsystem they belong to, and its automatic EQ.
 */
class SpeakerGroupEditorSimulation : public DeviceEditorPane
{
    Q_OBJECT

public:
    SpeakerGroupEditorSimulation(Tebil::ScenarioDbManager *manager, QWidget *parent = nullptr);
    ~SpeakerGroupEditorSimulation() override;

    void setGroup(Tebil::SpeakerGroupObject *group);
    void setObject(Tebil::DeviceObject *object) override;

    QStackedWidget *simStateStack() const { return mStack; }
    QPushButton *muteButton() const { return mMute; }
    QPushButton *soloButton() const { return mSolo; }
    QPushButton *resetButton() const { return mReset; }
    QPushButton *autoEqButton() const { return mAutoEq; }
    Tebik::PlaceholderComboBox *subsystemSelector() const { return mSubsystem; }

private:
    void updateUi();
    void writeFlag(const QString &key, bool on);
    void requestAutoEq();

    Tebil::AutoEqsModel *mAutoEqs;
    QPointer<Tebil::SpeakerGroupObject> mGroup;
    WidgetModelConnector *mConnector;
    QStackedWidget *mStack;
    QPushButton *mReset;
    QPushButton *mMute;
    QPushButton *mSolo;
    Tebik::PlaceholderComboBox *mSubsystem;
    QPushButton *mAutoEq;
    bool mRefreshing = false;
    bool mWriting = false;
};

} // namespace Zuv::Dad
