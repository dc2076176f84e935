/*
 * Deletes, copies and pastes selected objects, and asks which targets of a copy to all may be
 * overwritten. The commands take their text and enabled state from the entities of the selected
 * objects, and doExecute then acts on that same selection. copyCategory is the rule for what can
 * be copied together, while identifiableObject gates the id and path commands. CopyPasteCommand
 * builds the same copy data as CopyCommand, but hands it straight to the paste code and not to the
 * clipboard.
 */
#include "CopyCommands.h"

#include "Commands/EntityKind.h"
#include "Commands/PasteReport.h"
#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectCopyMimeData.h"
#include "Model/Runtime/RuntimePathSource.h"
#include "Model/WorkspaceItem.h"
#include "ObjectCopyResult.h"
#include "ObjectPasteContext.h"
#include "UndoMacroScope.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

// The one selected object whose id or path can be copied, else null.
ManagedObject* identifiableObject(const QList<ManagedObject*>& objects)
{
    // first() must not be called on an empty list, so this test guards it as well as refusing a
    // multiple selection.
    if (objects.size() != 1)
        return nullptr;
    ManagedObject* object = objects.first();
    // Snapshot and Event must match exactly, so objects of derived entities do not qualify, while
    // the other tests accept derived ones. That is why MixerInput has to be ruled out separately
    // from the buses.
    const bool identifiable = isExactlyOfEntity(object, "Snapshot") || isExactlyOfEntity(object, "Event")
        || (isOfEntity(object, "MixerBus") && !isOfEntity(object, "MixerInput")) || isOfEntity(object, "MixerVCA") || isOfEntity(object, "Bank");
    return identifiable ? object : nullptr;
}

void putTextOnClipboard(const QString& text)
{
    // The clipboard takes ownership of the QMimeData, so it is allocated here and not deleted.
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QStringLiteral("text/plain; charset=system"), text.toUtf8());
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

const char* const listStyleSheet
    = "QAbstractScrollArea { background: #333333; border: none; }     QScrollBar:vertical { border: none; "
      "padding-left: 3px; background: black; width: 11px; margin: 0px; }     QScrollBar::handle:vertical { "
      "border-radius: 4px; min-height:20px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #eaeaea, "
      "stop:1 #c4c4c4); }     QScrollBar::add-line:vertical { height: 0px; width: 0px; }     "
      "QScrollBar::sub-line:vertical { height: 0px; width: 0px; }     QScrollBar:horizontal { border: none; "
      "padding-top: 3px; background: black; height: 11px; margin: 0px; }     QScrollBar::handle:horizontal { "
      "border-radius: 4px; min-width:20px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #eaeaea, "
      "stop:1 #c4c4c4); }     QScrollBar::add-line:horizontal { height: 0px; width: 0px; }     "
      "QScrollBar::sub-line:horizontal { height: 0px; width: 0px; }";

} // namespace

// bankAssignments maps an event to the bank it was selected under; an event selected under two
// banks has two entries.
DeleteOrRemoveFromBankCommand::DeleteOrRemoveFromBankCommand(
    const QList<ManagedObject*>& objects, const QMultiMap<ManagedObject*, ManagedObject*>& bankAssignments)
    : SelectionCommand(objects)
    , mBankAssignments(bankAssignments)
{
}

// Removal needs a selection of events only, and exactly those events must have assignments. With A
// and B selected but only A assigned, the sets {A, B} and {A} differ, so the command reads
// "Delete", which canDelete then refuses.
bool DeleteOrRemoveFromBankCommand::isRemoval() const
{
    if (objects().isEmpty())
        return false;
    for (ManagedObject* object : objects()) {
        if (!isExactlyOfEntity(object, "Event"))
            return false;
    }
    const QList<ManagedObject*> keys = mBankAssignments.uniqueKeys();
    return QSet<ManagedObject*>(objects().begin(), objects().end()) == QSet<ManagedObject*>(keys.begin(), keys.end());
}

