/*
 * Turns a list of audio file paths into events in a folder, with a small widget for choosing how.
 * The widget's click slots record the choices; the dialog reads the event type from a static value
 * and the additional option from the widget. Create closes the dialog, resolves each path to an
 * audio file, importing those the project lacks, and then builds the events. createEvent makes the
 * bare event for each of the three layouts, and placeSound puts a sound on one of its tracks.
 */
#include "EventCreationDialog.h"

#include "Commands/FolderPlacement.h"

#include "AppStyleProperties.h"
#include "AssetEdits.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioBin/ModelHelpers.h"
#include "AudioFile.h"
#include "ManagedObjectFactory.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include "Model/GroupTrack.h"
#include "Model/MultiSound.h"
#include "Model/NewObject.h"
#include "Model/Timeline.h"
#include "Model/Sound.h"
#include "PathUtilities.h"
#include "TextUtilities.h"
#include "UndoMacroScope.h"
#include "UndoManager.h"
#include "Workspace.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

int EventCreationOptionWidget::lastEventType = EventCreationOptionWidget::Event3D;
int EventCreationOptionWidget::lastAdditionalOption = EventCreationOptionWidget::EventPerAudioFile;

EventCreationOptionWidget::EventCreationOptionWidget(const QList<Event*>& defaultEvents, bool severalFiles,
                                                     QWidget* parent)
    : QWidget(parent)
    , mTypeButtons(new QButtonGroup(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new QLabel(tr("Event type:"), this));
    const auto addRadio = [&](QButtonGroup* group, const QString& text, int id) {
        auto* button = new QRadioButton(text, this);
        group->addButton(button, id);
        layout->addWidget(button);
        return button;
    };
    addRadio(mTypeButtons, tr("2D Event"), Event2D);
    addRadio(mTypeButtons, tr("3D Event"), Event3D);
    connect(mTypeButtons, &QButtonGroup::idClicked, this,
            &EventCreationOptionWidget::eventTypeSelectionChanged);
    if (!defaultEvents.isEmpty()) {
        QRadioButton* fromDefault = addRadio(mTypeButtons, tr("Default Event:"), DefaultEvent);
        mDefaultEvents = new QComboBox(this);
        mDefaultEvents->setEnabled(false);
        for (Event* event : defaultEvents)
            mDefaultEvents->addItem(event->name(), QVariant::fromValue<QObject*>(event));
        connect(mDefaultEvents, QOverload<int>::of(&QComboBox::activated), this,
                &EventCreationOptionWidget::defaultEventSelectionChanged);
        connect(fromDefault, &QRadioButton::toggled, mDefaultEvents, &QComboBox::setEnabled);
        layout->addWidget(mDefaultEvents);
    }
    // A remembered DefaultEvent cannot be offered when there are no default events, so 3D is
    // taken. The click below then also stores 3D as the last choice.
    const int type = lastEventType == DefaultEvent && defaultEvents.isEmpty() ? Event3D : lastEventType;
    // This has to be click() and not setChecked(), because idClicked is sent for clicks alone and
    // its slot fills mDefaultEvent. The connections and the filled combo box must therefore exist
    // before this point.
    if (QAbstractButton* button = mTypeButtons->button(type))
        button->click();
    layout->addSpacing(12);
    // With a single file the option buttons are not made: additionalOptionButtons() returns null
    // and mAdditionalOption keeps EventPerAudioFile, whatever an earlier dialog stored in
    // lastAdditionalOption.
    if (!severalFiles)
        return;
    layout->addWidget(new QLabel(tr("Addtional options:"), this));
    mOptionButtons = new QButtonGroup(this);
    addRadio(mOptionButtons, tr("Create a new event for each audio file"), EventPerAudioFile);
    addRadio(mOptionButtons, tr("Create a new event with one multi sound"), OneMultiSound);
    addRadio(mOptionButtons, tr("Create a new event with one track per audio file"), TrackPerAudioFile);
    connect(mOptionButtons, &QButtonGroup::idClicked, this,
            &EventCreationOptionWidget::additionalOptionChanged);
    // The button is looked up by position, not by id. The two agree because the buttons were added
    // in the order of their ids 0, 1 and 2, and a new option has to keep to that.
    if (QAbstractButton* button = mOptionButtons->buttons().value(lastAdditionalOption))
        button->click();
}

