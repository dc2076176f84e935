/*
 * Shows the text of a session's command capture files in a read-only browser. Each refresh throws
 * the document away and rebuilds it from the files on disk, capped per file, then puts the scroll
 * bar back where the reader left it. It runs once at construction and again for every
 * segmentRecorded signal of the session. A session that is null or gone shows the same notice as
 * one without captures.
 */
#include "Profiler/ProfilerCommandDataWidget.h"

#include "AppStyleProperties.h"
#include "Framework/TextUtilities.h"
#include "Profiler/ProfilerSessionData.h"
#include "Profiler/ProfilerSessionFile.h"
#include "ProfilerSession.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// The caller must escape `html`, as it is inserted as markup. Both values are filled in by one arg
// call, so a captured line containing "%1" stays as it is.
QString coloured(const QString& colour, const QString& html)
{
    return QStringLiteral("<span style=\"color: %1\">%2</span><br />").arg(colour, html);
}

} // namespace

ProfilerCommandDataWidget::ProfilerCommandDataWidget(ProfilerSession* session, QWidget* parent)
    : QWidget(parent)
    , mSession(session)
    , mBrowser(new QTextBrowser(this))
{
    setStyleSheet(appStyleString(QStringLiteral("App.StyleSheet")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mBrowser);
    mBrowser->setStyleSheet(
        QStringLiteral("* { font-family: \"Droid Sans Mono\"; font-weight: 400; font-style: normal; "
                       "font-size: 12px; background-color: #222222; }"));
    mBrowser->setOpenLinks(false);
    if (session)
        connect(session, &ProfilerSession::segmentRecorded, this, &ProfilerCommandDataWidget::refresh);
    refresh();
    // The first refresh starts with value and maximum equal and therefore scrolls to the end;
    // moving the cursor to 0 makes a new page open at its top.
    QTextCursor start = mBrowser->textCursor();
    start.setPosition(0);
    mBrowser->setTextCursor(start);
}

ProfilerSession* ProfilerCommandDataWidget::session() const
{
    return qobject_cast<ProfilerSession*>(mSession.data());
}

void ProfilerCommandDataWidget::refresh()
{
    QScrollBar* scroll = mBrowser->verticalScrollBar();
    // Read before clear() resets the bar. At 400 of 400 the view follows the new end; at 150 of
    // 400 it returns to 150.
    const bool atEnd = scroll->value() == scroll->maximum();
    const int position = scroll->value();
    mBrowser->clear();
    ProfilerSession* shown = session();
    const QVector<ProfilerSessionFile*> files
        = shown ? shown->sessionData()->commandFiles() : QVector<ProfilerSessionFile*>();
    QTextCursor cursor = mBrowser->textCursor();
    if (files.isEmpty())
        cursor.insertHtml(coloured(QStringLiteral("DimGray"), tr("No API captures have been recorded.")));
    for (const ProfilerSessionFile* file : files) {
        // A file that cannot be opened is left out entirely, header included.
        QFile capture(shown->resolveFilePath(file->name()));
        if (!capture.open(QIODevice::ReadOnly))
            continue;
        QString block = coloured(QStringLiteral("YellowGreen"),
            QStringLiteral("Capture at %1s: &quot;./%2/%3&quot;")
                .arg(formatFixedPoint(file->startTime(), false, 2), shown->id().toString(),
                    file->name().toHtmlEscaped()));
        QTextStream lines(&capture);
        lines.setCodec("UTF-8");
        int count = 0;
        QString line;
        while (lines.readLineInto(&line)) {
            // Tested after a line was read, so the notice appears only if more follows: 3000 lines
            // show in full, 3001 show 3000 and the notice.
            if (count == kMaxLinesPerCapture) {
                block += coloured(QStringLiteral("DimGray"),
                    tr("# Large API capture truncated. Please see capture file for more details..."));
                break;
            }
            block += coloured(QStringLiteral("DimGray"), line.toHtmlEscaped());
            ++count;
        }
        block += QStringLiteral("<br />");
        cursor.insertHtml(block);
    }
    // Lays the text out now, so that the scroll bar knows its new range.
    mBrowser->document()->documentLayout()->documentSize();
    // The bar clamps the old position if the new text is shorter.
    scroll->setValue(atEnd ? scroll->maximum() : position);
}
