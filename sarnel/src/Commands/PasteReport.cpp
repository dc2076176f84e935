/*
 * Turns the messages collected during a paste into text and shows them in modal boxes that can
 * cancel it. The cancelled flag links the two boxes: once it is set, neither opens, so errors
 * shown first also suppress the question about modifications.
 */
#include "PasteReport.h"

#include "ExtendedMessageBox.h"

#include <QPushButton>
#include <QRegExp>

QStringList PasteReport::expandedMessages(const Messages& messages)
{
    QRegExp pattern(QStringLiteral("pluralize\\((.*)\\|(.*)\\)"), Qt::CaseSensitive);
    // Minimal matching ends each group at the nearest delimiter; greedy groups would run two forms
    // in one message together. With a count of 1, "pluralize(track|tracks)" becomes "track"; with
    // 2 it becomes "tracks".
    pattern.setMinimal(true);
    QStringList lines;
    for (auto message = messages.cbegin(); message != messages.cend(); ++message) {
        QString text = message.key();
        int at = 0;
        // The search resumes where the replacement starts, since the text's length has changed and
        // later offsets no longer hold.
        while ((at = pattern.indexIn(text, at)) >= 0) {
            const QString chosen = message.value() < 2 ? pattern.cap(1) : pattern.cap(2);
            text.replace(at, pattern.matchedLength(), chosen);
        }
        lines.append(text);
    }
    return lines;
}

void PasteReport::showErrors()
{
    if (mCancelled || mErrors.isEmpty())
        return;
    ExtendedMessageBox box;
    box.setWindowTitle(QStringLiteral("Paste Error"));
    box.setText(QStringLiteral("The paste operation could not be completed."));
    box.setInformativeText(QStringLiteral("Please see below for further details."));
    box.setDetailedText(expandedMessages(mErrors).join(QLatin1Char('\n')));
    box.setStandardButtons(QMessageBox::Yes);
    // The button exists only once the standard buttons are set, so relabelling has to follow that
    // call.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Continue"));
    box.setDefaultButton(QMessageBox::Yes);
    box.exec();
    // An error always stops the paste, whatever the button says.
    mCancelled = true;
}

void PasteReport::confirmModifications()
{
    if (mCancelled || mModifications.isEmpty())
        return;
    ExtendedMessageBox box;
    box.setWindowTitle(QStringLiteral("Paste"));
    box.setText(QStringLiteral("Pasted objects have been modified to match the pasted destination."));
    box.setInformativeText(QStringLiteral("Are you sure you want to continue pasting?"));
    box.setDetailedText(expandedMessages(mModifications).join(QLatin1Char('\n')));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Continue"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Cancel"));
    box.setDefaultButton(QMessageBox::Yes);
    if (box.exec() == QMessageBox::No)
        mCancelled = true;
}
