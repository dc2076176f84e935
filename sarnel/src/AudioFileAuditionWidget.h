#pragma once

#include <QBasicTimer>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class AudioFile;
class ElidedPathLabel;
class ManagedObject;
class ManagedObjectSelectionModel;
class QLabel;
class SimpleButton;
class SoundSystem;
class TallixDownloader;

namespace Zevo {
class Channel;
class Sound;
class System;
}

// One audio file's waveform with a play head, played through the tool's engine so that the
// user can listen to an asset. With the editor setting "compressedAudioFilePlayback" on, the
// file is first encoded with the active platform's settings into a one-sound container and
// that container plays instead. A click plays from the clicked place; a drag scrubs.
class AudioFileWaveformWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AudioFileWaveformWidget(QWidget* parent = nullptr);
    ~AudioFileWaveformWidget() override;

    AudioFile* audioFile() const { return mAudioFile; }
    void setAudioFile(AudioFile* file);
    void setPlaceholderText(const QString& text);
    QString placeholderText() const { return mPlaceholderText; }
    // Whether the last paint drew the placeholder text: no waveform is drawn for a file that is not
    // on disk or not readable as audio.
    bool drewPlaceholderText() const { return mPicture.isNull(); }

    void startPlayback();
    void setPaused(bool paused);
    // Moves the play head to the widget x coordinate (and the channel with it).
    void seekToX(int x);

    float volume() const { return mVolume; }
    // Decibels; -80 and below mute.
    void setVolume(float decibels);
    float pitch() const { return mPitch; }
    // Semitones.
    void setPitch(float semitones);

    // Play head and file length in milliseconds; the length is 1 while unknown.
    unsigned int position() const { return mPosition; }
    unsigned int length() const { return mLength; }
    // The playing channel, or null.
    Zevo::Channel* channel() const { return mChannel; }
    // The compressed preview while one plays, else a null text.
    QString previewPath() const { return mPreviewPath; }

    // Encodes the file at `path` into a temporary one-sound container for the active platform
    // and keeps it as the preview; false (after telling the user, unless cancelled) otherwise.
    bool compressForAudition(const QString& path);

public slots:
    void togglePlayState();
    void stopPlayback();
    void refreshWaveFormDisplay();
    void applyLoopMode(bool loop);

signals:
    void playStateChanged(bool playing);
    void playPositionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Zevo::System* engine() const;
    SoundSystem* soundSystem() const;
    void updatePlayPosition();
    void applyVolume();
    void applyPitch();
    void showPlaybackError(const QString& path, int result);

    QString mPlaceholderText;
    // Cleared when the file goes away.
    AudioFile* mAudioFile = nullptr;
    Zevo::Channel* mChannel = nullptr;
    Zevo::Sound* mSound = nullptr;
    float mVolume = 0.0f;
    float mPitch = 0.0f;
    unsigned int mPosition = 0;
    unsigned int mLength = 1;
    QPixmap mPicture;
    QBasicTimer mTimer;
    QString mPreviewPath;
    // Held open and locked while the preview is there, so that another start of the tool, which removes
    // what killed auditions left, leaves it alone.
    int mPreviewHold = -1;
    // The sound system the old file's connections were made to.
    QPointer<SoundSystem> mConnectedSoundSystem;
};

// The audition strip under a browser: follows the current object of a selection model and,
// for an audio file, shows its path, rate and channels, its waveform player, the play, loop
// and compressed-preview buttons and the play position over the length.
class AudioFileAuditionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AudioFileAuditionWidget(ManagedObjectSelectionModel* selection, QWidget* parent = nullptr);

    AudioFile* audioFile() const { return mAudioFile; }
    void setAudioFile(AudioFile* file);
    void setPlaceholderText(const QString& text);
    void setPitch(float semitones);
    void setVolume(float decibels);

    AudioFileWaveformWidget* player() const { return mPlayer; }
    ElidedPathLabel* pathLabel() const { return mPathLabel; }
    QLabel* positionLabel() const { return mPositionLabel; }
    QLabel* formatLabel() const { return mFormatLabel; }
    QLabel* lengthLabel() const { return mLengthLabel; }
    SimpleButton* playButton() const { return mPlayButton; }
    SimpleButton* loopButton() const { return mLoopButton; }
    SimpleButton* compressButton() const { return mCompressButton; }
    QString placeholderText() const { return mPlaceholderText; }

public slots:
    void setAudioFileFromCurrent(ManagedObject* object);
    void updateAudioFileDisplay();
    // The labels and buttons, shown for a file on disk that reads as audio, or the placeholder
    // saying that the file cannot be read.
    void showFileState();
    void updateTimeCodeLabel();
    void togglePlayback();
    void updateIODownloadProgress(int bytes, int total);
    void ioDownloadCompleted();

private:
    void disconnectDownloader(TallixDownloader* downloader);

    AudioFile* mAudioFile = nullptr;
    AudioFileWaveformWidget* mPlayer = nullptr;
    ElidedPathLabel* mPathLabel = nullptr;
    QLabel* mPositionLabel = nullptr;
    QLabel* mFormatLabel = nullptr;
    QLabel* mLengthLabel = nullptr;
    SimpleButton* mPlayButton = nullptr;
    SimpleButton* mLoopButton = nullptr;
    SimpleButton* mCompressButton = nullptr;
    QString mPlaceholderText;
};
