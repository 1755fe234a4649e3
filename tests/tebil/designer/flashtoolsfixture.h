#pragma once
// The Designer's two external programs in a directory of their own: the real
// srec_cat beside a stand-in flashrom, and a folder of loader images. CTest
// prepares the tool directory (ZUV_FLASH_TOOL_DIR); a run of the test program
// on its own gets one made here.

#include <QString>
#include <QTemporaryDir>

namespace DesignerTest {

class FlashTools
{
public:
    //! Installs the tool and loader directories; the destructor takes them back.
    FlashTools();
    ~FlashTools();

    QString toolDirectory() const { return mToolDir; }
    QString loaderDirectory() const { return mLoaders.path(); }
    //! The bytes every loader image written here holds from address 0.
    static QByteArray loaderBytes();
    //! A directory with a failing srec_cat and no flashrom.
    QString brokenToolDirectory();

private:
    QTemporaryDir mOwnTools;
    QTemporaryDir mLoaders;
    QTemporaryDir mBroken;
    QString mToolDir;
};

} // namespace DesignerTest
