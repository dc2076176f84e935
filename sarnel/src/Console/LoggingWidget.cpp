/*
 * Shows the log history in a text view, either by rebuilding the whole view or by adding single
 * messages as they are signalled. A change of the category filter or of the verbose setting
 * rebuilds it, since lines already inserted cannot be filtered afterwards. The rebuild and the
 * queued single updates share the same filter, colours and line format.
 */
#include "LoggingWidget.h"

#include "Console/ConsoleTextEdit.h"
#include "Framework/Log.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kMaximumLines = 5000;
constexpr int kCategoryCount = 5;

QColor levelColor(int level)
{
    switch (level) {
    case LogLevelWarning:
        return QColor(QStringLiteral("Orange"));
    case LogLevelError:
        return QColor(QStringLiteral("OrangeRed"));
    default:
        return QColor(QStringLiteral("Gray"));
    }
}

} // namespace

LoggingWidget::LoggingWidget(QWidget* parent)
    : QWidget(parent)
    , mView(new ConsoleTextEdit)
    , mFilter(new QComboBox)
    , mVerbose(new QCheckBox(tr("Show verbose logging")))
{
    LoggingHistory* history = LoggingHistory::instance();
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(mFilter);
    row->addStretch();
    row->addWidget(mVerbose, 0, Qt::AlignRight);
    layout->addLayout(row);
    layout->addWidget(mView);

    // This entry carries no data, so currentData() is invalid for it and isFiltered lets every
    // category through.
    mFilter->addItem(tr("All Categories"));
    for (int category = 0; category < kCategoryCount; ++category)
        mFilter->addItem(logCategoryName(category), category);
    // Connected after the items are added, because the first item changes the current index from
    // -1 to 0 and would already start a rebuild.
    connect(mFilter, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &LoggingWidget::repopulate);

    mVerbose->setChecked(history->isVerboseLoggingEnabled());
    connect(mVerbose, &QCheckBox::toggled, history, &LoggingHistory::setVerboseLoggingEnabled);
    connect(history, &LoggingHistory::verboseLoggingChanged, this, [this](bool enabled) {
        // The new state comes from the history, so the toggled signal is held back from writing it
        // there again.
        const QSignalBlocker blocker(mVerbose);
        mVerbose->setChecked(enabled);
        repopulate();
    });

    mView->setStyleSheet(QString::fromLatin1(ConsolePageStyleSheet));
    mView->document()->setMaximumBlockCount(kMaximumLines);
    // The history signals with the log's lock held, on whichever thread logged.
    connect(history, &LoggingHistory::messageAdded, this, &LoggingWidget::addMessage, Qt::QueuedConnection);
    connect(history, &LoggingHistory::occurrenceAdded, this, &LoggingWidget::replaceLastMessage,
            Qt::QueuedConnection);
    // Runs after the connections are made: a message logged in between is in the copied history,
    // and its queued delivery is removed.
    repopulate();
}

bool LoggingWidget::isFiltered(const LoggingHistory::Message& message) const
{
    const QVariant category = mFilter->currentData();
    if (category.isValid() && category.toInt() != message.category)
        return true;
    return !LoggingHistory::instance()->isVerboseLoggingEnabled() && message.level == LogLevelVerbose;
}

QString LoggingWidget::messageLine(const LoggingHistory::Message& message)
{
    const QString suffix = message.count < 2 ? QString() : QStringLiteral("[#%1 times]").arg(message.count);
    // One arg call fills all three places at once, so a "%1" inside the message text is left as it
    // is.
    return QStringLiteral("%1 %2 %3").arg(message.time.toString(QStringLiteral("hh:mm:ss")), message.text, suffix);
}

void LoggingWidget::addMessage(const LoggingHistory::Message& message)
{
    if (isFiltered(message))
        return;
    mView->setColor(levelColor(message.level));
    mView->appendText(messageLine(message));
    mView->flush();
}

void LoggingWidget::replaceLastMessage(const LoggingHistory::Message& message)
{
    // A message that is filtered out has no line here, so removing the last block would delete
    // another message's line.
    if (isFiltered(message))
        return;
    mView->removeLastBlock();
    addMessage(message);
}

void LoggingWidget::repopulate()
{
    // One insertion for the whole history: line by line would lay the document out 5,000 times.
    QList<LoggingHistory::Message> messages;
    {
        // No message is logged between the copy and dropping the deliveries still queued for
        // this view, all of which the copy holds: each message is shown once.
        std::lock_guard<std::timed_mutex> locker(logMutex());
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
        messages = LoggingHistory::instance()->messagesWhileLocked();
    }
    QStringList lines;
    lines.reserve(messages.size());
    // Filtering and building the HTML work on the copy, after the lock is released, so threads
    // that log are not held up by them.
    for (const LoggingHistory::Message& message : messages) {
        if (!isFiltered(message))
            lines.append(ConsoleTextEdit::coloredHtml(levelColor(message.level), messageLine(message)));
    }
    mView->setLines(lines);
}
