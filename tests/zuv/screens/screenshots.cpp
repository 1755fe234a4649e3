#include "screenshots.h"

#include "buttonicons.h"
#include "collapsedareas.h"
#include "legendground.h"
#include "lonelywords.h"
#include "overlays.h"
#include "plotaxes.h"
#include "strayedcontrols.h"
#include "textfit.h"
#include "titlecut.h"
#include "waituntil.h"

#include "tebik/widgets/windowgeometry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <qwt_plot.h>

#include <gtest/gtest.h>

namespace ScreenTest {

namespace {

//! How long a window may take to grow to the minimum its new content asks for.
constexpr int growMs = 20000;
//! How long an action may take to open the window it opens.
constexpr int openMs = 10000;
//! How long a window reported off the screen is given to come where the window manager puts it.
constexpr int settleMs = 2000;

QString fileName(QString name)
{
    for (QChar &c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('-');
    while (name.contains(QLatin1String("--")))
        name.replace(QLatin1String("--"), QLatin1String("-"));
    if (name.endsWith(QLatin1Char('-')))
        name.chop(1);
    return name;
}

} // namespace

bool awaitLaidOut(QWidget *window)
{
    return ZuvTest::waitUntil(
        [window] {
            // What the window system says (exposure, the size it gave), what is due now and what waits for
            // deletion, as a turn of the event loop; then widgets added to a shown layout show through a
            // queued call, and each layout's request posts its parent's: one round of the posted events per
            // level of nesting.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (int level = 0; level < 16; ++level)
                QCoreApplication::sendPostedEvents();
            return window->width() >= window->minimumWidth() && window->height() >= window->minimumHeight();
        },
        growMs);
}

QString geometryText(const QRect &rect)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

QString nameOf(const QObject *object)
{
    const QString kind = QString::fromLatin1(object->metaObject()->className());
    return object->objectName().isEmpty() ? kind : QStringLiteral("%1 \"%2\"").arg(kind, object->objectName());
}

QList<QwtPlot *> plotsOf(QWidget *window)
{
    QList<QwtPlot *> plots = window->findChildren<QwtPlot *>();
    if (auto *plot = qobject_cast<QwtPlot *>(window))
        plots.prepend(plot);
    return plots;
}

void forEachOtherTab(const QString &name, QWidget *within, const std::function<void(const QString &page)> &atPage)
{
    const QWidget *window = within->window();
    // Found before any page changes: a tab widget on a page that is not current is not shown, and is left as it is.
    for (QTabWidget *tabs : within->findChildren<QTabWidget *>()) {
        if (tabs->window() != window || !tabs->isVisible())
            continue;
        const int current = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            if (page == current || !tabs->isTabEnabled(page) || !tabs->isTabVisible(page))
                continue;
            tabs->setCurrentIndex(page);
            atPage(name + QLatin1Char('-') + tabs->tabText(page).remove(QLatin1Char('&')));
        }
        tabs->setCurrentIndex(current);
    }
}

QList<QWidget *> shownWindows()
{
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->isWindow() && !qobject_cast<QMenu *>(widget)
            && widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Popup)
            windows << widget;
    return windows;
}

QMargins frameMargins(const QWidget *window)
{
    return Tebik::frameMargins(window);
}

bool framedByWindowManager(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    if (!handle)
        return false;
    // While the manager frames a window, the window system may report a frame that is not around it in passing
    // (one of 1 x 1 at the screen's corner): not framed yet.
    const QRect frame = handle->frameGeometry();
    return frame != handle->geometry() && frame.contains(handle->geometry());
}

