/*
 * Converts a workspace definition between the struct, the text form and the tagged records of the
 * server. Both reading paths and the writer share the word tables, so a word added there is known
 * to all of them. Submit and line-end words that are not in the tables leave the value as it was,
 * and unknown option words add nothing. The client user fills its definition from records, or
 * sends the one it was given as a form.
 */
#include "SourceControl/Perforce/P4ClientSpec.h"

#include "Framework/PathUtilities.h"

namespace
{
struct OptionWords
{
    int flag;
    const char* set;
    const char* clear;
};

// One row for each flag: the writer uses both words, the readers look only for the first.
const OptionWords Options[] = {
    {P4ClientOptionAllWrite, "allwrite", "noallwrite"}, {P4ClientOptionClobber, "clobber", "noclobber"},
    {P4ClientOptionCompress, "compress", "nocompress"}, {P4ClientOptionLocked, "locked", "unlocked"},
    {P4ClientOptionModTime, "modtime", "nomodtime"},    {P4ClientOptionRmDir, "rmdir", "normdir"},
};

// The index is the `P4SubmitOption` value, so the order must follow that enum.
const char* const SubmitWords[] = {"submitunchanged",        "revertunchanged",        "leaveunchanged",
                                   "submitunchanged+reopen", "revertunchanged+reopen", "leaveunchanged+reopen"};
// From Local (1) on.
const char* const LineEndWords[] = {"local", "unix", "mac", "win", "share"};

// Starts from no flags, so a negative word needs no handling: "noallwrite clobber nocompress
// unlocked nomodtime rmdir" gives 2 + 32 = 34.
int optionsFromWords(const QStringList& words)
{
    int options = 0;
    for (const QString& word : words)
        for (const OptionWords& option : Options)
            if (word == QLatin1String(option.set))
                options |= option.flag;
    return options;
}

// The index of the word in the table, -1 when it is not there.
template <size_t N>
int wordIndex(const char* const (&table)[N], const QString& word)
{
    for (size_t i = 0; i < N; ++i)
        if (word == QLatin1String(table[i]))
            return int(i);
    return -1;
}

// Takes what stands between the first and the second space: "Owner: ann" gives "ann".
QString secondWord(const QString& line)
{
    return line.section(QLatin1Char(' '), 1, 1);
}

// Dereferences the field without a test, so callers check first that the record has it.
QString fieldText(const StrDict& record, const char* name)
{
    return QString::fromUtf8(*record.GetVar(name));
}
} // namespace

QString P4ClientSpec::toForm() const
{
    QStringList lines;
    lines << QStringLiteral("Client: %1").arg(name) << QStringLiteral("Owner: %1").arg(owner)
          << QStringLiteral("Host: %1").arg(host) << QStringLiteral("Description: %1").arg(description)
          << QStringLiteral("Root: %1").arg(root);
    // Every option is written, set or clear, so the form leaves none of them open.
    QStringList words;
    for (const OptionWords& option : Options)
        words << QLatin1String((options & option.flag) ? option.set : option.clear);
    lines << QStringLiteral("Options: ") + words.join(QLatin1Char(' '));
    // A value outside the enum would index past the table; its line is left out instead. The same
    // holds for the line end below.
    if (submitOptions >= P4SubmitUnchanged && submitOptions <= P4LeaveUnchangedReopen)
        lines << QStringLiteral("SubmitOptions: ") + QLatin1String(SubmitWords[submitOptions]);
    if (lineEnd >= P4LineEndLocal && lineEnd <= P4LineEndShare)
        lines << QStringLiteral("LineEnd: ") + QLatin1String(LineEndWords[lineEnd - 1]);
    if (!view.isEmpty())
    {
        // The view goes last because `fromForm` takes everything after its heading as mapping
        // lines.
        QString entry = QStringLiteral("View:");
        for (const QString& line : view)
            entry += QStringLiteral("\n\t%1").arg(line);
        lines << entry;
    }
    return lines.join(QLatin1Char('\n'));
}

