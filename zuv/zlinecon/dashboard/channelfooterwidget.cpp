/*
 * Shows a channel's input state, signal LED and level on one strip and turns clicks into signals.
 * The setters store state, and applyVisibility and updateUrgency derive the look from the two
 * missing flags, so both have to run after a flag changes. updateStatus looks the signal up with
 * the channel and device type stored earlier. The output buttons and the speaker preset row stand
 * outside the layout: positionOutputButtons places them and has to run again after
 * setOutputButtons, which creates new buttons without a place.
 */
#include "zuv/zlinecon/dashboard/channelfooterwidget.h"

#include "tebik/protocol/v2/channelinputlevels.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

void markFooterTextButton(QPushButton *button)
{
    button->setProperty("ziz4_style", QStringLiteral("text"));
}

// Takes the getter rather than a colour, so the style is asked at the time of the call and no
// colour is cached here.
QColor footerStyleColour(QColor (Tebik::GlobalStyleParams::*colour)() const)
{
    return (Tebik::GlobalStyleParams::instance()->*colour)();
}

} // namespace

namespace ZlineCon {

using Tebik::UiScale;

ChannelFooterWidget::ChannelFooterWidget(QWidget *parent)
    : QFrame(parent)
    , mInputLabel(new QLabel(tr("IN"), this))
    , mLed(new Tebik::LedIndicator(this))
    , mStatusLabel(new QLabel(tr("No sound"), this))
    , mInputButton(new QPushButton(this))
    , mSpeakerPresetLabel(new QLabel(tr("Speaker preset"), this))
    , mSpeakerPresetButton(new QPushButton(this))
{
    const int h = UiScale::px(24) - 2;
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(UiScale::px(2));
    layout->setContentsMargins(UiScale::px(5), 0, 0, 0);
    layout->addWidget(mInputLabel);
    layout->addSpacing(UiScale::px(2));
    layout->addWidget(mLed);
    layout->addWidget(mStatusLabel);
    layout->addSpacing(UiScale::px(5));
    layout->addWidget(mInputButton);
    layout->addStretch();

    // One shared height lets the two bottom-aligned labels end on the same line.
    mStatusLabel->setFixedHeight(h);
    mInputLabel->setFixedHeight(h);
    mInputButton->setFixedHeight(h);
    mInputLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    mStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    const QSize dot = UiScale::size(QSize(8, 8));
    mLed->setDiameter(dot);
    mLed->setMinimumSize(dot);

    markFooterTextButton(mInputButton);
    markFooterTextButton(mSpeakerPresetButton);

    // mChannel is read when the click happens, not captured here, so a later setChannel needs no
    // new connection.
    connect(mSpeakerPresetButton, &QPushButton::clicked, this,
            [this] { Q_EMIT changeSpeakerPresetRequested(mChannel); });
    connect(mInputButton, &QPushButton::clicked, this, &ChannelFooterWidget::inputSettingsRequested);
}

ChannelFooterWidget::~ChannelFooterWidget() = default;

void ChannelFooterWidget::setChannel(const Tebik::TIAddr &channel, bool fullForm)
{
    mChannel = channel;
    mFullForm = fullForm;
    applyVisibility();
}

// Nothing is redrawn here: the type is used by the next updateStatus that is not muted.
void ChannelFooterWidget::setDeviceTypeId(const Tebik::DeviceSpecMini &deviceTypeId)
{
    mDeviceTypeId = deviceTypeId;
}

void ChannelFooterWidget::setInputMissing(bool missing)
{
    mInputMissing = missing;
    mInputLabel->setText(missing ? tr("SELECT INPUT") : tr("IN"));
    applyVisibility();
    updateUrgency();
}

// The preset button's text depends on this flag as well as on the name, so it is refreshed here
// and in setSpeakerPresetName.
void ChannelFooterWidget::setSpeakerPresetMissing(bool missing)
{
    mSpeakerPresetMissing = missing;
    applyVisibility();
    refreshSpeakerPresetButton();
    updateUrgency();
}

void ChannelFooterWidget::setSpeakerPresetName(const QString &name)
{
    mSpeakerPresetName = name;
    refreshSpeakerPresetButton();
}

void ChannelFooterWidget::setInputText(const QString &text)
{
    mInputButton->setText(text);
}

void ChannelFooterWidget::updateStatus(const Tebik::MonitoringData &data, float levelDb, bool muted)
{
    using Style = Tebik::GlobalStyleParams;
    // Mute wins over the signal state: neither the data nor the level is looked at.
    if (muted) {
        mLed->setBrush(footerStyleColour(&Style::meterBackground));
        mStatusLabel->setText(tr("Muted"));
        fitStatusLabel();
        return;
    }
    // Padded to five characters with one decimal, so -6 gives " -6.0 dB" and -12.34 gives "-12.3
    // dB".
    const QString levelText = tr("%1 dB").arg(double(levelDb), 5, 'f', 1);
    switch (Tebil::channelInputSignalState(data, mChannel, mDeviceTypeId)) {
    case Tebik::MonitoringData::NoSignal:
        mLed->setBrush(footerStyleColour(&Style::meterBackground));
        mStatusLabel->setText(tr("No sound"));
        break;
    case Tebik::MonitoringData::Signal:
        mLed->setBrush(footerStyleColour(&Style::meterLevelLow));
        mStatusLabel->setText(levelText);
        break;
    case Tebik::MonitoringData::Clipped:
        mLed->setBrush(footerStyleColour(&Style::meterLevelLimit));
        mStatusLabel->setText(levelText);
        break;
    case Tebik::MonitoringData::Unavailable:
        mLed->setBrush(footerStyleColour(&Style::meterBackground));
        mStatusLabel->setText(tr("?"));
        break;
    // An unlisted state leaves the LED and the text as they were.
    default:
        break;
    }
    fitStatusLabel();
}

void ChannelFooterWidget::setOutputButtons(const QStringList &texts)
{
    // deleteLater keeps a button alive until control is back in the event loop, so a rebuild
    // started from its own click does not destroy it while it is still emitting.
    for (QPushButton *button : qAsConst(mOutputButtons))
        button->deleteLater();
    mOutputButtons.clear();
    for (const QString &text : texts) {
        auto *button = new QPushButton(text, this);
        markFooterTextButton(button);
        button->setProperty("alignCentre", true);
        connect(button, &QPushButton::clicked, this, &ChannelFooterWidget::outputSettingsRequested);
        mOutputButtons.append(button);
    }
    // A child created after its parent became visible stays hidden until it is shown explicitly.
    for (QPushButton *button : qAsConst(mOutputButtons))
        button->show();
}

void ChannelFooterWidget::positionOutputButtons(const QList<int> &globalX)
{
    if (mOutputButtons.isEmpty())
        return;
    const int w = UiScale::px(41);
    const int height = this->height();
    // Stops at the shorter list, so a surplus button keeps its geometry and a surplus position is
    // ignored.
    for (int i = 0; i < mOutputButtons.size() && i < globalX.size(); ++i) {
        const int x = mapFromGlobal(QPoint(globalX.at(i), 0)).x();
        QPushButton *button = mOutputButtons.at(i);
        // A longer text ("OUT 12", a larger font) widens its button about the same centre.
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = QRect(0, 0, w, height);
        option.text = button->text();
        // What the style takes from the width for border and padding, measured on a trial button
        // of width w.
        const int frame = w - button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        // With w = 41, a text 35 wide and a frame of 12, the width becomes 47 and the left edge
        // moves to x - 3, which keeps the centre.
        const int width = qMax(w, button->fontMetrics().horizontalAdvance(button->text()) + frame);
        button->setGeometry(x - (width - w) / 2, -1, width, height);
        // The speaker preset row hangs on the first output: its button ends where that column
        // starts, and its label ends a small gap further left. Without output buttons the row is
        // not moved.
        if (i == 0) {
            const int c = UiScale::charWidths(48);
            mSpeakerPresetButton->setGeometry(x - c, -1, c, height);
            const int lw = mSpeakerPresetLabel->sizeHint().width();
            mSpeakerPresetLabel->setGeometry(x - c - lw - UiScale::px(2), -1, lw, height);
        }
    }
}

void ChannelFooterWidget::fitStatusLabel()
{
    const QFontMetrics metrics = mStatusLabel->fontMetrics();
    // "No sound" sets the lower bound, and the minimum is never reduced, so the widgets to the
    // right do not jump as the level text changes.
    const int width = qMax(metrics.horizontalAdvance(tr("No sound")), metrics.horizontalAdvance(mStatusLabel->text()));
    if (width > mStatusLabel->minimumWidth())
        mStatusLabel->setMinimumWidth(width);
}

// Measures again on show, when the label's font may differ from the one known at construction.
void ChannelFooterWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    fitStatusLabel();
}

void ChannelFooterWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the strip does not count as a click.
    if (!rect().contains(event->pos()))
        return;
    // A missing speaker preset goes first: when both are missing, the click asks for the preset,
    // and the input follows once the preset is there. With nothing missing the click emits no
    // signal.
    if (mSpeakerPresetMissing) {
        event->accept();
        Q_EMIT changeSpeakerPresetRequested(mChannel);
    } else if (mInputMissing) {
        event->accept();
        Q_EMIT inputSettingsRequested();
    }
}

void ChannelFooterWidget::applyVisibility()
{
    // LED and status make way as soon as something is missing. In full form with the input
    // missing, the input button hides too, while the preset row stays visible.
    const bool statusShown = !mInputMissing && !mSpeakerPresetMissing;
    mLed->setVisible(statusShown);
    mStatusLabel->setVisible(statusShown);
    mInputButton->setVisible(mFullForm && !mInputMissing);
    mSpeakerPresetLabel->setVisible(mFullForm);
    mSpeakerPresetButton->setVisible(mFullForm);
}

void ChannelFooterWidget::refreshSpeakerPresetButton()
{
    // The stored name survives the missing state and returns when the flag is cleared.
    mSpeakerPresetButton->setText(mSpeakerPresetMissing ? tr("MISSING") : mSpeakerPresetName);
}

void ChannelFooterWidget::updateUrgency()
{
    Tebik::setStyleFlag(this, "isUrgent", mInputMissing || mSpeakerPresetMissing);
}

} // namespace ZlineCon
