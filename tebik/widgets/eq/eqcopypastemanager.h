#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QObject>

class QAction;
class QWidget;

namespace Tebik {
class DPreset;
class DeviceConfigRepo;
class EqTableModel;
} // namespace Tebik

namespace Zuv {
namespace Sui {

/*!
 * "Copy EQs" and "Paste EQs..." for one EQ table. Copy puts a small preset
 * with the chosen bands on the clipboard; paste lets the user pick bands in
 * a paste dialog and reports eqsPasted() when the target was written.
 */
class EqCopyPasteManager : public QObject
{
    Q_OBJECT

public:
    //! Configuration type of the clipboard preset.
    static constexpr int clipboardConfigType = 6504;

    //! With \a fixedCount 1 bands replace selected bands one for one;
    //! with 0 they replace all bands of the copy filter's class or are appended.
    EqCopyPasteManager(int fixedCount, const Tebik::DeviceConfigRepo *repository, Tebik::EqTableModel *model,
                       int iconVariant, QWidget *parent);

    //! Adds both actions to the widget's context menu.
    void installOn(QWidget *widget);
    //! 0 all bands, 1 the bands flagged "is-special", any other the others.
    void setCopyFilter(int filter) { mCopyFilter = filter; }
    //! Paste into a copy and take it over as a whole when confirmed.
    void setPasteViaClone(bool on) { mPasteViaClone = on; }

    QAction *copyAction() const { return mCopyAction; }
    QAction *pasteAction() const { return mPasteAction; }

Q_SIGNALS:
    void eqsPasted();

private:
    void copy();
    void paste();
    void updatePasteAction();
    int runDialog(Tebik::DPreset *preset);
    bool isCopied(bool special) const;

    int mFixedCount;
    const Tebik::DeviceConfigRepo *mRepository;
    QWidget *mParentWidget;
    Tebik::EqTableModel *mModel;
    int mCopyFilter = 0;
    bool mPasteViaClone = false;
    Tebik::TIAddr mChannelAddr;
    QAction *mCopyAction;
    QAction *mPasteAction;
};

} // namespace Sui
} // namespace Zuv
