#pragma once

#include <QDialog>

#include <memory>

namespace Tebil {
class DsdDddFacade;
}

namespace ZlineCon {

class XoverPresetFinder;

/*!
 * A modeless window over the speaker presets of one source: the local
 * library for looking only, a definition archive or DDD file for copying
 * presets to the clipboard.
 */
class DddBrowser : public QDialog
{
    Q_OBJECT

public:
    explicit DddBrowser(std::shared_ptr<Tebil::DsdDddFacade> facade, QWidget *parent = nullptr);

    XoverPresetFinder *finder() const { return mFinder; }

private:
    XoverPresetFinder *mFinder;
};

} // namespace ZlineCon
