#pragma once
// Definition sources as a definition author keeps them: a library folder
// (SPEAKERLIBDIR) with the descriptor "<name>.json" in plain text and the
// folder "<name>" of its files, built by the installed program's --dsdgen
// in the scratch folder "dsd_forge/<name>" of a sandbox.

#include "batchrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>

namespace BatchRun {

using SourceFile = QPair<QString, QByteArray>;

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct DefinitionSources
{
    Sandbox &box;
    QString libDir;

    explicit DefinitionSources(Sandbox &sandbox)
        : box(sandbox)
        , libDir(sandbox.path(QStringLiteral("speakerlib")))
    {
        QDir().mkpath(libDir);
        box.env.insert(QStringLiteral("SPEAKERLIBDIR"), libDir);
    }

    //! The descriptor as indented text and the files below the source folder; returns the descriptor's bytes.
    QByteArray write(const QString &name, const QJsonObject &descriptor, const QList<SourceFile> &files) const
    {
        const QByteArray text = QJsonDocument(descriptor).toJson(QJsonDocument::Indented);
        writeBytes(QDir(libDir).filePath(name + QStringLiteral(".json")), text);
        QDir(libDir).mkpath(name);
        for (const SourceFile &file : files)
            writeBytes(QDir(libDir).filePath(name + QLatin1Char('/') + file.first), file.second);
        return text;
    }

    Result build(const QString &name, const QStringList &more = {}) const
    {
        return box.run(QStringList{QStringLiteral("--dsdgen"), QStringLiteral("dsd_forge/") + name} + more);
    }
};

} // namespace BatchRun
