/*
 * Turns the tracked objects of a workspace and the files that did not load into one HTML page, and
 * carries out the recover and discard links on it. Each refresh writes the page anew from the
 * tracker and the registry, so no list of issues is kept between refreshes. A link carries the
 * action and the object's id as text, and the object is looked up again when the link is handled.
 * Its edits run inside an undo macro.
 */
#include "WarningsWidget.h"

#include "Analytics.h"
#include "Console/ConsoleTextEdit.h"
#include "Entity.h"
#include "ExtendedMessageBox.h"
#include "Framework/SignalCompressor.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedObjectTracker.h"
#include "ManagedRelationship.h"
#include "ObjectGraphBatch.h"
#include "ProjectValidator.h"
#include "UndoMacroScope.h"
#include "Workspace.h"

#include <QFileInfo>
#include <QMap>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kIndent = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;");

// The name of the file that stores the object, as the page shows it.
QString storageName(ManagedObject* object)
{
    // Global entities are named before the file mapper is asked, so their own file name does not
    // appear.
    if (object->entity() && object->entity()->isGlobal())
        return QStringLiteral("Application Settings");
    if (ManagedObjectFileMapper* mapper = object->fileMapper())
        return QFileInfo(mapper->absoluteFilePath()).fileName();
    return QStringLiteral("Miscellaneous");
}

// One object's entry; empty when it has no broken relationship to show.
QString issueEntry(ManagedObject* object)
{
    QString details;
    bool canDiscard = false;
    // Starts true and is cleared by a single broken relationship that cannot be rebuilt. With two
    // missing destinations of which one can be rebuilt, the entry lists both but offers only the
    // discard link.
    bool canRecover = true;
    for (ManagedRelationship* relationship : object->relationships()) {
        ManagedObject* placeholder = nullptr;
        if (!isDestinationMissing(relationship, &placeholder))
            continue;
        details += kIndent + QStringLiteral("<span style=\"color:Gray\">- %1 ")
                                 .arg(QString::fromLatin1(relationship->name()).toHtmlEscaped());
        details += QStringLiteral("missing");
        // The id of the missing destination can be shown only when a placeholder for it was found;
        // otherwise the line ends at "missing".
        if (placeholder)
            details += QLatin1Char(' ') + placeholder->id().toString();
        details += QStringLiteral("</span><br />");
        canDiscard = true;
        if (!canRebuildRelationship(relationship->description()))
            canRecover = false;
    }
    if (!canDiscard)
        return QString();

    QString title = object->description();
    if (object->property("name"))
        title += QStringLiteral(" [\"%1\"]").arg(ManagedObjectValues::effectiveValue(object, "name").toString());
    // The title holds project text such as the object's name, so it is escaped as a whole before
    // it joins the markup.
    QString header = QStringLiteral("&#9658; %1").arg(title.toHtmlEscaped());
    const QString id = object->id().toString();
    if (canRecover)
        header += QStringLiteral(" <a href=\"#recover:%1\"><span style=\"color:YellowGreen\">[recover]</span></a>").arg(id);
    header += QStringLiteral(" <a href=\"#discard:%1\"><span style=\"color:Orange\">[discard]</span></a>").arg(id);
    header += QStringLiteral("<br />");
    const QString file = kIndent
        + QStringLiteral("<span style=\"color:Gray\">file: %1</span>").arg(storageName(object).toHtmlEscaped())
        + QStringLiteral("<br />");
    return header + file + details;
}

} // namespace

WarningsWidget::WarningsWidget(Workspace* workspace, QWidget* parent)
    : QWidget(parent)
    , mWorkspace(workspace)
    , mView(new QTextBrowser)
{
    setStyleSheet(QString::fromLatin1(ConsolePageStyleSheet));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mView);
    // Keeps the browser from following a link itself; anchorClicked is still emitted and
    // processUrl does the work.
    mView->setOpenLinks(false);
    mView->setLineWrapMode(QTextEdit::NoWrap);
    // Queued, so that a link's edits run once the click itself has been handled.
    connect(mView, &QTextBrowser::anchorClicked, this, &WarningsWidget::processUrl, Qt::QueuedConnection);

    // Sits between the tracker and refresh because a refresh rebuilds the entire page, which would
    // be wasteful for each object of a larger change.
    auto* compressor = new SignalCompressor(this);
    connect(ManagedObjectTracker::instanceFor(workspace ? workspace->model() : nullptr),
            &ManagedObjectTracker::statusChanged, compressor, &SignalCompressor::trigger);
    connect(compressor, &SignalCompressor::triggered, this, &WarningsWidget::refresh);

    refresh();
    // Inserting the text leaves the cursor behind it, so it is moved to the start for the page to
    // open at its top.
    QTextCursor start = mView->textCursor();
    start.movePosition(QTextCursor::Start);
    mView->setTextCursor(start);
    mView->ensureCursorVisible();
}

