#include "flashtoolsfixture.h"

#include "tebil/designer/flashtools.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace DesignerTest {

namespace {

//! One Intel HEX data record at \a address and the end record.
QByteArray intelHex(quint16 address, const QByteArray &data)
{
    quint8 sum = quint8(data.size()) + quint8(address >> 8) + quint8(address & 0xFF);
    QByteArray line = QByteArray(":") + QByteArray::number(data.size(), 16).rightJustified(2, '0')
                      + QByteArray::number(address, 16).rightJustified(4, '0') + "00";
    for (char c : data) {
        line += QByteArray::number(quint8(c), 16).rightJustified(2, '0');
        sum += quint8(c);
    }
    line += QByteArray::number(quint8(-sum), 16).rightJustified(2, '0');
    return line.toUpper() + "\n:00000001FF\n";
}

void writeFile(const QString &path, const QByteArray &content, bool executable)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

QByteArray FlashTools::loaderBytes()
{
    return QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");
}

FlashTools::FlashTools()
{
    mToolDir = qEnvironmentVariable("ZUV_FLASH_TOOL_DIR");
    if (mToolDir.isEmpty() || !QFileInfo::exists(QDir(mToolDir).filePath(QStringLiteral("srec_cat")))) {
        mToolDir = mOwnTools.path();
        const QString srecCat = QStandardPaths::findExecutable(QStringLiteral("srec_cat"));
        if (srecCat.isEmpty())
            ADD_FAILURE() << "srec_cat is missing; scripts/setup.sh installs the package srecord";
        QFile::link(srecCat, QDir(mToolDir).filePath(QStringLiteral("srec_cat")));
        QFile::copy(QStringLiteral(ZUV_FLASHROM_STUB), QDir(mToolDir).filePath(QStringLiteral("flashrom")));
        QFile stub(QDir(mToolDir).filePath(QStringLiteral("flashrom")));
        stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);
    }
    for (const char *name : {"hmx_v1.0.ldr", "hmx_v4.0.ldr", "mfdw_v1.0.ldr", "mfdw_v2.0.ldr"})
        writeFile(QDir(mLoaders.path()).filePath(QString::fromLatin1(name)), intelHex(0, loaderBytes()), false);
    Tebil::setFlashToolDirectory(mToolDir);
    Tebil::setLoaderImageDirectory(mLoaders.path());
}

FlashTools::~FlashTools()
{
    Tebil::setFlashToolDirectory(QString());
    Tebil::setLoaderImageDirectory(QString());
    qunsetenv("FLASHROM_STUB_EXIT");
    qunsetenv("FLASHROM_STUB_SLEEP");
}

QString FlashTools::brokenToolDirectory()
{
    writeFile(QDir(mBroken.path()).filePath(QStringLiteral("srec_cat")),
              "#!/bin/sh\necho \"broken image tool\" >&2\nexit 3\n", true);
    return mBroken.path();
}

} // namespace DesignerTest
