// The crossover preset finder and its variants, offscreen: the columns and
// their cascade, the detail column, the origin split of product lines, the
// hash dialog, the device finder's state rows, paste and removal over a
// simulated amplifier's sync manager, copying from a definition archive
// through the clipboard, the wizard's preset page and the definition-file
// browser.
#include "archivefixture.h"
#include "listfacade.h"
#include "looseamp.h"
#include "logcapture.h"

#include "zuv/zlinecon/xoverpresets/dddbrowser.h"
#include "zuv/zlinecon/wizard/wizardpagepreset.h"
#include "zuv/zlinecon/xoverpresets/xoverpresetfindervariants.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebil/devpresets/lists/xoverpresetmimedata.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"
#include "tebil/speakerdefs/presetlibs/xoverpresetlistsortedmodel.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/device/devicetypeconstants.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/prompt.h"

#include "requestspy.h"
#include "testutil.h"
#include "waituntil.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using Tebik::XoverPresetExportStamp;
using Tebik::XoverPresetId;
using Tebik::XoverPresetInfoList;
using ZlineCon::XoverPresetFinder;

namespace {

using Info = XoverPresetInfoList::Info;

// The product line's name is its id in capitals, so a list row reads "YX.LINE" while keys and
// Qt::UserRole hold "yx.line". Preset id and display name are the same text, which lets a test
// name a preset row by its id.
Info entry(const QString &line, const QString &speaker, const QString &preset, quint8 rate = 1,
           std::optional<XoverPresetExportStamp> stamp = std::nullopt)
{
    Info i;
    i.productLineId = line;
    i.productLineName = line.toUpper();
    i.speakerComponentId = speaker;
    // The angle brackets are there for the detail column: the list row keeps the raw text that
    // choose() looks for, while the detail heading must come out escaped as "Top &lt;A&gt;". Other
    // speakers are named by their id.
    i.speakerComponentName = speaker == QLatin1String("top") ? QStringLiteral("Top <A>") : speaker;
    i.presetId = preset;
    i.presetDisplayName = preset;
    i.channelCategories = {3, 7};
    i.sampleRate = rate;
    i.exportStamp = stamp;
    return i;
}

/*!
 * "yx.line" with speaker "top" (presets "wide" and "narrow" at 48 kHz,
 * "hires" at 96 kHz) and speaker "sub"; "kol.line" with speaker "mon".
 */
XoverPresetInfoList officialList()
{
    // The counts that the tests expect come from here: "yx.line" has 2 speakers and 4 presets, 3
    // of them for "top", and "kol.line" adds 1 more, 5 in all. An entry added here changes those
    // texts.
    XoverPresetInfoList list;
    list.addInfo(entry("yx.line", "top", "wide"));
    list.addInfo(entry("yx.line", "top", "narrow"));
    list.addInfo(entry("yx.line", "top", "hires", 3));
    list.addInfo(entry("yx.line", "sub", "cardioid"));
    list.addInfo(entry("kol.line", "mon", "wedge"));
    return list;
}

// entry() sets no origin, so the added line differs from the others only in its ids and names, and
// the split into two product line lists has to rest on those.
XoverPresetInfoList withThirdParty()
{
    XoverPresetInfoList list = officialList();
    list.addInfo(entry("other.line", "box", "flat"));
    return list;
}

//! Answers message boxes with their first button and keeps their texts.
class BoxPrompt : public Tebik::Prompt
{
public:
    // The prompt is installed for the whole process. The destructor installs null and does not
    // bring back an earlier prompt, so only one BoxPrompt should live at a time, for as long as
    // boxes may appear.
    BoxPrompt() { Tebik::Prompt::install(this); }
    ~BoxPrompt() override { Tebik::Prompt::install(nullptr); }
    QAbstractButton *exec(QMessageBox &box) override
    {
        // Title and text go into one string so that a single comparison covers both. The box is
        // never shown, so no modal loop blocks the test, and value(0) yields null for a box
        // without buttons.
        boxes << box.windowTitle() + " / " + box.text();
        return box.buttons().value(0);
    }
    QStringList boxes;
};

// Finds a widget at any depth by class and object name. A miss is a non-fatal failure and returns
// null, because ASSERT macros cannot be used in a function that returns a value; a test that needs
// the widget to go on checks the pointer itself.
template <typename T>
T *child(const QWidget &parent, const char *name)
{
    T *found = parent.findChild<T *>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// A missing label has already been reported by child(); the empty string only keeps the comparison
// in the test from dereferencing null.
QString text(const QWidget &finder, const char *label)
{
    const QLabel *found = child<QLabel>(finder, label);
    return found ? found->text() : QString();
}

//! The row of a list whose title is \a title, in the list's model.
QModelIndex rowTitled(const QListView *list, const QString &title)
{
    const QAbstractItemModel *model = list->model();
    // Only the rows below the list's current root are searched. Speakers and presets can therefore
    // be found only after the column to their left has been chosen, and rows filtered out of the
    // model are not found at all.
    for (int r = 0; r < model->rowCount(list->rootIndex()); ++r) {
        const QModelIndex index = model->index(r, 0, list->rootIndex());
        // Product lines carry their speaker count in brackets after the name.
        const QString first = index.data(Tebil::XoverPresetListModel::FirstLineRole).toString();
        // A row matches by its exact first line, by its name before the count, or, at the top
        // level only, by its id. "YX.LINE" finds "YX.LINE [2]", and "yx.line" finds the same row
        // through Qt::UserRole. The space and bracket in the prefix keep a longer name that merely
        // begins alike from matching.
        if (first == title || first.startsWith(title + " [") || (!index.parent().isValid() && index.data(Qt::UserRole) == title))
            return index;
    }
    return QModelIndex();
}

// Acts through the selection model, without mouse events. A failed ASSERT here leaves only this
// helper: the calling test is marked as failed but continues with its next line.
void choose(QListView *list, const QString &title)
{
    const QModelIndex index = rowTitled(list, title);
    ASSERT_TRUE(index.isValid()) << title.toStdString();
    // ClearAndSelect makes the row both current and the only selected one, also in lists that
    // allow several rows; a further row has to be added with a separate Select.
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// Gives the four lists' flags in a fixed order, left to right, as "name=0" or "name=1", so that
// one comparison shows the state of every column. A list on which the property was never set reads
// as 0.
QStringList inactiveFlags(const QWidget &finder)
{
    QStringList flags;
    for (const char *name : {"listProdLineOfficial", "listProdLineCustom", "listSpeaker", "listPreset"})
        flags << QString::fromLatin1(name) + "=" + (child<QListView>(finder, name)->property("inactive").toBool() ? "1" : "0");
    return flags;
}

// Fixture for finders over a plain list of presets without an amplifier. Finders share the facade,
// so a test can change its lists while a finder is open and watch the views follow.
class Finder : public ::testing::Test
{
protected:
    Finder()
        : facade(std::make_shared<ListFacade>())
    {
        // The official list is in place before any finder exists. A later call with another list
        // replaces this one, which is how tests add the third-party line and take it away again.
        facade->presetListModel()->setOwnPresetInfos(officialList());
    }

    template <typename F>
    std::unique_ptr<F> make()
    {
        // Construction and setupViews() are two steps, and each finder that a test builds goes
        // through both before it is used. It is shown as well, so that layout and painting take
        // place.
        auto finder = std::make_unique<F>(facade);
        finder->setupViews();
        finder->show();
        return finder;
    }

    std::shared_ptr<ListFacade> facade;
};

} // namespace

TEST_F(Finder, TheThirdPartySectionShowsOnlyWhileSuchProductLinesExist)
{
    auto finder = make<ZlineCon::XoverPresetFinderLib>();
    EXPECT_EQ(finder->objectName(), "ZlineCon__XoverPresetFinder");
    QWidget *section = child<QWidget>(*finder, "customSectionContainer");
    // isVisibleTo() asks whether the section would show if the finder did, so the answer depends
    // on the section's own hidden state and not on the window reaching the screen.
    EXPECT_FALSE(section->isVisibleTo(finder.get()));
    EXPECT_EQ(child<QListView>(*finder, "listProdLineOfficial")->model()->rowCount(), 2);

    // The list is swapped under the open finder: the section has to appear through the model's
    // change alone, and further down it has to disappear the same way.
    facade->presetListModel()->setOwnPresetInfos(withThirdParty());
    EXPECT_TRUE(section->isVisibleTo(finder.get()));
    EXPECT_EQ(child<QListView>(*finder, "listProdLineCustom")->model()->rowCount(), 1);
    const QLabel *warning = child<QLabel>(*finder, "labelCustomWarningIcon");
    EXPECT_TRUE(warning->toolTip().startsWith("3rd Party Speaker Presets are not developed, tested, or endorsed by"));
    const QPixmap icon = warning->pixmap(Qt::ReturnByValue);
    EXPECT_FALSE(icon.isNull());
    const QImage drawn = icon.toImage();
    // A pixmap can have a size and still be fully transparent, so isNull() alone does not prove
    // that the drawing was found. One pixel with some alpha is enough, and both loops stop there.
    bool inked = false;
    for (int y = 0; y < drawn.height() && !inked; ++y) {
        for (int x = 0; x < drawn.width() && !inked; ++x)
            inked = qAlpha(drawn.pixel(x, y)) > 0;
    }
    EXPECT_TRUE(inked) << "the embedded alert drawing is found and drawn";
    // The status icons the device finder names are embedded beside it.
    for (const char *name : {"check", "ban", "circle", "alert-circle"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons-svg/%1.svg").arg(QLatin1String(name)))) << name;

    facade->presetListModel()->setOwnPresetInfos(officialList());
    EXPECT_FALSE(section->isVisibleTo(finder.get()));
}

// The lists join without a gap, so the headings above them must keep apart on their own: at the finder's
// smallest a heading as wide as its column ran on into the next as one title ("OFFICIAL PRESETS SPEAKERS").
TEST_F(Finder, TheColumnHeadingsReadWholeAndApartAtTheSmallest)
{
    auto finder = make<ZlineCon::XoverPresetFinderLib>();
    finder->resize(finder->minimumSizeHint());
    // Both sizes are read anew at each poll, so the wait also covers a minimum size that changes
    // while the finder settles.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return finder->size() == finder->minimumSizeHint(); }, 5000));
    // Applies the layout now instead of at the next event, so that the label positions read below
    // belong to the new size.
    finder->layout()->activate();
    const QLabel *previous = nullptr;
    for (const char *name : {"label", "label_2", "label_3", "label_4"}) {
        const QLabel *heading = child<QLabel>(*finder, name);
        ASSERT_TRUE(heading);
        const QFontMetrics metrics = heading->fontMetrics();
        const int textWidth = metrics.horizontalAdvance(heading->text());
        EXPECT_GE(heading->contentsRect().width(), textWidth) << name << " is cut";
        if (previous) {
            // This is where the previous heading's text ends, not its label: a label at x 10 with
            // a left margin of 2 and a text 100 wide ends at 112. With spaces 4 wide, the next
            // heading must then start at 124 or later. The sum holds for left-aligned text and
            // labels placed in the same parent.
            const int previousEnd = previous->x() + previous->contentsRect().left()
                                    + previous->fontMetrics().horizontalAdvance(previous->text());
            EXPECT_GE(heading->x() - previousEnd, 3 * metrics.horizontalAdvance(QLatin1Char(' ')))
                << "\"" << previous->text().toStdString() << "\" runs on into \"" << heading->text().toStdString()
                << "\"";
        }
        previous = heading;
    }
}

TEST_F(Finder, ColumnsCascadeAndOneProductLineListHoldsTheSelection)
{
    facade->presetListModel()->setOwnPresetInfos(withThirdParty());
    auto finder = make<ZlineCon::XoverPresetFinderLib>();
    auto *official = child<QListView>(*finder, "listProdLineOfficial");
    auto *custom = child<QListView>(*finder, "listProdLineCustom");
    auto *speakers = child<QListView>(*finder, "listSpeaker");
    auto *presets = child<QListView>(*finder, "listPreset");
    auto *speakerStack = child<QStackedWidget>(*finder, "speakerStack");
    auto *presetStack = child<QStackedWidget>(*finder, "presetStack");

    // With nothing chosen, both right-hand columns stand on their empty page and nothing that
    // needs a preset is enabled. The rest of the test moves one column at a time from here.
    EXPECT_EQ(speakerStack->currentWidget()->objectName(), "ssPageEmpty");
    EXPECT_EQ(presetStack->currentWidget()->objectName(), "psPageEmpty");
    EXPECT_EQ(text(*finder, "detailsLabelHead"), "No preset selected");
    EXPECT_TRUE(text(*finder, "detailsLabelBody").isEmpty());
    EXPECT_FALSE(finder->hashAction()->isEnabled());
    EXPECT_FALSE(finder->hasSelectedPreset());

    QSignalSpy changed(finder.get(), &XoverPresetFinder::selectionChanged);
    choose(official, "YX.LINE");
    EXPECT_EQ(speakerStack->currentWidget()->objectName(), "ssPageList");
    EXPECT_EQ(text(*finder, "detailsLabelHead"), "YX.LINE [2]");
    EXPECT_EQ(text(*finder, "detailsLabelBody"), "Product line with 2 speaker(s)");
    // Exactly one list is active, the one chosen last. The lists to its left keep their selection
    // but count as inactive, as the flags after the preset is chosen show.
    EXPECT_EQ(inactiveFlags(*finder),
              QStringList({"listProdLineOfficial=0", "listProdLineCustom=1", "listSpeaker=1", "listPreset=1"}));
    choose(speakers, "Top <A>");
    EXPECT_EQ(presetStack->currentWidget()->objectName(), "psPageList");
    // The detail label takes rich text, as the list markup in its body shows, so a name must be
    // escaped or its "<A>" would be read as a tag.
    EXPECT_EQ(text(*finder, "detailsLabelHead"), "Top &lt;A&gt;");
    EXPECT_EQ(text(*finder, "detailsLabelBody"), "3 preset(s) available for this speaker");
    choose(presets, "wide");
    EXPECT_TRUE(finder->hasSelectedPreset());
    EXPECT_EQ(finder->selectedPresetKey(), (XoverPresetId{"wide", "top", "yx.line"}));
    EXPECT_EQ(text(*finder, "detailsLabelHead"), "Top &lt;A&gt; (wide)");
    EXPECT_TRUE(text(*finder, "detailsLabelBody").contains("<b>2 way(s):</b><ol><li>LF</li><li>HF</li></ol>"));
    EXPECT_FALSE(text(*finder, "detailsLabelBody").contains("Nominal Latency")) << "no preset tree in this source";
    EXPECT_TRUE(finder->hashAction()->isEnabled());
    EXPECT_EQ(finder->activeView(), presets);
    EXPECT_EQ(inactiveFlags(*finder),
              QStringList({"listProdLineOfficial=1", "listProdLineCustom=1", "listSpeaker=1", "listPreset=0"}));
    // A lower bound, since at least one signal is due for each of the three choices and a cascade
    // may send more.
    EXPECT_GE(changed.count(), 3);

    // The other list takes over: the official one is cleared, the preset column emptied.
    choose(custom, "OTHER.LINE");
    // The test never touches the official list here: choosing in one product line list has to
    // clear the other, or two lines would seem to be selected at once.
    EXPECT_FALSE(official->selectionModel()->hasSelection());
    EXPECT_EQ(presetStack->currentWidget()->objectName(), "psPageEmpty");
    EXPECT_EQ(speakerStack->currentWidget()->objectName(), "ssPageList");
    EXPECT_FALSE(finder->hasSelectedPreset());
    EXPECT_EQ(finder->activeView(), custom);
    EXPECT_EQ(inactiveFlags(*finder),
              QStringList({"listProdLineOfficial=1", "listProdLineCustom=0", "listSpeaker=1", "listPreset=1"}));
    EXPECT_EQ(finder->selectedIndexes().value(0).data(Qt::UserRole).toString(), "other.line");
    EXPECT_FALSE(finder->hashAction()->isEnabled());

    choose(official, "KOL.LINE");
    EXPECT_FALSE(custom->selectionModel()->hasSelection());
    // The speaker list shows the children of the chosen product line, so its root index is that
    // line and carries the line's id.
    EXPECT_EQ(speakers->rootIndex().data(Qt::UserRole).toString(), "kol.line");
}

// Before a product line or a speaker is picked, the column it fills still stands as a framed list and says in
// a sentence what comes there and how to get it, where it was blank room without even a frame.
TEST_F(Finder, AnEmptyColumnSaysWhatComesThereAndHowToFillIt)
{
    auto finder = make<ZlineCon::XoverPresetFinderLib>();
    finder->resize(finder->sizeHint());
    // One row for each column that starts out empty: the object names of its stack and of its
    // list, and the sentence expected while nothing fills it.
    struct Column
    {
        const char *stack, *list, *sentence;
    };
    const Column columns[] = {
        {"speakerStack", "listSpeaker", "Pick a product line on the left to list its speakers here."},
        {"presetStack", "listPreset", "Pick a speaker to list its presets here."},
    };
    // What each empty column shows: its sentence where drawn, or nothing while its list is up.
    const auto shown = [&](const Column &column) -> QString {
        // Only the page now on top is searched, so a hint on the hidden empty page does not count
        // once the list has taken its place.
        const QWidget *page = child<QStackedWidget>(*finder, column.stack)->currentWidget();
        const auto *hint = page->findChild<Tebik::EmptyRoomHint *>();
        return hint && hint->textRect().isValid() ? hint->text() : QString();
    };
    for (const Column &column : columns) {
        const QWidget *page = child<QStackedWidget>(*finder, column.stack)->currentWidget();
        const auto *frame = page->findChild<QFrame *>();
        ASSERT_TRUE(frame) << column.stack;
        // The empty page must have the same frame as the list it stands in for, so that the column
        // does not change its outline when the list comes up.
        EXPECT_EQ(frame->frameShape(), child<QListView>(*finder, column.list)->frameShape()) << column.stack;
        EXPECT_NE(frame->frameShape(), QFrame::NoFrame) << column.stack;
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return shown(column) == column.sentence; }, 5000))
            << column.stack << ": " << shown(column).toStdString();
    }

    choose(child<QListView>(*finder, "listProdLineOfficial"), "YX.LINE");
    EXPECT_TRUE(shown(columns[0]).isEmpty()) << "the speakers are listed";
    // Choosing a product line fills only the speaker column; the preset column must keep its
    // sentence until a speaker is chosen too.
    EXPECT_EQ(shown(columns[1]), columns[1].sentence);
    choose(child<QListView>(*finder, "listSpeaker"), "Top <A>");
    EXPECT_TRUE(shown(columns[1]).isEmpty()) << "the presets are listed";
}

TEST_F(Finder, TheSampleRateFilterLimitsWhatASpeakerOffers)
{
    auto finder = make<ZlineCon::XoverPresetFinderLib>();
    // "wide" and "narrow" have rate 1 and "hires" has rate 3, so 2 of the 3 presets of "top"
    // remain. The count in the detail column has to follow the filter, not the full list.
    finder->setSampleRateFilter(1);
    choose(child<QListView>(*finder, "listProdLineOfficial"), "YX.LINE");
    choose(child<QListView>(*finder, "listSpeaker"), "Top <A>");
    EXPECT_EQ(text(*finder, "detailsLabelBody"), "2 preset(s) available for this speaker");
    EXPECT_FALSE(rowTitled(child<QListView>(*finder, "listPreset"), "hires").isValid());

    // The key exists in the unfiltered list, but the filter makes it count as unknown. The product
    // line chosen above is cleared with it, so no half-opened path stays behind.
    finder->selectPreset(XoverPresetId{"hires", "top", "yx.line"});
    EXPECT_FALSE(finder->hasSelectedPreset()) << "a preset of another sample rate is not offered";
    EXPECT_FALSE(child<QListView>(*finder, "listProdLineOfficial")->selectionModel()->hasSelection());
}

TEST_F(Finder, SelectPresetOpensAllThreeColumnsAndAnUnknownKeyClearsThem)
{
    facade->presetListModel()->setOwnPresetInfos(withThirdParty());
    auto finder = make<ZlineCon::XoverPresetFinderLib>();
    QSignalSpy changed(finder.get(), &XoverPresetFinder::selectionChanged);
    // The line belongs to the third-party list, so selectPreset() has to pick the right one of the
    // two product line lists before it opens speaker and preset.
    finder->selectPreset(XoverPresetId{"flat", "box", "other.line"});
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(finder->selectedPresetKey(), (XoverPresetId{"flat", "box", "other.line"}));
    EXPECT_TRUE(child<QListView>(*finder, "listProdLineCustom")->selectionModel()->hasSelection());
    EXPECT_EQ(child<QListView>(*finder, "listSpeaker")->selectionModel()->selectedIndexes().size(), 1);

    finder->selectPreset(XoverPresetId{"narrow", "top", "yx.line"});
    EXPECT_EQ(finder->selectedPresetKey(), (XoverPresetId{"narrow", "top", "yx.line"}));
    EXPECT_FALSE(child<QListView>(*finder, "listProdLineCustom")->selectionModel()->hasSelection());
    EXPECT_EQ(inactiveFlags(*finder),
              QStringList({"listProdLineOfficial=1", "listProdLineCustom=1", "listSpeaker=1", "listPreset=0"}));

    changed.clear();
    // Line and speaker exist and only the preset does not. The finder must not stop halfway at
    // "top": everything is cleared, and listeners still hear of it through selectionChanged.
    finder->selectPreset(XoverPresetId{"gone", "top", "yx.line"});
    EXPECT_FALSE(finder->hasSelectedPreset());
    EXPECT_FALSE(child<QListView>(*finder, "listProdLineOfficial")->selectionModel()->hasSelection());
    EXPECT_FALSE(child<QListView>(*finder, "listProdLineCustom")->selectionModel()->hasSelection());
    EXPECT_EQ(child<QStackedWidget>(*finder, "presetStack")->currentWidget()->objectName(), "psPageEmpty");
    EXPECT_EQ(text(*finder, "detailsLabelHead"), "No preset selected");
    EXPECT_GE(changed.count(), 1);
}

TEST_F(Finder, TheHashDialogShowsTheDeviceAndTheLibraryStamp)
{
    // The time has an offset of one hour, so 23:30 must be shown as 22:30 UTC on the same day.
    // This catches a dialog that prints the stored local time.
    const XoverPresetExportStamp onDevice{0x1F, QDateTime(QDate(2024, 1, 1), QTime(23, 30), Qt::OffsetFromUTC, 3600)};
    const XoverPresetExportStamp inLibrary{0xA0, QDateTime(QDate(2024, 1, 2), QTime(8, 0), Qt::UTC)};
    XoverPresetInfoList own = officialList();
    own.addInfo(entry("yx.line", "top", "stamped", 1, onDevice));
    facade->presetListModel()->setOwnPresetInfos(own);
    XoverPresetInfoList library;
    library.addInfo(entry("yx.line", "top", "stamped", 1, inLibrary));
    library.addInfo(entry("yx.line", "top", "libstamp", 1, inLibrary));
    // "stamped" is now both on the device and in the library, "libstamp" only in the library, and
    // "wide" has no stamp anywhere. These are the three forms of the message below.
    facade->presetListModel()->setPresetInfos({{QStringLiteral("lib"), library}});
    auto finder = make<ZlineCon::XoverPresetFinderLib>();
    // Has to be installed before the action is triggered: otherwise a real modal box would wait
    // for a click that never comes.
    BoxPrompt prompt;

    const struct
    {
        const char *preset;
        QString message;
    } cases[] = {
        {"stamped", "On Device:\nContent Hash:\t1F\nExport Time:\t2024-01-01 22:30 UTC\n\nIn Library:\n"
                    "Content Hash:\tA0\nExport Time:\t2024-01-02 08:00 UTC"},
        {"libstamp", "Content Hash:\tA0\nExport Time:\t2024-01-02 08:00 UTC"},
        {"wide", "Hash information is not available for this preset."},
    };
    for (const auto &c : cases) {
        finder->selectPreset(XoverPresetId{QString::fromLatin1(c.preset), "top", "yx.line"});
        ASSERT_TRUE(finder->hashAction()->isEnabled()) << c.preset;
        finder->hashAction()->trigger();
        // takeFirst() empties the list again in each pass, so a size of 1 means exactly one box
        // for this preset. The action is enabled even for "wide", whose box only says that there
        // is nothing to show.
        ASSERT_EQ(prompt.boxes.size(), 1);
        EXPECT_EQ(prompt.boxes.takeFirst().toStdString(), ("Preset Hash + Export Time Stamp / " + c.message).toStdString());
    }
}

TEST_F(Finder, TheContextMenuHoldsTheVariantsActionsInOrder)
{
    const auto texts = [](const QWidget &w) {
        QStringList list;
        for (const QAction *action : w.actions())
            list << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return list;
    };
    // The finder that make() returns is a temporary, but it lives until the end of the full
    // statement, long enough for its actions to be read.
    EXPECT_EQ(texts(*make<ZlineCon::XoverPresetFinderLib>()), QStringList({"Show Preset Hash + Export Time Stamp..."}));
    EXPECT_EQ(texts(*make<ZlineCon::XoverPresetFinderFile>()),
              QStringList({"Show Preset Hash + Export Time Stamp...", "Copy Selected Presets"}));
}

TEST_F(Finder, TheFileFinderCopiesOnlyWithASelectionAndCountsSeveralRows)
{
    auto finder = make<ZlineCon::XoverPresetFinderFile>();
    auto *copy = finder->copyAction();
    EXPECT_FALSE(copy->isEnabled());
    auto *official = child<QListView>(*finder, "listProdLineOfficial");
    EXPECT_EQ(official->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(official->dragEnabled());
    choose(official, "YX.LINE");
    EXPECT_TRUE(copy->isEnabled());

    // Select without Clear adds the second row to the first. The heading then counts the presets
    // of both lines, 4 + 1 = 5.
    official->selectionModel()->select(rowTitled(official, "KOL.LINE"), QItemSelectionModel::Select);
    EXPECT_EQ(text(*finder, "detailsLabelHead"), "2 product line(s) selected\n(containing 5 preset(s))");
    auto *presets = child<QListView>(*finder, "listPreset");
    // Goes back to a single product line, which the speaker column needs before "Top <A>" can be
    // found in it.
    choose(official, "YX.LINE");
    choose(child<QListView>(*finder, "listSpeaker"), "Top <A>");
    presets->selectAll();
    EXPECT_EQ(text(*finder, "detailsLabelHead"), "3 preset(s) selected");
    EXPECT_FALSE(finder->hasSelectedPreset()) << "three rows are not one preset";
    EXPECT_FALSE(finder->hashAction()->isEnabled());
}

// --- a definition archive and a simulated amplifier ----------------------------------

namespace {

/*!
 * The installed definition "yx.line" (presets "p1" and "p2" of speaker "c1")
 * and a definition archive "yx.file" of its own (presets "f1", "f2").
 */
class OnDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The archive is written before the library model is built over this directory, so that no
        // test depends on a later rescan.
        QDir(appData.path()).mkpath("speaker_library");
        QJsonObject descriptor = ArchiveFixture::minimalDescriptor("yx.line");
        // The descriptor names the speaker with its line in front, "yx.line.c1", while the preset
        // database takes line and speaker apart. The finder's keys use the short "c1".
        descriptor["speaker_components"] = ArchiveFixture::minimalComponents({"yx.line.c1"});
        ArchiveFixture::writeArchive(appData.filePath("speaker_library/yx.line.tvsd"), descriptor,
                                     {{"presets.ddd", ArchiveFixture::makeDdd({176, 4, false, {"p1", "p2"}, 0, "yx.line", "c1", ""})}});
        library = std::make_unique<Tebil::SpeakerLibraryModel>(QDir(appData.path()), &ArchiveFixture::repository(),
                                                               nullptr, Tebil::SpeakerLibraryModel::TestPresetBuilder(),
                                                               builtIn.path());
        // This archive lies outside the library's directories, so its presets can reach an
        // amplifier's finder only through the clipboard.
        archivePath = elsewhere.filePath("file.tvsd");
        ArchiveFixture::writeArchive(archivePath, ArchiveFixture::minimalDescriptor("yx.file"),
                                     {{"presets.ddd", ArchiveFixture::makeDdd({176, 4, false, {"f1", "f2"}, 0, "yx.file", "c9", ""})}});
    }
    // The clipboard belongs to the process, not to the test. Presets left on it would enable the
    // paste action in a later test that expects it to be off.
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    //! An amplifier of that vendor and firmware with its sync manager and finder.
    struct Amp : LooseAmp
    {
        // The manager comes from the LooseAmp base, so it exists before the finder is built on it
        // and outlives the finder. The library is passed as a plain pointer, so an Amp must end
        // before the fixture does; the tests keep theirs as locals.
        Amp(OnDevice &test, quint8 vendor, const Tebik::FirmwareVersionNumber &fw)
            : LooseAmp(&ArchiveFixture::repository(), vendor, fw)
            , finder(std::make_unique<ZlineCon::XoverPresetFinderDevice>(
                  std::shared_ptr<Tebil::DsdDddFacade>(Tebil::makeSma2Facade(&manager, test.library.get())), &manager))
        {
            finder->setupViews();
            finder->show();
        }
        std::unique_ptr<ZlineCon::XoverPresetFinderDevice> finder;
    };

    //! Stores the installed definition's preset "p2" on the amplifier.
    void install(Amp &amp)
    {
        // The index counts from 0, so 1 is the second of "p1" and "p2".
        const Tebik::DPreset *p2 = library->library()->presetDb("yx.line")->presetModel()->parsedPreset(1);
        ZuvTest::RequestSpy stored(amp.device.presetListSyncer()->submitPreset(p2, Tebik::PresetInfoList::Index(3, false, 0), false));
        // The request ends asynchronously, and an ending alone does not show that the preset was
        // stored. Only the list read again afterwards, with the key in it, proves that "p2" is on
        // the amplifier.
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return stored.endings() == 1; }, 5000));
        amp.manager.resyncXoverPresetList();
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return amp.manager.xoverPresetInfoList().contains(XoverPresetId{"p2", "c1", "yx.line"}); }, 5000));
    }

    QTemporaryDir appData;
    QTemporaryDir builtIn;
    QTemporaryDir elsewhere;
    QString archivePath;
    std::unique_ptr<Tebil::SpeakerLibraryModel> library;
};

} // namespace

