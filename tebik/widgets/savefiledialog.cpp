#include "tebik/widgets/savefiledialog.h"

#include "tebik/widgets/prompt.h"

#include <QRegularExpression>

QString withSelectedFilterSuffix(const QString &path, const QString &selectedFilter)
{
    static const QRegularExpression pattern(QStringLiteral("\\(\\*(.+)\\)"));
    if (path.isEmpty() || path.contains(QLatin1Char('.')))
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
