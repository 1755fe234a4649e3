/*
 * Builds one LimiterEditor per output page and keeps them in mEditors, where an editor's place in
 * the list stands for its output. afterInit() needs the pages to be built already, as it ties the
 * empty-room hint to the tabs and to the editors' type selectors. updateOutputPage() binds an
 * editor to its band limiters. Copying does not go through the editors: it works on two lists of
 * preset address patterns.
 */
#include "zuv/designer/limiterconfigurationwidget.h"

#include "zuv/designer/limiter/limitereditor.h"

#include "tebil/designer/presetmanager.h"

#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/overlays/emptyroomhint.h"

#include <QScrollArea>
#include <QStringList>
#include <QTabWidget>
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
    // The amplifier model pointer stays the same for the widget's life, so a new device type
    // reaches the editors through refresh(), which reads the model again.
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
    // updateOutputPage() looks editors up by output and the hint by tab index, so pages have to be
    // built once each, in ascending order from 0.
    mEditors.append(editor);
}

void LimiterConfigurationWidget::afterInit()
{
    // With its limiter off an output's page shows its levels alone: the room under them says what else goes there.
    QWidget *content = scrollArea()->widget();
    mOffHint = new Tebik::EmptyRoomHint(
        content,
        [this, content] {
            const int current = outputTabWidget()->currentIndex();
            // currentIndex() is -1 while there is no tab. The empty rectangle tells the hint that
            // it has no room to fill.
            if (current < 0 || current >= mEditors.size() || !mEditors.at(current)->isOff())
                return QRect();
            const LimiterEditor *editor = mEditors.at(current);
            const QWidget *page = outputTabWidget()->currentWidget();
            // The tabs are as tall as their tallest page: the room lies in the page, or under the tabs.
            QRect inPage(editor->mapTo(content, QPoint(0, editor->childrenRect().bottom() + 1)),
                         page->mapTo(content, QPoint(page->width() - 1, page->height() - 1)));
            // The taller room wins, the page on a tie. With settings ending at y 149, the page at
            // 399, the tabs at 409 and the content at 499, the page offers 250 pixels and the
            // strip below 90, so the hint goes into the page.
            QRect underTabs = content->rect();
            underTabs.setTop(outputTabWidget()->geometry().bottom() + 1);
            const QRect room = inPage.height() >= underTabs.height() ? inPage : underTabs;
            return room.isValid() ? room : QRect();
        },
        tr("With the limiter Off nothing guards this output's speaker: choose Simple, 2 Band or Custom as Limiter "
           "Type above to set its peak and RMS limiters here."));
    const auto redraw = [this] { mOffHint->update(); };
    connect(outputTabWidget(), &QTabWidget::currentChanged, mOffHint, redraw);
    for (LimiterEditor *editor : std::as_const(mEditors))
        connect(editor->typeSelector(), QOverload<int>::of(&QComboBox::currentIndexChanged), mOffHint, redraw);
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
    // Single values are copied with false and whole limiter subtrees with true as last argument,
    // so a new pattern belongs in the list of its kind.
    for (const QString &pattern : limiterValuePatterns())
        copyWherePossible(target, pattern, false);
    for (const QString &pattern : limiterSubtreePatterns())
        copyWherePossible(target, pattern, true);
}