TEST_F(OnDevice, PresetsCopiedFromAFileArePastedOnlyOnFirmwareThatTakesThem)
{
    auto file = std::make_unique<ZlineCon::XoverPresetFinderFile>(
        std::shared_ptr<Tebil::DsdDddFacade>(Tebil::makeDsdFileFacade(&ArchiveFixture::repository(), archivePath)));
    file->setupViews();
    file->show();

    Amp old(*this, 49, Tebik::FirmwareVersionNumber(0, 104, 4, 9));
    ASSERT_EQ(Tebik::deviceTypeIdOf(&old.device), Tebik::typeIdV49T176M1);
    Amp fixed(*this, 49, Tebik::FirmwareVersionNumber(0, 104, 5, 0));
    EXPECT_FALSE(fixed.finder->pasteAction()->isEnabled()) << "nothing on the clipboard";

    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    EXPECT_FALSE(fixed.finder->pasteAction()->isEnabled()) << "not crossover preset data";

    file->selectPreset(XoverPresetId{"f2", "c9", "yx.file"});
    ASSERT_TRUE(file->copyAction()->isEnabled());
    file->copyAction()->trigger();
    // The cast succeeds only if the clipboard hands back the very object put there, which is
    // possible because copying and pasting happen in the same process.
    const auto *copied = qobject_cast<const Tebil::XoverPresetMimeData *>(QGuiApplication::clipboard()->mimeData());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->rows().size(), 1);
    EXPECT_TRUE(fixed.finder->pasteAction()->isEnabled());
    EXPECT_FALSE(old.finder->pasteAction()->isEnabled()) << "firmware below 0.104.5.0";

    QList<const Tebil::XoverPresetMimeData *> uploads;
    QObject::connect(fixed.finder.get(), &ZlineCon::XoverPresetFinderDevice::uploadRequested,
                     [&](const Tebil::XoverPresetMimeData *data) { uploads << data; });
    fixed.finder->pasteAction()->trigger();
    // The finder does not upload anything itself; it passes the data on with a signal. Pointers
    // are compared, so the receiver must get the clipboard's own object, exactly once.
    EXPECT_EQ(uploads, QList<const Tebil::XoverPresetMimeData *>({copied}));
}

