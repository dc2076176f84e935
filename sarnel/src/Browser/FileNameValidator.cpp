/*
 * Rates a name by checks in a fixed order, where the first one that fails decides, and repairs an
 * unfinished name on request. Taken names are stored and looked up in lower case, and the reason
 * of a refusal stays readable until the next rating.
 */
#include "FileNameValidator.h"

#include <QApplication>
#include <QStatusTipEvent>
#include <QWidget>

FileNameValidator::FileNameValidator(QObject* parent)
    : QValidator(parent)
{
}

void FileNameValidator::addExistingName(const QString& name, const QModelIndex& index)
{
    // The persistent index follows its row when others come or go; of two names that differ only
    // in case, the later replaces the earlier.
    mExisting.insert(name.toLower(), QPersistentModelIndex(index));
}

QModelIndex FileNameValidator::existingIndex(const QString& name) const
{
    return mExisting.value(name.toLower());
}

QValidator::State FileNameValidator::refuse(const QString& message) const
{
    mMessage = message;
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->setWhatsThis(message);
        QStatusTipEvent tip(message);
        QApplication::sendEvent(focused, &tip);
    }
    return Invalid;
}

QValidator::State FileNameValidator::validate(QString& input, int& pos) const
{
    mMessage.clear();
    const int before = input.size();
    input.remove(QLatin1Char('\n'));
    input.remove(QLatin1Char('\r'));
    // For "ab\ncd" with the cursor at 5, one character goes and the cursor moves to 4.
    pos = qMax(0, pos - (before - input.size()));
    if (input.isEmpty())
        return Intermediate;
    if (!mAllowWhitespace && pos > 0 && pos <= input.size() && input.at(pos - 1).isSpace())
        return refuse(tr("Whitespace is not permitted"));
    if (input.at(0).isSpace())
        return refuse(tr("Leading whitespace is not permitted"));
    if (!mAllowPathSeparators && input.startsWith(QLatin1Char('.')))
        return refuse(tr("Leading period is not permitted"));
    const QString forbidden = mAllowPathSeparators ? QStringLiteral("<>:\"|?*") : QStringLiteral("<>:\"/\\|?*");
    for (const QChar c : input) {
        if (forbidden.contains(c)) {
            return refuse(mAllowPathSeparators
                              ? tr("The following characters are not permitted: < > : \" | ? *")
                              : tr("The following characters are not permitted: < > : \" / \\ | ? *"));
        }
    }
    // Unfinished rather than refused, so that "Kick 2" can be typed by way of "Kick ".
    if (input.back().isSpace())
        return Intermediate;
    // A refusal would block typing "Kick2" as soon as "Kick" is taken.
    if (mExisting.contains(input.toLower()))
        return Intermediate;
    return Acceptable;
}

void FileNameValidator::fixup(QString& input) const
{
    if (input.isEmpty())
        input = mFallbackText;
    input = input.trimmed();
}