QString WarningsWidget::issueText() const
{
    // Objects with the same description share one entry.
    QMap<QString, ManagedObject*> byDescription;
    if (mWorkspace) {
        for (ManagedObject* object : ManagedObjectTracker::trackedObjects(mWorkspace->model())) {
            const QString description = object->description();
            if (!byDescription.contains(description))
                byDescription.insert(description, object);
        }
    }
    // Object files left out of the project because they did not decode.
    ManagedObjectDataSetRegistry* registry = mWorkspace ? mWorkspace->dataSetRegistry() : nullptr;
    const QStringList unloaded = registry ? registry->unloadedFiles() : QStringList();
    if (byDescription.isEmpty() && unloaded.isEmpty())
        return QStringLiteral("<span style=\"color:Gray\">No issues detected. Excellent!</span>");
    QString text = QStringLiteral("<span style=\"color:Gray\">Issues detected.</span><br /><br />");
    if (!unloaded.isEmpty()) {
        // The first line of the text becomes the heading and the remaining ones are listed below
        // it as files.
        const QStringList lines = incompleteProjectText(unloaded).split(QLatin1Char('\n'));
        text += QStringLiteral("&#9658; %1<br />").arg(lines.first().toHtmlEscaped());
        for (const QString& file : lines.mid(1))
            text += kIndent + QStringLiteral("<span style=\"color:Gray\">file: %1</span><br />").arg(file.toHtmlEscaped());
    }
    for (ManagedObject* object : qAsConst(byDescription))
        text += issueEntry(object);
    return text;
}

void WarningsWidget::showEvent(QShowEvent* event)
{
    refresh();
    QWidget::showEvent(event);
}

void WarningsWidget::refresh()
{
    QScrollBar* bar = mView->verticalScrollBar();
    const bool atTop = bar->value() == bar->minimum();
    // Has to be read before the view is cleared, which resets the scroll bar. When the new page is
    // shorter the bar limits the value to its range: position 400 with a new maximum of 250 ends
    // at 250.
    const int position = bar->value();
    mView->clear();
    mView->insertHtml(issueText());
    bar->setValue(atTop ? bar->minimum() : position);
}

ManagedObject* WarningsWidget::objectWithId(const QString& idText) const
{
    const QUuid id(idText);
    // Text that is no valid id parses to a null QUuid, so malformed ids end here without a search
    // in the registry.
    if (id.isNull() || !mWorkspace)
        return nullptr;
    ManagedObjectDataSetRegistry* registry = mWorkspace->dataSetRegistry();
    return registry ? registry->loadObjectWithId(id) : nullptr;
}

void WarningsWidget::processUrl(const QUrl& url)
{
    const QString fragment = url.fragment();
    // For "recover:<id>" the colon is at index 7: the first 7 characters are the action and the id
    // starts at index 8. A fragment without a colon is ignored.
    const int colon = fragment.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    const QString action = fragment.left(colon);
    const QString idText = fragment.mid(colon + 1);
    const bool discard = action == QLatin1String("discard");
    if (!discard && action != QLatin1String("recover"))
        return;
    // A link with a malformed id, or an id the project does not know, changes nothing.
    if (QUuid(idText).isNull())
        return;

    // Opened only after the link has passed its checks, so an unrelated link starts no macro. The
    // two failing paths below cancel it; a discard or a successful recovery lets it end with the
    // scope.
    UndoMacroScope macro(discard ? tr("Discard Object") : tr("Recover Object"));
    Analytics::sendEvent(QStringLiteral("recovery"), discard ? QStringLiteral("discard") : QStringLiteral("manual"));
    ManagedObject* object = objectWithId(idText);
    // The page may be older than the project's present state, so the object of a link can be gone
    // by the time it is handled.
    if (!object) {
        macro.cancel();
        return;
    }
    if (discard) {
        object->deleteObject();
        return;
    }
    // Recovery can depend on other objects that are missing themselves, so a failure is reported
    // to the user and the entry can be tried again later.
    if (!initializeNewObject(object)) {
        ExtendedMessageBox::warning(nullptr, tr("Failed to Recover Object"),
            tr("The object could not be recovered. You may have to recover other objects first or discard this "
               "object."));
        macro.cancel();
    }
}
