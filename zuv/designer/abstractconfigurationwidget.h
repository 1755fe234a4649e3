#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ConfigurationGlassOverlay;
class PlusMinusWidget;
class PresetManager;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;

namespace Tebik {
class DeviceConfigRepo;
class DPreset;
} // namespace Tebik

/*!
 * The common base of the Designer's configuration tabs. Each tab edits the
 * working preset of the PresetManager in place through one page per output,
 * either as output tabs with add and remove buttons or as a column of group
 * boxes. Pages are bound to output indices, built once and re-filled on
 * every refresh, so they stay valid when outputs are inserted or removed.
 * A copy button copies the tab's settings into another project preset, and
 * tabs that depend on computed FIRs cover themselves while those are stale.
 */
class AbstractConfigurationWidget : public QWidget
{
    Q_OBJECT

public:
    //! The framework holds pages for this many outputs, whatever a description allows.
    static constexpr int maxOutputPages = 6;

    AbstractConfigurationWidget(PresetManager *presetManager, bool withOutputTabs, bool withOverlay,
                                QWidget *parent = nullptr);
    ~AbstractConfigurationWidget() override;

    //! Builds the pages; called once by the host right after construction.
    void init();
    void refresh();
    void updatePageStates();

    virtual QString title() const = 0;

    //! The current output tab, -1 without output tabs.
    int currentOutputIndex() const;
    void setCurrentOutputIndex(int index);
    const Tebik::DeviceConfigRepo *configRepo() const;

    Tebik::DPreset *preset() const { return mPreset; }
    PresetManager *presetManager() const { return mPresetManager; }
    const QList<QWidget *> &outputPages() const { return mOutputPages; }
    //! Null without output tabs.
    QTabWidget *outputTabWidget() const { return mTabWidget; }
    PlusMinusWidget *plusMinusWidget() const { return mPlusMinus; }
    ConfigurationGlassOverlay *overlay() const { return mOverlay; }
    QPushButton *copyButton() const { return mCopyButton; }
    QMenu *copyMenu() const { return mCopyMenu; }
    QScrollArea *scrollArea() const { return mScrollArea; }

public Q_SLOTS:
    void addOutput(Qt::KeyboardModifiers modifiers);
    void removeOutput(Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    void currentOutputTabChanged(int outputNo);

protected:
    virtual void buildOutputPage(QWidget *page, int output) = 0;
    virtual QWidget *createHeaderWidget();
    virtual QWidget *createFooterWidget();
    virtual void updateOutputPage(int output) = 0;
    virtual void outputPageUnused(int output);
    virtual void afterRefresh();
    virtual void afterInit();
    virtual void recomputeFirRequested();
    virtual void afterPageStatesUpdated();
    //! 0, or a FIR block reason; tabs without overlay keep 0.
    virtual int blockReason() const;
    virtual QString copyButtonText() const = 0;
    virtual void copyTo(Tebik::DPreset *target) = 0;
    virtual bool disablesVirtualOutputs() const;
    virtual bool disablesOffOutputs() const;
    //! The target has as many outputs as the working preset.
    virtual bool canCopyTo(const Tebik::DPreset *target) const;

    /*!
     * Copies the values (or, with subtrees, the whole items) that the pattern
     * matches into the target; a target without a place for them is left as
     * it is and the skip logged.
     */
    void copyWherePossible(Tebik::DPreset *target, const QString &pattern, bool subtrees) const;

    void showBlocked(int reason);
    //! Refreshes when the overlay shows although nothing blocks any more.
    void unblockIfResolved();
    //! The output tab widget takes the height of its current page.
    void fitTabsToCurrentPage();
    //! A new output after physical output p (negative: before the first).
    void insertOutputAfter(int p);

    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString outputName(int output) const;
    void hideOverlay();
    void onUnblockedByUser();
    void onStructureChanged(const Tebik::TIAddr &parent);
    void onValueChanged(const Tebik::TIAddr &addr);
    void fillCopyMenu();
    void copyToRow(int row);

    QScrollArea *mScrollArea;
    QPushButton *mCopyButton;
    QMenu *mCopyMenu;
    QVBoxLayout *mPagesLayout = nullptr;
    Tebik::DPreset *mPreset;
    //! The same preset, as far as it is still there when this page goes.
    QPointer<QObject> mPresetAlive;
    QList<QWidget *> mOutputPages;
    PresetManager *mPresetManager;
    QTabWidget *mTabWidget = nullptr;
    PlusMinusWidget *mPlusMinus = nullptr;
    ConfigurationGlassOverlay *mOverlay = nullptr;
    bool mShowGroupPages = true;
};
