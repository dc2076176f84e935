#include "Environment.h"

#include <QRegularExpression>
#include <QString>
#include <QVector>

namespace {

// A value that reproduces a reference would otherwise expand for ever.
constexpr int MaximumExpansions = 64;

} // namespace

QString expandEnvironmentVariables(const QString& text)
{
    static const QVector<QRegularExpression> references = {
        QRegularExpression(QStringLiteral("%(\\w+)%")),
        QRegularExpression(QStringLiteral("\\$(\\w+)")),
        QRegularExpression(QStringLiteral("\\$\\((\\w+)\\)")),
    };

    QString result = text;
    for (int expansion = 0; expansion < MaximumExpansions; ++expansion) {
        QRegularExpressionMatch match;
        for (const QRegularExpression& reference : references) {
            match = reference.match(result);
            if (match.hasMatch())
                break;
        }
        if (!match.hasMatch())
            break;
        const QString value = QString::fromUtf8(qgetenv(match.captured(1).toUtf8().constData()));
        result.replace(match.captured(0), value);
    }
    return result;
}

bool isNativeDialogsDisabled()
{
    static const bool disabled = qEnvironmentVariableIsSet("QT_NO_NATIVE_DIALOGS");
    return disabled;
}

bool isTestAutomationEnabled()
{
    static const bool enabled = qEnvironmentVariableIsSet("SQUISH_TESTABLE") || isNativeDialogsDisabled();
    return enabled;
}
