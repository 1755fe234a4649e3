#include "zuv/designer/limiterconfigurationwidget.h"

#include "zuv/designer/limiter/limitereditor.h"

#include "tebil/designer/presetmanager.h"

#include <QStringList>
#include <QVBoxLayout>

#include <utility>

namespace {

const QStringList &limiterValuePatterns()
{
    static const QStringList patterns{QStringLiteral("/device/output[*]/impedance"),
                                      QStringLiteral("/device/output[*]/limiter-type")};
    return patterns;
}

const QStringList &limiterSubtreePatterns()
{
    static const QStringList patterns{
        QStringLiteral("/device/output[*]/band-rmslimiter[*]"), QStringLiteral("/device/output[*]/band-peaklimiter[*]"),
        QStringLiteral("/device/output[*]/rmslimiter[*]"), QStringLiteral("/device/output[*]/peaklimiter[*]")};
    return patterns;
}

} // namespace

LimiterConfigurationWidget::LimiterConfigurationWidget(PresetManager *presetManager, QWidget *parent)
    : AbstractConfigurationWidget(presetManager, true, false, parent)
    , mAmpModel(&presetManager->ampModel())
{
    connect(presetManager, &PresetManager::deviceTypeChanged, this, [this] {
        for (LimiterEditor *editor : std::as_const(mEditors))
            editor->refresh();
    });
}

QString LimiterConfigurationWidget::title() const
{
    return tr("Limiter");
}

QString LimiterConfigurationWidget::copyButtonText() const
{
    return tr("Copy Limiter Settings to ...");
}

void LimiterConfigurationWidget::buildOutputPage(QWidget *page, int output)
{
    auto *layout = new QVBoxLayout(page);
    auto *editor = new LimiterEditor(mAmpModel, configRepo(), preset(), output);
    layout->addWidget(editor);
    mEditors.append(editor);
}

void LimiterConfigurationWidget::updateOutputPage(int output)
{
    mEditors.at(output)->bindBands();
}

bool LimiterConfigurationWidget::disablesVirtualOutputs() const
{
    return true;
}

void LimiterConfigurationWidget::copyTo(Tebik::DPreset *target)
{
    for (const QString &pattern : limiterValuePatterns())
        copyWherePossible(target, pattern, false);
    for (const QString &pattern : limiterSubtreePatterns())
        copyWherePossible(target, pattern, true);
}
