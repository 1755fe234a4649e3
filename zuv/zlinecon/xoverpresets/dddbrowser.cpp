/*
 * Builds a window around one of two finders, chosen by the kind of source the facade reports. The
 * built-in library gets the library finder; a source of another kind gets the file finder and a
 * hint below it on where copied presets can be pasted.
 */
#include "zuv/zlinecon/xoverpresets/dddbrowser.h"

#include "zuv/zlinecon/xoverpresets/xoverpresetfindervariants.h"

#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "tebik/widgets/style/uiscale.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ZlineCon {

DddBrowser::DddBrowser(std::shared_ptr<Tebil::DsdDddFacade> facade, QWidget *parent)
    : QDialog(parent)
{
    auto *closeButton = new QPushButton(tr("Close"), this);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    const bool fromFile = facade->sourceKind() != Tebil::DsdDddFacade::BuiltInLib;
    const QString name = facade->name();
    if (fromFile)
        mFinder = new XoverPresetFinderFile(facade, this);
    else
        mFinder = new XoverPresetFinderLib(facade, this);
    // The finder's constructor leaves the item delegates, the empty columns and the first column
    // widths to this call, so it comes before the finder is used.
    mFinder->setupViews();
    mFinder->setContentsMargins(0, 0, 0, 0);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mFinder);
    // Only amplifiers keep speaker presets, and they take them in two places: name those, not "any device".
    if (fromFile) {
        auto *hint = new QLabel(tr("To upload the selected presets to an amplifier, copy them and paste them into the "
                                   "speaker preset list of its Add Channel window, or drag them onto the amplifier in "
                                   "the device table."),
                                this);
        // The hint is long, and without wrapping its full width would become the least width of
        // the layout.
        hint->setWordWrap(true);
        layout->addWidget(hint);
    }
    layout->addSpacing(5);
    layout->addWidget(closeButton);

    setMinimumSize(Tebik::UiScale::px(600), Tebik::UiScale::px(400));
    setWindowTitle(tr("%1 - Speaker Preset Browser").arg(name));
}

} // namespace ZlineCon