Event* EventCreationOptionWidget::chosenDefaultEvent() const
{
    return qobject_cast<Event*>(mDefaultEvent.data());
}

void EventCreationOptionWidget::eventTypeSelectionChanged(int id)
{
    // The default type takes whatever event the combo box shows at that moment, and another type
    // clears it. An index of -1 has no item data and gives null.
    if (id == DefaultEvent)
        defaultEventSelectionChanged(mDefaultEvents ? mDefaultEvents->currentIndex() : -1);
    else
        mDefaultEvent = nullptr;
    lastEventType = id;
}

void EventCreationOptionWidget::defaultEventSelectionChanged(int index)
{
    mDefaultEvent = mDefaultEvents ? mDefaultEvents->itemData(index).value<QObject*>() : nullptr;
}

void EventCreationOptionWidget::additionalOptionChanged(int id)
{
    mAdditionalOption = id;
    lastAdditionalOption = id;
}

// A negative index means the end of the folder: with 5 items in it, -1 becomes 5. The option
// widget starts without a parent and gets one once the tab page exists.
EventCreationDialog::EventCreationDialog(const QList<Event*>& defaultEvents, const QStringList& paths, Folder* folder,
                                         int index)
    : mPaths(paths)
    , mFolder(folder)
    , mIndex(index < 0 && folder ? folder->items().size() : index)
    , mOptions(new EventCreationOptionWidget(defaultEvents, paths.size() > 1))
{
    setWindowTitle(tr("Create Event"));
    setSizeGripEnabled(false);
    resize(555, 345);
    auto* grid = new QGridLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setStyleSheet(appStyleString(QStringLiteral("Preferences.TabWidget.StyleSheet")));
    grid->addWidget(tabs);
    auto* page = new QWidget(tabs);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    mOptions->setParent(page);
    layout->addWidget(mOptions);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* create = new QPushButton(tr("Create"), page);
    auto* cancel = new QPushButton(tr("Cancel"), page);
    buttons->addWidget(create);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    tabs->addTab(page, tr("Create"));
    // The dialog is closed before the work starts, so an import error box appears without it. Its
    // members are still there for createEvents() to read.
    connect(create, &QPushButton::clicked, this, [this] {
        accept();
        createEvents();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {

GroupTrack* firstGroupTrack(Event* event)
{
    const QList<GroupTrack*> tracks = event->groupTracks();
    return tracks.isEmpty() ? event->masterTrack() : tracks.first();
}

// A new sound placed on the track at the start of the event's timeline.
void placeSound(Module* sound, Event* event, AudioTrack* track, AudioFile* file, double length)
{
    sound->setAudioTrack(track);
    sound->setStart(0.0);
    // A multi sound has no file of its own, so the cast skips it; its entries were given their
    // files before this call.
    if (auto* single = qobject_cast<SingleSound*>(sound); single && file)
        single->setAudioFile(file);
    sound->setLength(length);
    sound->setParameter(event->timeline());
}

} // namespace

// Returns null when no event could be made, which each caller checks. If the chosen default event
// is missing or was deleted meanwhile, the guarded pointer reads as null and a new event is set up
// instead, with the 2D flag false.
Event* EventCreationDialog::createEvent(const QString& name, int index)
{
    Event* event = nullptr;
    ManagedObjectPtr made;
    if (EventCreationOptionWidget::lastEventType == EventCreationOptionWidget::DefaultEvent
        && mOptions->chosenDefaultEvent()) {
        event = mOptions->chosenDefaultEvent()->createFromDefault();
    } else {
        made = createNewObject(mFolder, QStringLiteral("Event"));
        event = qobject_cast<Event*>(made.data());
        ManagedObjectPtr workspace = singletonInstance<Workspace>(ManagedObjectFactory(mFolder->model()));
        if (event)
            event->setUpNewEvent(qobject_cast<Workspace*>(workspace.data()),
                                 EventCreationOptionWidget::lastEventType == EventCreationOptionWidget::Event2D);
    }
    if (!event)
        return nullptr;
    mFolder->insertItem(folderInsertIndex(mFolder->items(), event, index), event);
    // The wanted name is set first because uniqueName is given the event and no text. By then the
    // event is already in the folder.
    event->setName(name);
    event->setName(mFolder->uniqueName(event));
    return event;
}

void EventCreationDialog::createEventForAudioFile(AudioFile* file, int index)
{
    Event* event = createEvent(QFileInfo(file->fileName()).completeBaseName(), index);
    if (!event)
        return;
    ManagedObjectPtr sound = createNewObject(event, QStringLiteral("SingleSound"));
    if (auto* single = qobject_cast<SingleSound*>(sound.data()))
        placeSound(single, event, firstGroupTrack(event), file, file->length());
}

void EventCreationDialog::createEventWithMultiSound(const QList<AudioFile*>& files)
{
    Event* event = createEvent(tr("New Event"), mIndex);
    if (!event)
        return;
    ManagedObjectPtr made = createNewObject(event, QStringLiteral("MultiSound"));
    auto* multi = qobject_cast<MultiSound*>(made.data());
    if (!multi)
        return;
    // Lengths of 1.5, 4.0 and 2.5 give the multi sound a length of 4.0, so the longest entry fits.
    // An entry that could not be made is skipped and does not count.
    double longest = 0.0;
    for (AudioFile* file : files) {
        ManagedObjectPtr entry = createNewObject(multi, QStringLiteral("SingleSound"));
        auto* single = qobject_cast<SingleSound*>(entry.data());
        if (!single)
            continue;
        single->setAudioFile(file);
        multi->addSound(single);
        longest = std::max(longest, file->length());
    }
    placeSound(multi, event, firstGroupTrack(event), nullptr, longest);
}

void EventCreationDialog::createEventWithTrackPerAudioFile(const QList<AudioFile*>& files)
{
    Event* event = createEvent(tr("New Event"), mIndex);
    if (!event)
        return;
    QList<GroupTrack*> tracks;
    // The exact class name is compared, so tracks of a derived class are left out, which a
    // qobject_cast would let through.
    for (GroupTrack* track : event->groupTracks()) {
        if (qstrcmp(track->metaObject()->className(), "GroupTrack") == 0)
            tracks << track;
    }
    // With 2 usable tracks and 5 files, 3 tracks are added. Afterwards tracks.at(i) is valid for
    // each file; when there are more tracks than files, the first ones are used.
    while (tracks.size() < files.size()) {
        GroupTrack* added = event->addGroupTrack(QString());
        if (!added)
            return;
        tracks << added;
    }
    for (int i = 0; i < files.size(); ++i) {
        ManagedObjectPtr sound = createNewObject(event, QStringLiteral("SingleSound"));
        if (auto* single = qobject_cast<SingleSound*>(sound.data()))
            placeSound(single, event, tracks.at(i), files.at(i), files.at(i)->length());
    }
}

void EventCreationDialog::createEvents()
{
    if (!mFolder)
        return;
    MasterAssetFolder* master = MasterAssetFolder::existingInstance(mFolder->model());
    if (!master)
        return;
    const int option = mOptions->additionalOption();
    // The count serves the wording: 3 files give 3 with an event per file, and 1 with either of
    // the other options.
    const int events = option != EventCreationOptionWidget::EventPerAudioFile ? 1 : mPaths.size();
    // The macro stays open until the function returns, so imports and new events are undone
    // together. A failed import returns early, before any event is built, and the files imported
    // ahead of it belong to the same step.
    UndoMacroScope macro(pluralize(tr("New Event"), events));
    QList<AudioFile*> files;
    for (const QString& path : mPaths) {
        auto* file = qobject_cast<AudioFile*>(master->findAsset(path, false));
        if (!file) {
            QStringList errors;
            const bool inside = isPathInsideDirectory(path, master->assetsFolder());
            file = master->importAudioFile(path, QString(), errors);
            if (file)
                UndoManager::instance()->push(master->model(), new AssetImportEdit(file, !inside, QString()));
            if (!file) {
                QMessageBox box(QMessageBox::NoIcon, tr("Error Creating %1").arg(pluralize(tr("Event"), events)),
                                errors.join(QLatin1Char(' ')));
                box.exec();
                return;
            }
        }
        files << file;
    }
    if (option == EventCreationOptionWidget::OneMultiSound) {
        createEventWithMultiSound(files);
    } else if (option == EventCreationOptionWidget::TrackPerAudioFile) {
        createEventWithTrackPerAudioFile(files);
    } else {
        // Each file takes the next place: starting at 5, three files go to 5, 6 and 7. The number
        // advances even when an event could not be made.
        int index = mIndex;
        for (AudioFile* file : files)
            createEventForAudioFile(file, index++);
    }
}
