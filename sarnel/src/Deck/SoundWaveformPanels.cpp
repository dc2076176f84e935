/*
 * Shows the audio behind a sound and turns dropped files into edits of that sound. The panel
 * passes its sound to the one of three displays that fits its type. A waveform puts the sound's
 * file into its own selection model, which the audition widget works from, and follows the sound's
 * signals. A drop goes the long way round: the file is imported and set on the sound, and the
 * sound's signal then brings it to the waveform. Changing the sound must drop the old connections
 * before the stored pointer is replaced.
 */
#include "Deck/SoundWaveformPanels.h"

#include "AssetBrowser/AssetCommands.h"
#include "AudioBin/AssetTreeModel.h"
#include "AudioFile.h"
#include "AudioFileAuditionWidget.h"
#include "Commands/ProjectOf.h"
#include "Controls/TwoColumnGraphicsLayout.h"
#include "Deck/DeckControls.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/SoundTriggerControls.h"
#include "EventEditor/EventSoundDeckWidget.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "ManagedObjectDragDropMimeData.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/EventSound.h"
#include "Model/Sound.h"
#include "Panels/PanelLayouts.h"
#include "PropertyAccessor.h"
#include "UndoMacroScope.h"

#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

const char* const kDropText = "Drop audio file here";

// Imports one file for the sound's project; the files it brought, none when nothing came.
QList<AudioFile*> importForSound(Sound* sound, const QString& path)
{
    // A null sound, a sound without a project workspace and an import that cannot run all give an
    // empty list, so callers need a single isEmpty() test.
    Workspace* workspace = sound ? projectWorkspaceOf(sound) : nullptr;
    if (!workspace)
        return {};
    ImportAudioFilesCommand import(workspace, {path}, QString());
    if (!import.canExecute())
        return {};
    import.execute();
    return import.importedAudioFiles();
}

} // namespace

// Waveform base

WaveformGraphicsWidget::WaveformGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mSelection(new ManagedObjectSelectionModel(this))
    , mAudition(new AudioFileAuditionWidget(mSelection))
    , mProxy(new QGraphicsProxyWidget(this))
{
    setPreferredWidth(500);
    auto* grid = new QGraphicsGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    mAudition->setAttribute(Qt::WA_OpaquePaintEvent);
    mProxy->setWidget(mAudition);
    // The proxy refuses drops so that they reach this item's own drag handlers instead of the
    // embedded widget.
    mProxy->setAcceptDrops(false);
    grid->addItem(mProxy, 0, 0);
    setLayout(grid);
    mAudition->setPlaceholderText(QString::fromLatin1(kDropText));
    setAcceptDrops(true);
}

WaveformGraphicsWidget::~WaveformGraphicsWidget() = default;

Sound* WaveformGraphicsWidget::sound() const
{
    return qobject_cast<Sound*>(mSound.data());
}

AudioFile* WaveformGraphicsWidget::shownAudioFile() const
{
    return qobject_cast<AudioFile*>(mSelection->current());
}

void WaveformGraphicsWidget::setSound(Sound* sound)
{
    // Stores the sound without listening to it; followSound() is the one that connects and takes
    // over pitch and volume.
    mSound = sound;
}

void WaveformGraphicsWidget::followSound(Sound* sound)
{
    // This cuts each connection from the old sound to this widget, those made by subclasses
    // included. It has to precede the assignment, because sound() reads mSound.
    if (Sound* previous = this->sound())
        disconnect(previous, nullptr, this, nullptr);
    mSound = sound;
    if (!sound)
        return;
    connect(sound, &Sound::pitchChanged, this, &WaveformGraphicsWidget::setPitch);
    connect(sound, &Sound::volumeChanged, this, &WaveformGraphicsWidget::setVolume);
    // The signals tell only of later changes, so the current values are handed over once here.
    // With a null sound the widget keeps the last ones.
    setVolume(sound->volume());
    setPitch(sound->pitch());
}

void WaveformGraphicsWidget::setAudioFile(AudioFile* file)
{
    // Emptying the selection first keeps the previous file from staying selected beside the new
    // one.
    mSelection->clearCurrentAndSelection();
    mSelection->setCurrent(file);
}

void WaveformGraphicsWidget::setPitch(float pitch)
{
    mAudition->setPitch(pitch);
}

