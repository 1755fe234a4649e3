#include "zuv/designer/project/hmxdevglassoverlay.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMovie>
#include <QVBoxLayout>

HmxDevGlassOverlay::HmxDevGlassOverlay(QWidget *window)
    : QWidget(window)
    , mTitle(new QLabel(this))
    , mDetail(new QLabel(this))
    , mAnimation(new QLabel(this))
    , mMovie(new QMovie(QStringLiteral("://hmxdeveloper/busy.gif"), QByteArrayLiteral("gif"), this))
{
    mTitle->setStyleSheet(QStringLiteral("QLabel { font-size: 30px; }"));
    mTitle->setAlignment(Qt::AlignCenter);
    mTitle->setTextFormat(Qt::PlainText);
    mDetail->setStyleSheet(QStringLiteral("QLabel { font-size: 19px; }"));
    mDetail->setAlignment(Qt::AlignCenter);
    // Preset names come from files and devices: never markup.
    mDetail->setTextFormat(Qt::PlainText);
    mAnimation->setAlignment(Qt::AlignCenter);
    mAnimation->setMovie(mMovie);

    setAutoFillBackground(true);
    auto *opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(0.7);
    setGraphicsEffect(opacity);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(mTitle);
    layout->addWidget(mDetail);
    layout->addWidget(mAnimation);
    layout->addStretch();

    if (window) {
        resize(window->size());
        window->installEventFilter(this);
    }
    hide();
}

QString HmxDevGlassOverlay::titleText() const
{
    return mTitle->text();
}

QString HmxDevGlassOverlay::detailText() const
{
    return mDetail->text();
}

void HmxDevGlassOverlay::showDownloading(const QString &presetName)
{
    mDetail->setText(tr("downloading \"%1\" from device").arg(presetName));
    showBusy();
}

void HmxDevGlassOverlay::showComputingFir(const QString &name)
{
    mDetail->setText(tr("computing FIR for \"%1\"").arg(name));
    showBusy();
}

void HmxDevGlassOverlay::showBusy()
{
    mTitle->setText(QStringLiteral("Please Wait..."));
    mMovie->start();
    raise();
    show();
}

void HmxDevGlassOverlay::hideBusy()
{
    mMovie->stop();
    hide();
}

bool HmxDevGlassOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // Covers the whole window at every size, whoever resizes it.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        resize(parentWidget()->size());
    return QWidget::eventFilter(watched, event);
}
