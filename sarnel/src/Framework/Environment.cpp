/*
 * Expands references to environment variables in settings and answers two questions about the
 * environment. expandEnvironmentVariables() replaces one reference per round and searches the new
 * text again, so a value may hold references itself. unsetVariablesProblem() runs it just for the
 * names left over and turns them into a message. The two flags are read at their first call and
 * kept for the life of the process.
 */
#include "Environment.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

namespace {

// A value that reproduces a reference would otherwise expand for ever.
constexpr int MaximumExpansions = 64;

} // namespace

QString expandEnvironmentVariables(const QString& text, QStringList* unset)
{
    static const QVector<QRegularExpression> references = {
        QRegularExpression(QStringLiteral("%(\\w+)%")),
        QRegularExpression(QStringLiteral("\\$(\\w+)")),
        QRegularExpression(QStringLiteral("\\$\\((\\w+)\\)")),
    };

    QString result = text;
    QStringList missing;
    for (int expansion = 0; expansion < MaximumExpansions; ++expansion) {
        // The first reference of the first kind that names a set variable; an unset one stays as written.
        QRegularExpressionMatch found;
        // With A=x and B unset, "$B/%A%" becomes "$B/x" in the first round, as the percent kind is
        // searched first. The second round notes B as missing, finds nothing to replace and ends
        // the loop.
        for (const QRegularExpression& reference : references) {
            for (auto it = reference.globalMatch(result); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                if (qEnvironmentVariableIsSet(match.captured(1).toUtf8().constData())) {
                    found = match;
                    break;
                }
                if (!missing.contains(match.captured(1)))
                    missing.append(match.captured(1));
            }
            if (found.hasMatch())
                break;
        }
        if (!found.hasMatch())
            break;
        // A variable that is set but empty counts as set, so its reference disappears from the
        // text.
        const QString value = QString::fromUtf8(qgetenv(found.captured(1).toUtf8().constData()));
        result.replace(found.capturedStart(0), found.capturedLength(0), value);
    }
    if (unset) {
        // Only those still named: a variable whose reference a value brought in and took away again is not.
        unset->clear();
        for (const QString& name : qAsConst(missing)) {
            for (const QRegularExpression& reference : references) {
                bool named = false;
                // The whole captured name is compared, so "$AB" does not count as naming A.
                for (auto it = reference.globalMatch(result); it.hasNext() && !named;)
                    named = it.next().captured(1) == name;
                if (named) {
                    unset->append(name);
                    break;
                }
            }
        }
    }
    return result;
}

QString unsetVariablesProblem(const QString& what, const QString& setting)
{
    QStringList unset;
    expandEnvironmentVariables(setting, &unset);
    if (unset.isEmpty())
        return QString();
    // One arg() call with all the strings fills the places in a single pass, so a "%1" inside the
    // setting is not taken for a place.
    return unset.size() == 1
        ? QCoreApplication::translate("Environment", "The %1 \"%2\" names the environment variable %3, which is not set.")
              .arg(what, setting, unset.first())
        : QCoreApplication::translate("Environment", "The %1 \"%2\" names the environment variables %3, which are not set.")
              .arg(what, setting, unset.join(QStringLiteral(", ")));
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
