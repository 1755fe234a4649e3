#include "tebik/widgets/savefiledialog.h"

#include "tebik/widgets/prompt.h"

#include <QFileInfo>
#include <QRegularExpression>

QString withSelectedFilterSuffix(const QString &path, const QString &selectedFilter)
{
    // The extension of the entry's first pattern only: "(*.txt *.csv)" must
    // give ".txt", not the whole list; "(*)" has none.
    static const QRegularExpression pattern(QStringLiteral("\\(\\*([^\\s)]+)"));
    // A dot in a folder name says nothing about the file's extension.
    if (path.isEmpty() || QFileInfo(path).fileName().contains(QLatin1Char('.')))
        return path;
    const QRegularExpressionMatch match = pattern.match(selectedFilter);
    return match.hasMatch() ? path + match.captured(1) : path;
}

QString getSaveFileNameWithSuffix(QWidget *parent, const QString &caption, const QString &directory,
                                  const QString &filter)
{
    QString selectedFilter;
    const QString path =
        Tebik::Prompt::instance().getSaveFileName(parent, caption, directory, filter, &selectedFilter);
    return withSelectedFilterSuffix(path, selectedFilter);
}