TEST_F(OnDevice, InstalledPresetsShowTheirStateAndOnlyThoseCanBeRemoved)
{
    Amp amp(*this, 4, Tebik::FirmwareVersionNumber(1, 0, 0, 0));
    install(amp);
    ZlineCon::XoverPresetFinderDevice &finder = *amp.finder;
    EXPECT_EQ(child<QListView>(finder, "listPreset")->dragDropMode(), QAbstractItemView::DropOnly);
    EXPECT_FALSE(finder.removeAction()->isEnabled());
    EXPECT_FALSE(child<QLabel>(finder, "devStatusLabel")->isVisibleTo(&finder)) << "nothing selected";

    // "p1" is only in the installed definition. The device finder lists it all the same, so that
    // the state rows can tell presets on the amplifier from those in the library.
    finder.selectPreset(XoverPresetId{"p1", "c1", "yx.line"});
    ASSERT_TRUE(finder.hasSelectedPreset());
    ASSERT_EQ(finder.selectedPresetKey().presetId.toStdString(), "p1");
    EXPECT_EQ(text(finder, "devStatusLabel"), "not installed on device");
    EXPECT_EQ(child<QLabel>(finder, "devStatusIcon")->property("iconName").toString(), "ban");
    EXPECT_EQ(text(finder, "libStatusLabel"), "found in local library");
    EXPECT_FALSE(finder.removeAction()->isEnabled());
    // The preset tree comes from the installed definition's database.
    EXPECT_TRUE(text(finder, "detailsLabelBody").contains("Nominal Latency")) << text(finder, "detailsLabelBody").toStdString();

    finder.selectPreset(XoverPresetId{"p2", "c1", "yx.line"});
    EXPECT_TRUE(text(finder, "devStatusLabel").startsWith("installed on device"));
    EXPECT_EQ(child<QLabel>(finder, "devStatusIcon")->property("iconName").toString(), "check");
    EXPECT_TRUE(child<QLabel>(finder, "devStatusLabel")->isVisibleTo(&finder));
    ASSERT_TRUE(finder.removeAction()->isEnabled());

    // selectPreset() left this product line selected, so choosing it again would not change its
    // selection. Clearing first makes the next choice a real change that the finder has to follow.
    child<QListView>(finder, "listProdLineOfficial")->selectionModel()->clearSelection();
    choose(child<QListView>(finder, "listProdLineOfficial"), "yx.line");
    EXPECT_EQ(text(finder, "devStatusLabel"), "1 of 2 preset(s) installed on device");
    EXPECT_EQ(child<QLabel>(finder, "devStatusIcon")->property("iconName").toString(), "circle");
    ASSERT_TRUE(finder.removeAction()->isEnabled()) << "a product line with an installed preset";

    QList<QList<Info>> deletions;
    QObject::connect(&finder, &ZlineCon::XoverPresetFinderDevice::deleteRequested,
                     [&](const QList<Info> &infos) { deletions << infos; });
    finder.removeAction()->trigger();
    ASSERT_EQ(deletions.size(), 1);
    const QList<Info> infos = deletions.first();
    // Removing a whole product line asks only for what is on the amplifier: of "p1" and "p2", just
    // "p2" is in the request.
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos.first().presetId, "p2");
    EXPECT_EQ(finder.actions().size(), 4);
}