QStringList offScreenProblems(const QString &name, const QWidget *window)
{
    const QRect available = window->screen()->availableGeometry();
    const QMargins margins = frameMargins(window);
    const QRect frame = window->geometry().marginsAdded(margins);
    if (available.contains(frame))
        return {};
    const bool framed = window->frameGeometry() != window->geometry();
    const QString titleBar = framed || margins.isNull()
                                 ? QString()
                                 : QStringLiteral(" (with a title bar of %1 px above the unframed window)").arg(margins.top());
    return {QStringLiteral("%1: frame %2%3 reaches off the available screen %4")
                .arg(name, geometryText(frame), titleBar, geometryText(available))};
}

void expectNoProblems(const QStringList &problems)
{
    for (const QString &problem : problems) {
        if (judged)
            ADD_FAILURE() << problem.toStdString();
        else
            qWarning().noquote() << "not judged:" << problem;
    }
}

Shots::Shots(const QString &folder, const QRect &available)
    : mFolder(folder)
    , mAvailable(available)
    , mSmallest(qEnvironmentVariableIsSet("ZUV_SCREENS_SMALLEST"))
{
    QDir().mkpath(mFolder);
    Tebik::Prompt::install(this);
}

Shots::~Shots()
{
    Tebik::Prompt::install(nullptr);
}

void Shots::shrink(const QString &name, QWidget *widget)
{
    // A page judged on its own is as small as the window it lies in: that is what the user drags.
    QWidget *window = widget->window();
    if (window->isMaximized() || window->isFullScreen())
        return;
    // Where the window manager stops the user's drag: at the least size Qt gives the window system, which is the
    // window's own minimum where it sets one and its layout's otherwise. A minimum set below what the layout needs
    // lets the user cut the content, and the window is judged so.
    const QWindow *handle = window->windowHandle();
    const QSize smallest = (handle ? handle->minimumSize() : window->minimumSize()).expandedTo(QSize(1, 1));
    if (window->size() == window->size().boundedTo(smallest))
        return;
    // As the user drags its corner in as far as it goes: the window ends at its minimum.
    window->resize(smallest);
    awaitLaidOut(window);
    mPlaces.resizedByUser(window, name + QStringLiteral(" at its smallest"));
    if (widget != window)
        mPlaces.resizedByUser(widget, name + QStringLiteral(" at its smallest"));
}

void Shots::save(const QString &name, QWidget *window)
{
    const QString path = QDir(mFolder).filePath(fileName(name) + QStringLiteral(".png"));
    if (!window->grab().save(path))
        qWarning() << "cannot write" << path;
}

QStringList Shots::checkShown(const QString &name, QWidget *window)
{
    QStringList problems;
    for (const Clipped &clipped :
         clippedTexts(window) + strayedControls(window) + collapsedAreas(window) + shortViews(window)
             + unreadableTexts(window) + lonelyWords(window) + cutTitles(window))
        problems << name + QStringLiteral(": ") + clipped.describe();
    for (const QString &overlap : overlappingOverlays(window) + fitsUnderControls(window))
        problems << name + QStringLiteral(": ") + overlap;
    for (const QString &plotted : plottedInLegendsOf(window) + plottedInCanvasTextsOf(window))
        problems << name + QStringLiteral(": ") + plotted;
    for (const QString &hidden : markersHiddenByLegendsOf(window) + markersHiddenByWidgetsOf(window)
                                     + markersUnderLegendsBesideFreeCornersOf(window))
        problems << name + QStringLiteral(": ") + hidden;
    for (const QString &axis : unreadableAxes(window))
        problems << name + QStringLiteral(": ") + axis;
    for (const QString &icon : buttonIconProblems(window))
        problems << name + QStringLiteral(": ") + icon;
    return problems;
}