// True when at least one object is neither an event nor a master bank. Two events, a master bank
// and a bank give 4 - 2 = 2 against 1, so there is something to delete; without the bank it is 3 -
// 2 = 1 against 1 and there is not.
bool DeleteOrRemoveFromBankCommand::canDelete() const
{
    int events = 0;
    int masterBanks = 0;
    for (ManagedObject* object : objects()) {
        events += isOfEntity(object, "Event") ? 1 : 0;
        masterBanks += isOfEntity(object, "MasterBank") ? 1 : 0;
    }
    return objects().size() - events != masterBanks;
}

QString DeleteOrRemoveFromBankCommand::text() const
{
    return isRemoval() ? tr("Remove") : tr("Delete");
}

bool DeleteOrRemoveFromBankCommand::canExecute() const
{
    return isRemoval() || canDelete();
}

void DeleteOrRemoveFromBankCommand::doExecute()
{
    // Opened before any change, so that several removals or deletions undo together.
    UndoMacroScope macro(text());
    if (isRemoval()) {
        // Visits every event and bank pair, so an event selected under two banks is taken out of
        // both. The command holds its own map, which the relationship changes do not touch.
        for (auto assignment = mBankAssignments.cbegin(); assignment != mBankAssignments.cend(); ++assignment)
            assignment.value()->removeRelationshipDestination("events", assignment.key());
        return;
    }
    if (!canDelete())
        return;
    // canDelete also passes mixed selections, so the exclusions are tested again for each object.
    for (ManagedObject* object : objects()) {
        if (!isOfEntity(object, "MasterBank") && !isOfEntity(object, "Event"))
            object->deleteObject();
    }
}

// The first match decides, so a refusal must stand ahead of a wider test that would accept the
// object, as ProfilerRecordingMarker does before Marker. Group and return tracks share one
// category and can therefore be copied together.
QString copyCategory(const ManagedObject* object)
{
    if (isOfEntity(object, "AutomationCurve"))
        return QStringLiteral("AutomationCurve");
    if (isExactlyOfEntity(object, "GroupTrack"))
        return QStringLiteral("AudioTrack");
    if (isOfEntity(object, "MixerBusFader"))
        return QString();
    if (isOfEntity(object, "MixerEffect"))
        return QStringLiteral("MixerEffect");
    if (isOfEntity(object, "Module"))
        return QStringLiteral("Module");
    if (isOfEntity(object, "ReturnTrack"))
        return QStringLiteral("AudioTrack");
    if (isOfEntity(object, "Snapshot"))
        return QStringLiteral("Snapshot");
    if (isOfEntity(object, "WorkspaceItem")) {
        // Climbs the folder chain to its top, where value(0) gives null and ends the loop. An item
        // at any depth below a ProfilerSessionFolder is refused, as is such a folder itself.
        const ManagedObject* top = object;
        while (ManagedObject* above = top->relationshipDestinations("folder").value(0))
            top = above;
        return isOfEntity(top, "ProfilerSessionFolder") ? QString() : QStringLiteral("WorkspaceItem");
    }
    if (isOfEntity(object, "ProfilerRecordingMarker"))
        return QString();
    if (isOfEntity(object, "Marker"))
        return QStringLiteral("Marker");
    return QString();
}

QString CopyCommand::text() const
{
    // Tested first because the loop below would pass an empty selection as being all curves.
    if (objects().isEmpty())
        return QStringLiteral("Copy");
    for (ManagedObject* object : objects()) {
        if (!isOfEntity(object, "AutomationCurve"))
            return QStringLiteral("Copy");
    }
    return QStringLiteral("Copy Curve");
}

bool CopyCommand::canExecute() const
{
    if (objects().isEmpty())
        return false;
    // The first object sets the category the others must match. An empty category is refused here,
    // since a selection of uncopyable objects would otherwise agree with itself.
    const QString category = copyCategory(objects().first());
    if (category.isEmpty())
        return false;
    for (ManagedObject* object : objects()) {
        // An object missing what it depends on (an instrument's event, an effect's plug-in) is
        // invalid: the copy would leave it out.
        if (copyCategory(object) != category || object->isMissing())
            return false;
    }
    return true;
}