P4ClientSpec P4ClientSpec::fromForm(const QString& form)
{
    P4ClientSpec spec;
    const QStringList lines = form.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
    {
        // A copy, because the description and root branches cut their prefix off in place. That
        // keeps values with spaces whole: "Root: /home/my work" gives "/home/my work".
        QString line = lines.at(i);
        if (line.startsWith(QLatin1String("Client: ")))
            spec.name = secondWord(line);
        else if (line.startsWith(QLatin1String("Owner: ")))
            spec.owner = secondWord(line);
        else if (line.startsWith(QLatin1String("Host: ")))
            spec.host = secondWord(line);
        else if (line.startsWith(QLatin1String("Description: ")))
            spec.description = line.remove(QLatin1String("Description: "));
        else if (line.startsWith(QLatin1String("Root: ")))
            spec.root = line.remove(QLatin1String("Root: "));
        else if (line.startsWith(QLatin1String("AltRoots: ")))
            continue;
        else if (line.startsWith(QLatin1String("Options: ")))
            spec.options = optionsFromWords(line.split(QLatin1Char(' ')).mid(1));
        else if (line.startsWith(QLatin1String("SubmitOptions: ")))
        {
            const int value = wordIndex(SubmitWords, secondWord(line));
            if (value >= 0)
                spec.submitOptions = value;
        }
        else if (line.startsWith(QLatin1String("LineEnd: ")))
        {
            // The table starts at 0 and the enum at 1: "win" is found at index 3 and stored as 4,
            // `P4LineEndWin`.
            const int value = wordIndex(LineEndWords, secondWord(line));
            if (value >= 0)
                spec.lineEnd = value + 1;
        }
        else if (line.startsWith(QLatin1String("View:")))
        {
            spec.view = lines.mid(i + 1);
            break;
        }
    }
    return spec;
}

// A field missing from the record keeps the value already held. The view is the exception: it is
// always replaced, and becomes empty when the record has no "View0".
void P4ClientSpecClientUser::OutputStat(StrDict* record)
{
    if (record->GetVar("Client"))
        mSpec.name = fieldText(*record, "Client");
    if (record->GetVar("Owner"))
        mSpec.owner = fieldText(*record, "Owner");
    if (record->GetVar("Host"))
        mSpec.host = fieldText(*record, "Host");
    if (record->GetVar("Description"))
        mSpec.description = fieldText(*record, "Description");
    if (record->GetVar("Root"))
        mSpec.root = correctPathCase(fieldText(*record, "Root"));
    if (record->GetVar("Options"))
        mSpec.options = optionsFromWords(fieldText(*record, "Options").split(QLatin1Char(' '), Qt::SkipEmptyParts));
    if (record->GetVar("SubmitOptions"))
    {
        const int value = wordIndex(SubmitWords, fieldText(*record, "SubmitOptions"));
        if (value >= 0)
            mSpec.submitOptions = value;
    }
    if (record->GetVar("LineEnd"))
    {
        const int value = wordIndex(LineEndWords, fieldText(*record, "LineEnd"));
        if (value >= 0)
            mSpec.lineEnd = value + 1;
    }
    QStringList view;
    // Mappings are numbered from 0 without a count, so the first missing number ends the list.
    for (int i = 0;; ++i)
    {
        const QByteArray* line = record->GetVar("View" + QByteArray::number(i));
        if (!line)
            break;
        view << QString::fromUtf8(*line);
    }
    mSpec.setView(view);
}

void P4ClientSpecClientUser::InputData(QByteArray* buffer, Error*)
{
    *buffer = mSpec.toForm().toLatin1();
}

// Drops whatever was read or passed in, so that after an error `clientSpec()` answers a default
// definition with an empty name, not a partly filled one.
void P4ClientSpecClientUser::HandleError(Error* error)
{
    mSpec = P4ClientSpec();
    ClientUser::HandleError(error);
}