void WaveformGraphicsWidget::setVolume(float volume)
{
    mAudition->setVolume(volume);
}

void WaveformGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawRoundedRect(rect(), 4, 4);
    painter->restore();
}

void WaveformGraphicsWidget::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    // Each drag is accepted as a copy without a look at its content; dropEvent() decides whether
    // it holds a usable path.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

QString WaveformGraphicsWidget::droppedPath(const QMimeData* data) const
{
    Sound* followed = sound();
    auto* objects = qobject_cast<const ManagedObjectDragDropMimeData*>(data);
    const QList<ManagedObject*> dragged = objects ? objects->objects() : QList<ManagedObject*>();
    // The first dragged object stands for the whole drag when the models are compared. Within the
    // same model the first audio file wins, and a drag without one gives an empty path, with no
    // look at its URLs. A drag from another model goes on to the URL branch.
    if (!dragged.isEmpty() && followed && dragged.first()->model() == followed->model()) {
        for (ManagedObject* object : dragged) {
            if (auto* file = qobject_cast<AudioFile*>(object))
                return file->assetPath();
        }
        return QString();
    }
    if (data->hasUrls())
        return localFilePathsFromUrls(data->urls()).value(0);
    return QString();
}

void WaveformGraphicsWidget::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    if (!acceptDrops() || !sound())
        return;
    const QString path = droppedPath(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // The import may ask the user; it runs once the drag has ended.
    QPointer<WaveformGraphicsWidget> self(this);
    // The path is captured by value because the event is gone when the timer fires, and the
    // QPointer covers a widget deleted in between. The sound is read afresh at that time, so the
    // file goes to the sound followed then.
    QTimer::singleShot(0, [self, path] {
        if (self)
            self->setAudioFileFromPath(path);
    });
}

// Single sound

SingleSoundWaveformGraphicsWidget::SingleSoundWaveformGraphicsWidget(QGraphicsItem* parent)
    : WaveformGraphicsWidget(parent)
{
    // There is no sound yet, so the base class's drop hint and its readiness for drops are
    // withdrawn until setSingleSound() brings one.
    auditionWidget()->setPlaceholderText(QString());
    setAcceptDrops(false);
}

void SingleSoundWaveformGraphicsWidget::setSingleSound(SingleSound* sound)
{
    // These connections are undone before followSound(), after which sound() would already name
    // the new sound.
    if (auto* previous = qobject_cast<SingleSound*>(this->sound())) {
        disconnect(previous, &SingleSound::audioFileAdded, this, &WaveformGraphicsWidget::setAudioFile);
        disconnect(previous, &SingleSound::audioFileRemoved, this, &SingleSoundWaveformGraphicsWidget::clearAudioFile);
    }
    followSound(sound);
    if (sound) {
        connect(sound, &SingleSound::audioFileAdded, this, &WaveformGraphicsWidget::setAudioFile);
        connect(sound, &SingleSound::audioFileRemoved, this, &SingleSoundWaveformGraphicsWidget::clearAudioFile);
    }
    auditionWidget()->setPlaceholderText(sound ? QString::fromLatin1(kDropText) : QString());
    setAcceptDrops(sound != nullptr);
    // Comes last and shows the present file, as the signals report only later changes. Null clears
    // the display.
    setAudioFile(sound ? sound->audioFile() : nullptr);
}

void SingleSoundWaveformGraphicsWidget::clearAudioFile()
{
    // audioFileRemoved gets a slot of its own because the display must go empty, whatever the
    // signal carries.
    setAudioFile(nullptr);
}

void SingleSoundWaveformGraphicsWidget::setAudioFileFromPath(const QString& path)
{
    // Holds the sound through the import, which may ask the user and so let other code run before
    // the file is set.
    ManagedObjectPtr keep(sound());
    auto* single = qobject_cast<SingleSound*>(keep.data());
    if (!single)
        return;
    const QList<AudioFile*> files = importForSound(single, path);
    if (files.isEmpty())
        return;
    // The macro opens only after the import brought something, so a cancelled one leaves no empty
    // undo step. Just the first file is used, and the offset goes back to 0 in the same step
    // because the old one belonged to the previous audio.
    UndoMacroScope scope(QStringLiteral("Set Sound"));
    single->setAudioFile(files.value(0));
    single->setTimelockedOffset(0.0);
}

void SingleSoundWaveformGraphicsWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    auto* single = qobject_cast<SingleSound*>(sound());
    if (!single || !single->audioFile())
        return;
    event->accept();
    QMenu menu;
    // The action captures a plain pointer. It runs inside exec(), and this holder lasts until
    // after that, so the sound outlives the open menu.
    ManagedObjectPtr keep(single);
    menu.addAction(tr("Remove Audio File"), [single] {
        UndoMacroScope scope(QStringLiteral("Remove Audio File"));
        single->setAudioFile(nullptr);
    });
    menu.exec(event->screenPos());
}

// Programmer sound

void ProgrammerSoundWaveformGraphicsWidget::setProgrammerSound(ProgrammerSound* sound)
{
    // One signal is enough here, since placeholderChanged hands the new file straight to
    // setAudioFile(). Without a sound, drops stay enabled, but dropEvent() returns early because
    // sound() is null.
    if (auto* previous = qobject_cast<ProgrammerSound*>(this->sound()))
        disconnect(previous, &ProgrammerSound::placeholderChanged, this, &WaveformGraphicsWidget::setAudioFile);
    followSound(sound);
    if (!sound) {
        setAudioFile(nullptr);
        return;
    }
    connect(sound, &ProgrammerSound::placeholderChanged, this, &WaveformGraphicsWidget::setAudioFile);
    setAudioFile(sound->placeholder());
}

void ProgrammerSoundWaveformGraphicsWidget::setAudioFileFromPath(const QString& path)
{
    // As with a single sound, the holder spans the import; the placeholder is then set in an undo
    // step of its own.
    ManagedObjectPtr keep(sound());
    auto* programmer = qobject_cast<ProgrammerSound*>(keep.data());
    if (!programmer)
        return;
    const QList<AudioFile*> files = importForSound(programmer, path);
    if (files.isEmpty())
        return;
    UndoMacroScope scope(QStringLiteral("Set Placeholder"));
    programmer->setPlaceholder(files.value(0));
}

void ProgrammerSoundWaveformGraphicsWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    auto* programmer = qobject_cast<ProgrammerSound*>(sound());
    if (!programmer || !programmer->placeholder())
        return;
    event->accept();
    QMenu menu;
    // Keeps the programmer sound alive for the plain pointer in the action while the menu is open.
    ManagedObjectPtr keep(programmer);
    menu.addAction(QObject::tr("Remove Placeholder"), [programmer] {
        UndoMacroScope scope(QStringLiteral("Remove Placeholder"));
        programmer->setPlaceholder(nullptr);
    });
    menu.exec(event->screenPos());
}

// Sound panel

WaveformDeckPanel::WaveformDeckPanel(Sound* sound, const QString& title, QGraphicsItem* parent)
    : DeckPanel(title, parent)
    , mTriggerControls(new SoundTriggerControls)
    , mLoopButton(new ButtonControl(styleIcon(QStringLiteral("EventEditor.MultiTrack.Sound.LoopButton")), false))
    , mLoopFrame(nullptr)
    , mTopRow(new QGraphicsLinearLayout(Qt::Horizontal))
    , mSingleWaveform(new SingleSoundWaveformGraphicsWidget)
    , mPlaceholderWaveform(new ProgrammerSoundWaveformGraphicsWidget)
    , mEventDisplay(new EventSoundDeckWidget)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGraphicsGridLayout;
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setVerticalSpacing(3);
    // Column 0 takes the spare width and row 1 the spare height, so the displays grow with the
    // panel while the loop button and the top row keep their size.
    grid->setColumnStretchFactor(0, 2147483647);
    grid->setRowStretchFactor(1, 2147483647);

    mTopRow->setContentsMargins(0, 0, 0, 0);
    mTopRow->setSpacing(3);
    // The stretch at the front pushes the trigger controls, and whatever a derived panel appends
    // to this row, to the right.
    mTopRow->addStretch();
    mTopRow->addItem(mTriggerControls);
    mTopRow->setAlignment(mTriggerControls, Qt::AlignVCenter);
    addChild(mTriggerControls);
    grid->addItem(mTopRow, 0, 0);

    addChild(mLoopButton);
    mLoopButton->setToolTip(tr("Loop Sound"));
    mLoopFrame = new ItemFrameGraphicsWidget(mLoopButton);
    grid->addItem(mLoopFrame, 0, 1);

    auto* displays = new QGraphicsLinearLayout(Qt::Horizontal);
    displays->setContentsMargins(0, 0, 0, 0);
    // All three displays sit in the same row; setSound() leaves exactly one of them visible.
    displays->addItem(mSingleWaveform);
    displays->addItem(mPlaceholderWaveform);
    displays->addItem(mEventDisplay);
    grid->addItem(displays, 1, 0, 1, 2);

    layout->addItem(grid);
    setLayout(layout);
    setMinimumHeight(178);
    // Has to come last, because it uses mLoopFrame, which is null until the loop button has been
    // framed. The qualified name picks this class's version, as a derived panel's own members do
    // not exist yet.
    WaveformDeckPanel::setSound(sound);
}

