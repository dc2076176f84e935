/*
 * doExecute() drives the export: folder setting problems stop it, otherwise writeGuidsFile() turns
 * the list from guidLines() into bytes and commits them. The error text carries the outcome, empty
 * meaning success, and decides both the message shown and the success flag. guidLines() fills one
 * list section by section, with helpers that recurse through event folders and group buses; a
 * missing section adds no lines and is not an error.
 */
#include "ExportGUIDsCommand.h"

#include "CommandLine.h"
#include "DurableFile.h"
#include "Entity.h"
#include "ExtendedMessageBox.h"
#include "Framework/CommandLineOutput.h"
#include "Model/Bank.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include "Model/MasterBankFolder.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerVCA.h"
#include "Workspace.h"

#include <QFile>

namespace {

QString line(const ManagedObject* object, const QString& path)
{
    return QStringLiteral("%1 %2").arg(object->id().toString(), path);
}

// Asks the entity for its type, because addEvents() has to tell snapshots from other objects that
// cast to Event. A null object or one without an entity gives false.
bool isEntity(const ManagedObject* object, const char* name)
{
    return object && object->entity() && object->entity()->isOfType(QLatin1String(name), true);
}

// Events in folder order, each sub-folder walked where it stands.
void addEvents(const Folder* folder, QStringList& lines)
{
    for (WorkspaceItem* item : folder->items()) {
        if (auto* event = qobject_cast<Event*>(item); event && !isEntity(item, "Snapshot"))
            lines.append(line(event, event->objectPath()));
        else if (auto* sub = qobject_cast<Folder*>(item))
            addEvents(sub, lines);
    }
}

// Group buses pre-order with their inputs; input buses of events are left out.
void addBuses(const MixerGroup* group, QStringList& lines)
{
    for (MixerBus* bus : group->inputs()) {
        if (qobject_cast<MixerInput*>(bus))
            continue;
        // Added before the recursion, so a group's line precedes those of its inputs.
        lines.append(line(bus, bus->objectPath()));
        if (auto* sub = qobject_cast<MixerGroup*>(bus))
            addBuses(sub, lines);
    }
}

// Joins the folder names in the order ancestorFolders() returns them: folders A and B with
// snapshot C give "snapshot:/A/B/C", and no folders give "snapshot:/C".
QString snapshotPath(const WorkspaceItem* snapshot)
{
    QStringList parts;
    for (Folder* ancestor : snapshot->ancestorFolders())
        parts.append(ancestor->name());
    parts.append(snapshot->name());
    return QStringLiteral("snapshot:/") + parts.join(QLatin1Char('/'));
}

} // namespace

ExportGUIDsCommand::ExportGUIDsCommand(Workspace* workspace, QObject* parent)
    : WorkspaceCommand(workspace, parent)
{
}

// The command line branch does not look at the workspace, so doExecute() has to test it for null
// itself.
bool ExportGUIDsCommand::canExecute() const
{
    if (isCommandLineMode())
        return CommandLine::instance().isSet(CommandLine::ExportGuids);
    return workspace() != nullptr;
}

QStringList ExportGUIDsCommand::guidLines(Workspace* workspace)
{
    QStringList lines;
    if (auto* events = qobject_cast<Folder*>(workspace->masterEventFolder()))
        addEvents(events, lines);
    auto* mixer = qobject_cast<Mixer*>(workspace->mixer());
    if (mixer) {
        if (MixerMaster* master = mixer->masterBus()) {
            // The master bus is added here with a fixed path, since addBuses() lists only what
            // lies beneath its argument.
            lines.append(line(master, QStringLiteral("bus:/")));
            addBuses(master, lines);
        }
        for (MixerVCA* vca : mixer->vcas())
            lines.append(line(vca, vca->objectPath()));
        // value(0) gives null for an empty list and qobject_cast passes null on, so a mixer
        // without a snapshot folder skips this section.
        if (auto* snapshots = qobject_cast<Folder*>(mixer->relationshipDestinations("snapshotList").value(0))) {
            for (WorkspaceItem* item : snapshots->descendantLeafItems()) {
                if (isEntity(item, "Snapshot"))
                    lines.append(line(item, snapshotPath(item)));
            }
        }
    }
    if (auto* banks = qobject_cast<MasterBankFolder*>(workspace->masterBankFolder())) {
        for (Bank* bank : banks->banks())
            lines.append(line(bank, bank->lookupPath()));
    }
    return lines;
}

QString ExportGUIDsCommand::writeGuidsFile(Workspace* workspace, const QString& filePath)
{
    // The earlier file stays until a complete new one takes its place.
    QByteArray bytes;
    // Line ends are added here, so the last line has one too.
    for (const QString& text : guidLines(workspace))
        bytes += (text + QStringLiteral("\r\n")).toUtf8();
    DurableFile file(filePath);
    // The chain stops at the first step that fails, so commit() is reached only after a successful
    // write.
    if (file.open() && file.write(bytes) && file.commit())
        return QString();
    return tr("Sarnel was unable to write the project's GUIDs to \"%1\".\n").arg(filePath)
        + tr("The system reported: %1").arg(file.reason()) + QLatin1Char('\n');
}

void ExportGUIDsCommand::doExecute()
{
    // Cleared first, so that the early return below leaves the command marked as failed.
    setSucceeded(false);
    if (!workspace())
        return;
    const QString filePath = workspace()->builtBanksDirectory().absoluteFilePath(QStringLiteral("GUIDs.txt"));
    const QStringList problems = workspace()->folderSettingProblems();
    // With any folder problem nothing is written, and the problems, one per line, become the error
    // text.
    const QString error = problems.isEmpty() ? writeGuidsFile(workspace(), filePath) : problems.join(QLatin1Char('\n'));
    const bool console = isCommandLineMode();
    if (error.isEmpty()) {
        if (console)
            printCommandLineText(tr("GUIDs exported successfully."));
        else
            ExtendedMessageBox::information(nullptr, tr("GUIDs Exported"),
                tr("Sarnel successfully exported the project's GUIDs to \"%1\".").arg(filePath));
    } else if (console) {
        printCommandLineError(tr("Export GUIDs Error"), error);
    } else {
        ExtendedMessageBox::warning(nullptr, tr("Error Exporting GUIDs"), error);
    }
    setSucceeded(error.isEmpty());
}
