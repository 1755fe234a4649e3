#pragma once
// What the sync widget's tests share: a prompt that records the dialogs and
// boxes the widget runs and answers them, distinct link colours in the
// application style for the time of a test, and reading the LED.
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QPropertyAnimation>

#include <functional>

namespace SyncWidgetSupport {

class RecordingPrompt : public Tebik::Prompt
{
public:
    RecordingPrompt() { install(this); }
    ~RecordingPrompt() override { install(nullptr); }

    int execDialog(QDialog &dialog) override
    {
        dialogs << QString::fromLatin1(dialog.metaObject()->className());
        if (onDialog)
            onDialog(dialog);
        return dialog.result();
    }

    QAbstractButton *exec(QMessageBox &box) override
    {
        boxTitles << box.windowTitle();
        boxTexts << box.text();
        boxFormats << box.textFormat();
        QStringList texts;
        for (QAbstractButton *button : box.buttons())
            texts << button->text();
        boxButtons << texts;
        if (onBox)
            onBox(box);
        for (QAbstractButton *button : box.buttons()) {
            if (button->text() == answer)
                return button;
        }
        return nullptr;
    }

    //! Recorded as the boxes are, with no buttons.
    void warning(QWidget *, const QString &title, const QString &text, Qt::TextFormat format) override
    {
        boxTitles << title;
        boxTexts << text;
        boxFormats << format;
        boxButtons << QStringList();
    }

    QStringList dialogs;
    std::function<void(QDialog &)> onDialog;
    QStringList boxTitles;
    QStringList boxTexts;
    QList<Qt::TextFormat> boxFormats;
    QList<QStringList> boxButtons;
    //! Runs while a built box is open, before it is answered.
    std::function<void(QMessageBox &)> onBox;
    QString answer;
};

//! Distinct colours for the link states while the object lives; the old ones come back after.
class LinkColours
{
public:
    LinkColours()
    {
        for (const Colour &c : colours()) {
            mSaved << style()->property(c.first);
            style()->setProperty(c.first, c.second);
        }
    }
    ~LinkColours()
    {
        for (int i = 0; i < colours().size(); ++i)
            style()->setProperty(colours().at(i).first, mSaved.at(i));
    }

    static QColor background() { return Qt::black; }
    static QColor inSync() { return Qt::green; }
    static QColor syncing() { return Qt::yellow; }
    static QColor outOfSync() { return Qt::red; }

private:
    using Colour = QPair<const char *, QColor>;
    static QList<Colour> colours()
    {
        return {{"meterBackground", background()},
                {"linkIndicatorInSync", inSync()},
                {"linkIndicatorSyncing", syncing()},
                {"linkIndicatorOutOfSync", outOfSync()}};
    }
    static Tebik::GlobalStyleParams *style() { return Tebik::GlobalStyleParams::instance(); }

    QVariantList mSaved;
};

//! "steady <colour>" or "fade <from> <to> <period>": what the LED shows, as text for comparisons.
inline QString ledState(const Tebik::LedIndicator *led)
{
    if (!led->isFading())
        return QStringLiteral("steady %1").arg(led->brush().color().name());
    const QPropertyAnimation *fade = led->fadeAnimation();
    return QStringLiteral("fade %1 %2 %3")
        .arg(fade->startValue().value<QColor>().name(), fade->endValue().value<QColor>().name())
        .arg(fade->duration() * 2);
}

inline QString steady(const QColor &colour)
{
    return QStringLiteral("steady %1").arg(colour.name());
}

inline QString fading(const QColor &from, const QColor &to)
{
    return QStringLiteral("fade %1 %2 1000").arg(from.name(), to.name());
}

} // namespace SyncWidgetSupport