// --- the wizard's preset page and the browser -----------------------------------------

namespace {

// Adds to the preset list of Finder a device preset for the wizard page to edit. The page receives
// it as a plain pointer, so it belongs to the fixture and outlives the page in each test.
class PresetPage : public Finder
{
protected:
    PresetPage()
        : edited(Tebil::createDefaultPresetForType(&ArchiveFixture::repository(),
                                                   Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1})))
    {
    }
    // Reads one id of the reference below the channel. An id that was never set gives an empty
    // string.
    QString refValue(const char *tag) const
    {
        return edited->value(channel.child(QStringLiteral("speaker-preset-ref")).child(QString::fromLatin1(tag))).toString();
    }

    std::unique_ptr<Tebik::DPreset> edited;
    const Tebik::TIAddr channel{QStringLiteral("device"), QStringLiteral("input"), 1};
};

} // namespace

TEST_F(PresetPage, AnOfferedReferenceOpensSelectedAndComplete)
{
    // The reference is written before the page is built, since the page has to open with it
    // already selected and without any action by the user.
    Tebil::writeSpeakerPresetRef(*edited, channel.child(QStringLiteral("speaker-preset-ref")),
                                 XoverPresetId{"narrow", "top", "yx.line"});
    // The page becomes the finder's parent, as checked below, and deletes it. A smart pointer held
    // here, as make() returns, would delete it a second time.
    auto *finder = new ZlineCon::XoverPresetFinderLib(facade);
    finder->setupViews();
    ZlineCon::WizardPagePreset page(edited.get(), channel, finder);
    EXPECT_EQ(page.title(), "Please select speaker preset");
    EXPECT_EQ(finder->parent(), &page);
    EXPECT_TRUE(page.isComplete());
    EXPECT_TRUE(child<QListView>(*finder, "listProdLineOfficial")->selectionModel()->hasSelection());
    EXPECT_EQ(child<QListView>(*finder, "listSpeaker")->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(finder->selectedPresetKey(), (XoverPresetId{"narrow", "top", "yx.line"}));
}

TEST_F(PresetPage, AnEmptyReferenceStaysIncompleteUntilAPresetIsChosen)
{
    auto *finder = new ZlineCon::XoverPresetFinderLib(facade);
    finder->setupViews();
    ZlineCon::WizardPagePreset page(edited.get(), channel, finder);
    page.show();
    EXPECT_FALSE(page.isComplete());
    EXPECT_TRUE(refValue("preset-id").isEmpty());

    QStringList seen;
    QObject::connect(&page, &QWizardPage::completeChanged, [&] {
        // The preset is read inside the signal, so the page must have written the reference before
        // it announces the change; otherwise the old ids would be recorded.
        seen << refValue("product-line-id") + "/" + refValue("speaker-component-id") + "/" + refValue("preset-id") + "/"
                    + (page.isComplete() ? "complete" : "incomplete");
    });
    choose(child<QListView>(*finder, "listProdLineOfficial"), "YX.LINE");
    choose(child<QListView>(*finder, "listSpeaker"), "Top <A>");
    ASSERT_FALSE(seen.isEmpty());
    // Three empty ids, each followed by a slash, give "///". The page does announce a change here,
    // but it must not write a partial reference.
    EXPECT_EQ(seen.last(), "///incomplete") << "a line or a speaker alone keeps the reference";
    choose(child<QListView>(*finder, "listPreset"), "wide");
    EXPECT_EQ(seen.last(), "yx.line/top/wide/complete");

    // Clearing the selection keeps the last choice in the preset.
    child<QListView>(*finder, "listPreset")->selectionModel()->clearSelection();
    // The page turns incomplete because nothing is selected, yet the three ids stay as they were,
    // so clearing the list does not wipe the channel's reference.
    EXPECT_EQ(seen.last(), "yx.line/top/wide/incomplete");
}

namespace {

//! Where copied presets go: only amplifiers keep them, taken in the Add Channel window or by a drop on the table.
const QString PasteHint = QStringLiteral(
    "To upload the selected presets to an amplifier, copy them and paste them into the speaker preset list of its Add "
    "Channel window, or drag them onto the amplifier in the device table.");

} // namespace

TEST_F(Finder, TheBrowserOffersCopyAndPasteOnlyForFiles)
{
    ZlineCon::DddBrowser local(facade);
    EXPECT_EQ(local.windowTitle(), "Listed - Speaker Preset Browser");
    EXPECT_TRUE(qobject_cast<ZlineCon::XoverPresetFinderLib *>(local.finder()));
    QStringList labels;
    for (const QLabel *label : local.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_FALSE(labels.contains(PasteHint));

    // The kind of the facade decides which finder the browser builds: with DddFile it is the one
    // that can copy, and only then does the hint on uploading make sense.
    ZlineCon::DddBrowser file(std::make_shared<ListFacade>(Tebil::DsdDddFacade::DddFile));
    EXPECT_TRUE(qobject_cast<ZlineCon::XoverPresetFinderFile *>(file.finder()));
    labels.clear();
    for (const QLabel *label : file.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(PasteHint));
    EXPECT_GE(file.minimumWidth(), 600);

    // Shown first, since the check after the click would pass without it: a window that was never
    // shown is not visible either.
    file.show();
    QPushButton *close = nullptr;
    for (QPushButton *button : file.findChildren<QPushButton *>()) {
        if (button->text() == "Close")
            close = button;
    }
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(file.isVisible());
}
