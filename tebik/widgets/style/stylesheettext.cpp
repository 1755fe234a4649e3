#include "tebik/widgets/style/stylesheettext.h"

#include "tebik/widgets/style/uiscale.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace Tebik {

QList<StyleVariable> parseStyleVariables(const QString &path)
{
    qDebug() << "Parsing styling variables" << path;
    QList<StyleVariable> variables;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return variables;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only "@name = value" starting in the first column defines; a second
        // "=" or an indented "@" makes the line a comment.
        const QStringList parts = line.split(QLatin1Char('='));
        if (parts.size() != 2 || !parts.at(0).startsWith(QLatin1Char('@')))
            continue;
        variables.append({parts.at(0).trimmed(), parts.at(1).trimmed()});
    }
    // Longest names first, so "@bgDarkGray" never eats into
    // "@bgDarkGrayTransparent".
    std::stable_sort(variables.begin(), variables.end(), [](const StyleVariable &a, const StyleVariable &b) {
        return a.first.size() > b.first.size();
    });
    return variables;
}

void expandStyleSheet(QString &styleSheet, const QList<StyleVariable> &variables)
{
    for (const StyleVariable &variable : variables)
        styleSheet.replace(variable.first, variable.second, Qt::CaseSensitive);

    static const QRegularExpression logicalLength(QStringLiteral("(-?\\d+)lpx"));
    int from = 0;
    for (;;) {
        const QRegularExpressionMatch match = logicalLength.match(styleSheet, from);
        if (!match.hasMatch())
            break;
        bool ok = false;
        const int length = match.captured(1).toInt(&ok);
        // A number too long for an int is no length; leave it as written.
        if (!ok) {
            from = match.capturedEnd();
            continue;
        }
        const QString pixels = QString::number(Tebik::UiScale::px(length)) + QStringLiteral("px");
        styleSheet.replace(match.capturedStart(), match.capturedLength(), pixels);
        from = match.capturedStart() + pixels.size();
    }
}

} // namespace Tebik