QStringList Shots::inspect(const QString &name, QWidget *window, Pages pages)
{
    if (!window->isVisible())
        window->show();
    // Mapped at its place, and at the size its content asks for.
    if (!QTest::qWaitForWindowExposed(window))
        qWarning().noquote() << name << "was not exposed";
    awaitLaidOut(window);
    // A window manager framing a window has the window system report it in passing at places it does not stay
    // at (under openbox the screen's corner, the frame above and left of the screen): judged where it stays.
    ZuvTest::waitUntil([&] { return windowFitProblem(window, mAvailable).isEmpty(); }, settleMs);
    QStringList problems = mPlaces.unsteady(name, window);
    if (mSmallest)
        shrink(name, window);
    const QString fit = windowFitProblem(window, mAvailable);
    if (!fit.isEmpty())
        problems << name + QStringLiteral(": ") + fit;
    problems << checkShown(name, window);
    save(name, window);
    mJudged << name;
    if (pages == Pages::AsShown) {
        problems.removeDuplicates();
        return problems;
    }
    forEachOtherTab(name, window, [&](const QString &pageName) {
        awaitLaidOut(window);
        problems << mPlaces.unsteady(pageName, window) << checkShown(pageName, window);
        save(pageName, window);
        mJudged << pageName;
    });
    problems.removeDuplicates();
    return problems;
}

QStringList Shots::takeJudged()
{
    QStringList judged;
    judged.swap(mJudged);
    return judged;
}

QStringList Shots::openAndInspect(const QString &name, const std::function<void()> &trigger, bool mustOpen)
{
    const QList<QWidget *> before = shownWindows();
    mOpening = name;
    mModalCount = 0;
    mModalProblems.clear();
    trigger();
    const auto newWindows = [&before] {
        QList<QWidget *> windows;
        for (QWidget *window : shownWindows())
            if (!before.contains(window))
                windows << window;
        return windows;
    };
    // A window shown, or a modal one run and inspected already; an entry that may open nothing is looked
    // at once its pending events have been delivered.
    if (mustOpen)
        ZuvTest::waitUntil([&] { return mModalCount > 0 || !newWindows().isEmpty(); }, openMs);
    else
        QCoreApplication::processEvents();
    QStringList problems = mModalProblems;
    const int modal = mModalCount;
    mOpening.clear();
    const QList<QWidget *> opened = newWindows();
    if (mustOpen && opened.isEmpty() && modal == 0)
        problems << name + QStringLiteral(": no window opened");
    for (QWidget *window : qAsConst(opened)) {
        const QString windowName = opened.size() == 1 ? name : name + QLatin1Char('-') + window->windowTitle();
        problems << inspect(windowName, window);
        window->hide();
    }
    return problems;
}

QString Shots::modalName(const QWidget *dialog)
{
    const QString base = mOpening.isEmpty() ? QStringLiteral("unexpected") : mOpening;
    ++mModalCount;
    return mModalCount == 1 ? base : base + QLatin1Char('-') + fileName(dialog->windowTitle());
}

void Shots::critical(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat format)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(format);
    exec(box);
}

void Shots::warning(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat format)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(format);
    exec(box);
}

QAbstractButton *Shots::exec(QMessageBox &box)
{
    // As the application's prompt shows it.
    Tebik::Prompt::keepLastWordsTogether(box);
    const QString name = modalName(&box) + QStringLiteral("-box");
    mModalProblems << inspect(name, &box);
    box.hide();
    for (QAbstractButton *button : box.buttons())
        if (!mAnswer.isEmpty() && button->text().remove(QLatin1Char('&')) == mAnswer)
            return button;
    return nullptr;
}

QString Shots::getSaveFileName(QWidget *, const QString &, const QString &, const QString &, QString *)
{
    ++mModalCount;
    return QString();
}

QString Shots::getOpenFileName(QWidget *, const QString &, const QString &, const QString &)
{
    ++mModalCount;
    QString path;
    path.swap(mOpenFileAnswer);
    return path;
}

int Shots::execDialog(QDialog &dialog)
{
    const QString name = modalName(&dialog);
    mModalProblems << inspect(name, &dialog);
    dialog.hide();
    return QDialog::Rejected;
}

QColor Shots::getColour(const QColor &, QWidget *, const QString &)
{
    ++mModalCount;
    return QColor();
}

} // namespace ScreenTest