void CopyCommand::doExecute()
{
    QGuiApplication::clipboard()->setMimeData(new ManagedObjectCopyMimeData(objects()), QClipboard::Clipboard);
}

QString CopyGuidCommand::text() const
{
    return QStringLiteral("Copy GUID");
}

bool CopyGuidCommand::canExecute() const
{
    return identifiableObject(objects()) != nullptr;
}

void CopyGuidCommand::doExecute()
{
    // canExecute admits a single object, so one text is put on the clipboard.
    for (ManagedObject* object : objects())
        putTextOnClipboard(object->id().toString());
}

QString CopyPathCommand::text() const
{
    return QStringLiteral("Copy Path");
}

bool CopyPathCommand::canExecute() const
{
    return identifiableObject(objects()) != nullptr;
}

void CopyPathCommand::doExecute()
{
    for (ManagedObject* object : objects())
        putTextOnClipboard(runtimePathOf(object));
}

// The source and the report are not owned and must still exist when the command runs; if either is
// null, doExecute does nothing.
CopyPasteCommand::CopyPasteCommand(
    ManagedObject* source, PasteDestination* destination, const QString& text, PasteReport* report)
    : PasteCommand(destination)
    , mSource(source)
    , mText(text)
    , mReport(report)
{
}

QList<ManagedObject*> CopyPasteCommand::sourceObjects() const
{
    return mSource ? QList<ManagedObject*> { mSource } : QList<ManagedObject*>();
}

void CopyPasteCommand::doExecute()
{
    if (!mSource || !mReport)
        return;
    // The result comes from this object's paste context, so the copy data stays in scope until
    // paste has returned.
    ManagedObjectCopyMimeData copy({ mSource });
    paste(copy.pasteContext()->result(), mReport);
    setSucceeded(!mReport->isCancelled());
}

CopyToAllDialog::CopyToAllDialog(const QStringList& names, const QString& targetNoun, const QString& title,
    const QString& conflictPhrase, const QString& conflictNoun, QWidget* parent)
    : QDialog(parent)
    , mNames(names)
    , mList(new QListWidget(this))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    // Keeps the dialog at the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Nouns and verb follow the number of names: for the noun "track", one name gives "The
    // following track already has" and two give "The following tracks already have".
    const bool several = names.size() >= 2;
    const QString plural = several ? QStringLiteral("s") : QString();
    // One arg call fills all four markers in a single pass, so a percent sign inside a value is
    // not taken for a marker.
    auto* label = new QLabel(tr("The following %1 already %2 %3. Do you wish to overwrite the existing %4?")
                                 .arg(targetNoun + plural, several ? QStringLiteral("have") : QStringLiteral("has"),
                                     conflictPhrase, conflictNoun + plural),
        this);
    layout->addWidget(label);
    mList->setStyleSheet(QString::fromLatin1(listStyleSheet));
    for (const QString& name : names) {
        // Giving the list as parent appends the item, so rows keep the order of the names. Setting
        // a check state is what makes the box appear, and with all of them unticked, accepting at
        // once selects nothing.
        auto* item = new QListWidgetItem(name, mList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(mList);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    auto* overwrite = new QPushButton(tr("Overwrite"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    connect(overwrite, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(overwrite);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

QStringList CopyToAllDialog::checkedNames() const
{
    QStringList checked;
    for (const int row : checkedRows())
        checked.append(mList->item(row)->text());
    return checked;
}

// The list is filled in order and not sorted here, so a row is also the index into the names given
// to the constructor.
QList<int> CopyToAllDialog::checkedRows() const
{
    QList<int> rows;
    for (int row = 0; row < mList->count(); ++row) {
        if (mList->item(row)->checkState() == Qt::Checked)
            rows.append(row);
    }
    return rows;
}
