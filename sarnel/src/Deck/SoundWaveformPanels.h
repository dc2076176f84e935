#pragma once

#include "Deck/DeckPanel.h"
#include "ManagedObjectPtr.h"

class AudioFile;
class AudioFileAuditionWidget;
class ButtonControl;
class EventSoundDeckWidget;
class ItemFrameGraphicsWidget;
class ManagedObjectSelectionModel;
class NumberBoxControl;
class ProgrammerSound;
class QGraphicsLinearLayout;
class QGraphicsProxyWidget;
class SingleSound;
class Sound;
class SoundTriggerControls;

// The waveform of one audio file, drawn and auditioned by the asset browser's audition strip;
// a drop of an audio file hands its path to the subclass, which sets it on its sound.
class WaveformGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit WaveformGraphicsWidget(QGraphicsItem* parent = nullptr);
    ~WaveformGraphicsWidget() override;

    Sound* sound() const;
    AudioFileAuditionWidget* auditionWidget() const { return mAudition; }
    QGraphicsProxyWidget* proxy() const { return mProxy; }
    AudioFile* shownAudioFile() const;
    // Imports the file at the path and makes it the sound's file, as one undo step.
    virtual void setAudioFileFromPath(const QString& path) = 0;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void setAudioFile(AudioFile* file);
    void setPitch(float pitch);
    void setVolume(float volume);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void setSound(Sound* sound);
    // Drops the connections from the previous sound and keeps the new one, passing on its
    // volume and pitch and following their changes.
    void followSound(Sound* sound);
    // The asset path of a dragged audio file of the sound's project, else the first local
    // file of the drag; empty when there is none.
    QString droppedPath(const QMimeData* data) const;

private:
    ManagedObjectPtr mSound;
    ManagedObjectSelectionModel* mSelection;
    AudioFileAuditionWidget* mAudition;
    QGraphicsProxyWidget* mProxy;
};

// The waveform of a single sound's audio file: a drop sets the file, a right click removes it.
class SingleSoundWaveformGraphicsWidget : public WaveformGraphicsWidget
{
    Q_OBJECT
public:
    explicit SingleSoundWaveformGraphicsWidget(QGraphicsItem* parent = nullptr);

    void setSingleSound(SingleSound* sound);
    void setAudioFileFromPath(const QString& path) override;

public slots:
    void clearAudioFile();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
};

// The waveform of a programmer sound's placeholder file.
class ProgrammerSoundWaveformGraphicsWidget : public WaveformGraphicsWidget
{
public:
    using WaveformGraphicsWidget::WaveformGraphicsWidget;

    void setProgrammerSound(ProgrammerSound* sound);
    void setAudioFileFromPath(const QString& path) override;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
};

// What one sound plays: a single sound's waveform, a programmer sound's placeholder or a nested
// event's contents, with the sound's trigger switches and its loop switch.
class WaveformDeckPanel : public DeckPanel
{
    Q_OBJECT
public:
    WaveformDeckPanel(Sound* sound, const QString& title, QGraphicsItem* parent = nullptr);
    ~WaveformDeckPanel() override;

    QObject* targetObject() const override;
    // Re-targets the whole panel; none leaves it empty.
    virtual void setSound(Sound* sound);
    Sound* sound() const;

    SoundTriggerControls* triggerControls() const { return mTriggerControls; }
    ButtonControl* loopButton() const { return mLoopButton; }
    ItemFrameGraphicsWidget* loopFrame() const { return mLoopFrame; }
    SingleSoundWaveformGraphicsWidget* singleSoundWaveform() const { return mSingleWaveform; }
    ProgrammerSoundWaveformGraphicsWidget* placeholderWaveform() const { return mPlaceholderWaveform; }
    EventSoundDeckWidget* eventDisplay() const { return mEventDisplay; }

protected:
    QGraphicsLinearLayout* topRow() const { return mTopRow; }

private:
    ManagedObjectPtr mSound;
    SoundTriggerControls* mTriggerControls;
    ButtonControl* mLoopButton;
    ItemFrameGraphicsWidget* mLoopFrame;
    QGraphicsLinearLayout* mTopRow;
    SingleSoundWaveformGraphicsWidget* mSingleWaveform;
    ProgrammerSoundWaveformGraphicsWidget* mPlaceholderWaveform;
    EventSoundDeckWidget* mEventDisplay;
};

// The sound panel beside a playlist: the playlist's current entry with its volume and pitch.
class MultiSoundWaveformDeckPanel : public WaveformDeckPanel
{
public:
    explicit MultiSoundWaveformDeckPanel(QGraphicsItem* parent = nullptr);

    // The unit's drawers belong to the multi sound.
    QObject* targetObject() const override { return nullptr; }
    void setSound(Sound* sound) override;
    NumberBoxControl* volumeBox() const { return mVolumeBox; }
    NumberBoxControl* pitchBox() const { return mPitchBox; }

private:
    NumberBoxControl* mVolumeBox = nullptr;
    NumberBoxControl* mPitchBox = nullptr;
};