WaveformDeckPanel::~WaveformDeckPanel() = default;

QObject* WaveformDeckPanel::targetObject() const
{
    return mSound.data();
}

Sound* WaveformDeckPanel::sound() const
{
    return qobject_cast<Sound*>(mSound.data());
}

void WaveformDeckPanel::setSound(Sound* sound)
{
    mSound = sound;
    mTriggerControls->setModule(sound);

    auto* single = qobject_cast<SingleSound*>(sound);
    auto* programmer = qobject_cast<ProgrammerSound*>(sound);
    auto* nested = qobject_cast<EventSound*>(sound);
    // Looping is offered for single and programmer sounds only. For a nested event or a null sound
    // the button loses its accessor and its frame is hidden, and sound is not dereferenced.
    const bool loops = single || programmer;
    mLoopFrame->setVisible(loops);
    mLoopButton->setPropertyAccessor(loops ? sound->createPropertyAccessor("looping", nullptr) : nullptr);

    mPlaceholderWaveform->setProgrammerSound(programmer);
    mPlaceholderWaveform->setVisible(programmer != nullptr);
    mEventDisplay->setEventSound(nested);
    mEventDisplay->setVisible(nested != nullptr);
    mSingleWaveform->setSingleSound(single);
    // This display is also the fallback: with a null sound, or one of another type, single is null
    // and an empty waveform without a drop hint is shown.
    mSingleWaveform->setVisible(!programmer && !nested);
}

// Sound panel of a playlist

MultiSoundWaveformDeckPanel::MultiSoundWaveformDeckPanel(QGraphicsItem* parent)
    : WaveformDeckPanel(nullptr, QObject::tr("Sound"), parent)
{
    QFont font;
    font.setPixelSize(10);
    // Labels and boxes are appended to the base panel's top row in the order of the calls below,
    // so they follow the trigger controls.
    const auto addLabel = [this, &font](const QString& text) {
        SimpleLabelGraphicsItem* label = newSmallLabel(text);
        label->setLabelFont(font);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        topRow()->addItem(label);
        topRow()->setAlignment(label, Qt::AlignVCenter);
    };
    const auto addBox = [this](const QString& colorKey) {
        NumberBoxControl* box = createNumberBoxControl(styleColor(colorKey), 0);
        addChild(box);
        box->setContentsMargins(2, 0, 2, 0);
        topRow()->addItem(box);
        topRow()->setAlignment(box, Qt::AlignVCenter);
        return box;
    };
    addLabel(QObject::tr("Volume"));
    mVolumeBox = addBox(QStringLiteral("MixerDialBezel.GainParameterColor"));
    addLabel(QObject::tr("Pitch"));
    mPitchBox = addBox(QStringLiteral("MixerDialBezel.TimeParameterColor"));
}

void MultiSoundWaveformDeckPanel::setSound(Sound* sound)
{
    WaveformDeckPanel::setSound(sound);
    // Without the boxes there is nothing to bind. The constructor makes the pitch box right after
    // the volume box, so one test stands for both.
    if (!mVolumeBox)
        return;
    // A null sound takes the accessors away, so the boxes no longer edit the sound shown before.
    mVolumeBox->setPropertyAccessor(sound ? sound->createPropertyAccessor("volume", nullptr) : nullptr);
    mPitchBox->setPropertyAccessor(sound ? sound->createPropertyAccessor("pitch", nullptr) : nullptr);
}
