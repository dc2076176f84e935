/*
 * Draws the waveform of one audio file, plays it through the engine, and wraps that player in a
 * strip with path, format, time and toggle buttons. The strip hands its file to the player, which
 * streams either the file itself or, when the editor setting asks for it, a compressed preview
 * built for that one playback. A channel, its sound and the preview file live from startPlayback
 * to stopPlayback, so each path that ends playback goes through stopPlayback. A timer polls the
 * channel while it exists; position and play state travel back to the strip as signals, and the
 * buttons follow those signals or the editor settings.
 */
#include "AudioFileAuditionWidget.h"

#include "AboutBox.h"
#include "AppStyleProperties.h"
#include "AudioFile.h"
#include "BankBuilderThread.h"
#include "EditorSettings.h"
#include "Entity.h"
#include "Framework/ElidedPathLabel.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "Framework/SimpleButton.h"
#include "Framework/UserDataPath.h"
#include "ManagedObjectSelectionModel.h"
#include "TallixDownloader.h"
#include "TimeDisplay.h"
#include "Model.h"
#include "Model/EncodingSetting.h"
#include "Model/Encodable.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/ProjectSettings.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include "vqzbank.h"
#include "zevo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressDialog>
#include <QTemporaryFile>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <utility>

namespace {

// Playback is polled, not reported by the engine: at 25 ms the playhead moves about 40 times a
// second, and the end of a sound is noticed within one tick.
constexpr int kPositionUpdateMilliseconds = 25;
// The engine's result for a text that did not fit its buffer.
constexpr int kTruncatedResult = 65;

void warn(const QString& title, const QString& text)
{
    QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

} // namespace

AudioFileWaveformWidget::AudioFileWaveformWidget(QWidget* parent)
    : QWidget(parent)
{
    setMinimumHeight(45);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    if (EditorSettings* settings = EditorSettings::instance()) {
        // A change of loop mode reaches the running channel at once. A change of compression
        // cannot, since the stream is already open on one source, so playback stops and the next
        // start picks the source anew.
        connect(settings, &EditorSettings::loopAudioFilePlaybackChanged, this, &AudioFileWaveformWidget::applyLoopMode);
        connect(settings, &EditorSettings::compressedAudioFilePlaybackChanged, this,
            &AudioFileWaveformWidget::stopPlayback);
    }
}

// Without this stop a compressed preview would stay on disk, since its automatic removal is
// switched off once playback owns it.
AudioFileWaveformWidget::~AudioFileWaveformWidget()
{
    stopPlayback();
}

// The system is looked up through the current file, so without a file there is none, and engine()
// then returns null as well. Callers must check for that.
SoundSystem* AudioFileWaveformWidget::soundSystem() const
{
    return mAudioFile ? soundSystemForObject(mAudioFile) : nullptr;
}

Zevo::System* AudioFileWaveformWidget::engine() const
{
    SoundSystem* sound = soundSystem();
    return sound ? sound->system() : nullptr;
}

// Also serves as a reload: when the same file comes in again, playback stops, the connections are
// renewed, and the length and picture are read afresh. Null leaves an empty, idle widget.
void AudioFileWaveformWidget::setAudioFile(AudioFile* file)
{
    if (mAudioFile)
        disconnect(mAudioFile, nullptr, this, nullptr);
    // The system is remembered from the last call because soundSystem() answers for the current
    // file and might not return the one that was connected.
    if (mConnectedSoundSystem)
        disconnect(mConnectedSoundSystem, &SoundSystem::uninitialized, this, &AudioFileWaveformWidget::stopPlayback);
    mConnectedSoundSystem = nullptr;

    // Playback of the old file ends before the pointer changes, so the channel never belongs to a
    // file other than mAudioFile.
    stopPlayback();
    mAudioFile = file;
    // One millisecond stands in until the engine gives a length. It keeps the division in
    // paintEvent valid and makes seekToX clamp to 0 when there is no readable file.
    mLength = 1;
    // More than two channels get double the height, so that their waveforms have room.
    setMinimumHeight(file && file->channelCount() > 2 ? 90 : 45);
    mPicture = QPixmap();
    update();
    if (!file)
        return;

    mConnectedSoundSystem = soundSystem();
    // When the system goes down, the channel and sound must be dropped; otherwise the timer would
    // go on calling into them.
    if (mConnectedSoundSystem)
        connect(mConnectedSoundSystem, &SoundSystem::uninitialized, this, &AudioFileWaveformWidget::stopPlayback);
    connect(file, &AudioFile::newPeakDataAvailable, this, &AudioFileWaveformWidget::refreshWaveFormDisplay);
    // The file check tells later that the file is missing, damaged or there again.
    connect(file, &Asset::dataChanged, this, &AudioFileWaveformWidget::refreshWaveFormDisplay);
    // By the time destroyed is emitted the AudioFile part of the object is gone, so the pointer is
    // cleared first and nothing reached from stopPlayback can use it.
    connect(file, &QObject::destroyed, this, [this] {
        mAudioFile = nullptr;
        stopPlayback();
    });
    if (Zevo::System* system = engine()) {
        // This stream is opened just to ask for the length in milliseconds and is released at
        // once; playback opens its own. If it fails, the length stays at 1 and no error is shown
        // here.
        Zevo::Sound* sound = nullptr;
        const QByteArray path = file->absoluteFilePath().toUtf8();
        if (system->createStream(path.constData(), ZEVO_ACCURATETIME, nullptr, &sound) == ZEVO_OK && sound) {
            unsigned int length = 0;
            if (sound->getLength(&length, ZEVO_TIMEUNIT_MS) == ZEVO_OK)
                mLength = length;
            sound->release();
        }
    }
}

void AudioFileWaveformWidget::setPlaceholderText(const QString& text)
{
    mPlaceholderText = text;
    update();
}

// Three outcomes: no channel starts from the beginning, a paused channel resumes where it was, and
// a playing one stops completely, which also returns the playhead to 0.
void AudioFileWaveformWidget::togglePlayState()
{
    if (!mChannel) {
        startPlayback();
        return;
    }
    bool playing = false, paused = false;
    mChannel->isPlaying(&playing);
    mChannel->getPaused(&paused);
    if (!playing || paused)
        setPaused(false);
    else
        stopPlayback();
}

// Expects no channel or sound to be open, as stopPlayback leaves things; mSound and mChannel are
// overwritten here without a release.
void AudioFileWaveformWidget::startPlayback()
{
    Zevo::System* system = engine();
    if (!mAudioFile || !system)
        return;
    QString path = mAudioFile->absoluteFilePath();
    EditorSettings* settings = EditorSettings::instance();
    if (settings && settings->boolPropertyValue("compressedAudioFilePlayback")) {
        // On failure compressForAudition has already told the user, or the user cancelled, so
        // there is nothing more to report.
        if (!compressForAudition(path))
            return;
        path = mPreviewPath;
    }

    const QByteArray utf8 = path.toUtf8();
    int result = system->createStream(utf8.constData(), ZEVO_ACCURATETIME, nullptr, &mSound);
    if (result == ZEVO_OK) {
        // mSound keeps the container even when its sub-sound is what plays, because stopPlayback
        // releases the container.
        Zevo::Sound* playing = mSound;
        int numSubSounds = 0;
        // A container of one sound (the compressed preview) plays that sound.
        if (LOG_ZEVO_ERROR(mSound->getNumSubSounds(&numSubSounds)) == ZEVO_OK && numSubSounds == 1) {
            Zevo::Sound* subSound = nullptr;
            if (LOG_ZEVO_ERROR(mSound->getSubSound(0, &subSound)) == ZEVO_OK && subSound)
                playing = subSound;
        }
        // The channel starts paused so that volume, pitch and loop mode are in place before
        // anything is heard; setPaused(false) below lets it run and announces the state.
        result = system->playSound(playing, nullptr, true, &mChannel);
    }
    if (result == ZEVO_OK && mChannel) {
        mTimer.start(kPositionUpdateMilliseconds, this);
        applyVolume();
        applyPitch();
        applyLoopMode(settings && settings->boolPropertyValue("loopAudioFilePlayback"));
        setPaused(false);
        return;
    }
    // Cleaning up comes before the message box, whose exec runs an event loop in which the user's
    // other actions could arrive. The path is a local copy, so it can still be named after the
    // preview is deleted.
    stopPlayback();
    showPlaybackError(path, result);
}

void AudioFileWaveformWidget::showPlaybackError(const QString& path, int result)
{
    QMessageBox box;
    box.setWindowTitle(tr("Error Playing Audio File"));
    if (result == kTruncatedResult) {
        box.setText(tr("Sarnel could not load the audio file \"%1\". Please make sure the file path is less than "
                       "255 characters by either replace the audio file with one of shorter name or move the "
                       "project to a shallower location.")
                        .arg(path));
    } else {
        box.setText(tr("Sarnel could not play the audio file \"%1\" due the following error: %2 Error code %3. "
                       "If the problem persists, please contact support at %4.")
                        .arg(path, zevoErrorText(result))
                        .arg(result)
                        .arg(supportEmailAddress()));
    }
    box.exec();
}

// Can be called at any time, also when nothing plays. The channel stops before its sound is
// released, and the preview file is removed after the stream on it is closed.
void AudioFileWaveformWidget::stopPlayback()
{
    mTimer.stop();
    if (mChannel)
        mChannel->stop();
    if (mSound)
        mSound->release();
    if (!mPreviewPath.isNull()) {
        QFile::remove(mPreviewPath);
        mPreviewPath = QString();
    }
    // The descriptor opened in compressForAudition stays open for as long as the preview exists,
    // and is closed after the removal.
    if (mPreviewHold >= 0)
        ::close(mPreviewHold);
    mPreviewHold = -1;
    mChannel = nullptr;
    mSound = nullptr;
    // Must follow the clearing of mChannel. With no channel updatePlayPosition resets the position
    // to 0; with one that has ended it would call stopPlayback again without end.
    updatePlayPosition();
    emit playStateChanged(false);
}

void AudioFileWaveformWidget::setPaused(bool paused)
{
    if (!mChannel)
        return;
    mChannel->setPaused(paused);
    // The state is read back from the channel instead of taken from the argument, so that resuming
    // a sound that has already ended is not announced as playing.
    bool playing = false, nowPaused = false;
    mChannel->isPlaying(&playing);
    mChannel->getPaused(&nowPaused);
    emit playStateChanged(playing && !nowPaused);
}

void AudioFileWaveformWidget::applyLoopMode(bool loop)
{
    if (!mChannel)
        return;
    // The two loop flags exclude each other, so one is set and the other cleared; the remaining
    // mode bits are kept as the engine reports them.
    unsigned int mode = 0;
    if (mChannel->getMode(&mode) != ZEVO_OK)
        return;
    if (loop)
        mode = (mode | ZEVO_LOOP_FORWARD) & ~ZEVO_LOOP_DISABLED;
    else
        mode = (mode | ZEVO_LOOP_DISABLED) & ~ZEVO_LOOP_FORWARD;
    mChannel->setMode(mode);
}

void AudioFileWaveformWidget::setVolume(float decibels)
{
    // The level is stored as well as applied, so it outlasts the channel and the next
    // startPlayback uses it. Pitch works the same way.
    mVolume = decibels;
    applyVolume();
}

void AudioFileWaveformWidget::applyVolume()
{
    // Decibels become a linear factor: 0 dB gives 1.0, -20 dB gives 0.1. At -80 dB and below the
    // factor is a true 0 instead of a very small number.
    if (mChannel)
        mChannel->setVolume(mVolume <= -80.0f ? 0.0f : std::pow(10.0f, mVolume / 20.0f));
}

void AudioFileWaveformWidget::setPitch(float semitones)
{
    mPitch = semitones;
    applyPitch();
}

void AudioFileWaveformWidget::applyPitch()
{
    // Twelve semitones double the rate: +12 gives 2.0, -12 gives 0.5, and 0 leaves the pitch
    // alone.
    if (mChannel)
        mChannel->setPitch(std::pow(2.0f, mPitch / 12.0f));
}

// Runs on each timer tick and once from stopPlayback. A paused channel still counts as alive, so
// pausing does not reset the playhead.
void AudioFileWaveformWidget::updatePlayPosition()
{
    unsigned int position = 0;
    if (mChannel) {
        bool playing = false, paused = false;
        mChannel->isPlaying(&playing);
        mChannel->getPaused(&paused);
        if (playing || paused) {
            mChannel->getPosition(&position, ZEVO_TIMEUNIT_MS);
        } else {
            // The sound ended.
            stopPlayback();
            // stopPlayback has already called this method again without a channel and set the
            // position to 0; going on would only repeat that.
            return;
        }
    }
    if (position != mPosition) {
        mPosition = position;
        emit playPositionChanged();
    }
    update();
}

// Maps a pixel to milliseconds and works without a channel too, moving just the playhead. With a
// width of 400 and a length of 2000 ms, x = 100 gives 500.
void AudioFileWaveformWidget::seekToX(int x)
{
    const int w = width();
    x = std::max(0, std::min(x, w));
    double position = w > 0 ? double(x) / double(w) * double(mLength) : 0.0;
    // Keeps the target inside the sound: the right edge of a 2000 ms file gives 1999, not 2000.
    // The lower clamp below has to come before the conversion to unsigned, which cannot hold a
    // negative value.
    position = std::min(position, double(mLength) - 1.0);
    mPosition = unsigned(std::max(0.0, position));
    emit playPositionChanged();
    update();
    if (mChannel)
        mChannel->setPosition(mPosition, ZEVO_TIMEUNIT_MS);
}

// Dropping the cached picture is all it takes; the next paint builds a new one if the file's state
// allows it.
void AudioFileWaveformWidget::refreshWaveFormDisplay()
{
    mPicture = QPixmap();
    update();
}

void AudioFileWaveformWidget::resizeEvent(QResizeEvent* event)
{
    refreshWaveFormDisplay();
    QWidget::resizeEvent(event);
}

void AudioFileWaveformWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == mTimer.timerId())
        updatePlayPosition();
    else
        QWidget::timerEvent(event);
}

void AudioFileWaveformWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && mAudioFile) {
        // Playback is held while the mouse is down, so dragging moves a still playhead.
        // mouseReleaseEvent resumes it.
        setPaused(true);
        seekToX(event->pos().x());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void AudioFileWaveformWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is off by default in Qt, so moves arrive while a button is held, which makes
    // this a drag.
    seekToX(event->pos().x());
    QWidget::mouseMoveEvent(event);
}

// Completes the press: a channel paused by it resumes, and with no channel playback starts.
void AudioFileWaveformWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        bool playing = false, paused = false;
        if (mChannel) {
            mChannel->isPlaying(&playing);
            mChannel->getPaused(&paused);
        }
        if (!mChannel || !playing || paused)
            togglePlayState();
        // The state is asked again because togglePlayState may have failed to start, or may have
        // replaced the channel.
        playing = paused = false;
        if (mChannel) {
            mChannel->isPlaying(&playing);
            mChannel->getPaused(&paused);
        }
        // Seeking comes after the start because a new channel begins at 0. If nothing plays, for
        // instance after an error or a cancelled compression, the playhead goes back to the start.
        seekToX(playing && !paused ? event->pos().x() : 0);
    }
    QWidget::mouseReleaseEvent(event);
}

void AudioFileWaveformWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(26, 26, 26));
    painter.drawRoundedRect(rect(), 4, 4);
    const QRect inner = rect().adjusted(1, 1, -1, -1);

    // A file not there or not audio has no peaks to draw: the placeholder says why.
    if (mAudioFile && isEnabled() && mAudioFile->fileStatus() == AssetPresent && mPicture.isNull() && inner.width() > 0
        && inner.height() > 0) {
        // The lines are drawn once into a pixmap and reused, since the playhead forces a repaint
        // on every timer tick. Whatever lines come back are cached, even none, which is why new
        // peak data has to discard the picture.
        QVector<QLineF> lines;
        const QRectF area(QPointF(0, 0), QSizeF(inner.size()));
        mAudioFile->waveformLines(lines, area, inner.width(), 0.0, area);
        QPixmap picture(inner.size());
        picture.fill(Qt::transparent);
        QPainter linePainter(&picture);
        linePainter.setRenderHint(QPainter::Antialiasing, false);
        linePainter.setPen(QPen(QColor(138, 138, 138), 1));
        linePainter.drawLines(lines);
        // The painter must finish before the pixmap is copied, as a pixmap still being painted on
        // cannot simply be shared.
        linePainter.end();
        mPicture = picture;
    }

    if (mPicture.isNull()) {
        QFont font(QStringLiteral("Droid Serif"));
        font.setPixelSize(10);
        font.setWeight(QFont::Light);
        font.setItalic(true);
        painter.setFont(font);
        painter.setPen(styleColor(QStringLiteral("HintText.Color")));
        painter.drawText(rect(), Qt::AlignCenter, mPlaceholderText);
    } else {
        painter.drawPixmap(inner.topLeft(), mPicture);
    }

    if (mPosition != 0) {
        // Scales time to pixels: 500 ms of 2000 in an inner width of 398 gives 99. The clamp keeps
        // the line visible if the engine reports a position at or past the length.
        int x = int(double(inner.width()) * double(mPosition) / double(mLength));
        x = std::max(0, std::min(x, inner.width() - 1));
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(235, 235, 235, 188), 1));
        painter.drawLine(QPointF(x, 0), QPointF(x, inner.height()));
    }
}

// Builds a one-sound bank from the file with its encoding setting for the active platform. On
// true, mPreviewPath and mPreviewHold are set and stopPlayback must clean them up; on false
// neither is touched and the temporary file is gone.
bool AudioFileWaveformWidget::compressForAudition(const QString& path)
{
    Model* model = mAudioFile ? mAudioFile->model() : nullptr;
    Entity* settingsEntity = model ? model->entity(QStringLiteral("ProjectSettings")) : nullptr;
    auto* projectSettings = settingsEntity ? qobject_cast<ProjectSettings*>(settingsEntity->singletonInstance()) : nullptr;
    Platform* platform = projectSettings ? projectSettings->activePlatform() : nullptr;
    if (!platform) {
        warn(tr("Failed to Compress"),
            tr("The file cannot be played with compression as no platforms have been configured. Please check the "
               "project build settings."));
        return false;
    }

    // QTemporaryFile does not create folders, so the folder has to exist before the open.
    QDir().mkpath(userDataPath(QStringLiteral("Temp")));
    QTemporaryFile preview(QDir(userDataPath(QStringLiteral("Temp"))).filePath(QStringLiteral("FileAudition-XXXXXX.vqz")));
    if (!preview.open()) {
        warn(tr("Failed to Compress"), tr("Unable to create a temprorary file for auditioning with compression."));
        return false;
    }
    // A second, read-only descriptor on the preview, independent of the QTemporaryFile that closes
    // when this method returns. O_CLOEXEC keeps it from being inherited by programs the process
    // starts.
    const int hold = ::open(QFile::encodeName(preview.fileName()).constData(), O_RDONLY | O_CLOEXEC);
    if (hold < 0 || !holdTemporaryFile(hold, preview.fileName())) {
        if (hold >= 0)
            ::close(hold);
        warn(tr("Failed to Compress"), tr("Unable to create a temprorary file for auditioning with compression."));
        return false;
    }
    // Closes the descriptor on each early return below; success takes it out by leaving -1 behind.
    struct Hold
    {
        int descriptor;
        ~Hold()
        {
            if (descriptor >= 0)
                ::close(descriptor);
        }
    } held { hold };

    const EncodingSetting* setting = Encodable::resolvedEncodingSetting(mAudioFile, platform);
    if (!setting) {
        warn(tr("Failed to Compress"), tr("The file has no encoding setting for the active platform."));
        return false;
    }
    const int format = setting->encodingFormat();
    // These two formats are refused before any work is done, since the tool cannot play the
    // result.
    if (format == EncodingSetting::XMA || format == EncodingSetting::AT9) {
        const auto* descriptor = dynamic_cast<const EnumPropertyDescriptor*>(setting->descriptor("encodingFormat"));
        const QString name = descriptor ? descriptor->valueNames().value(format) : QString::number(format);
        warn(tr("Failed to Audition"), tr("The %1 compression format cannot be auditioned within the tool.").arg(name));
        return false;
    }
    const EncodingSetting::Values values = setting->values();

    // The description holds raw pointers to this text and array, so both must live until the build
    // thread has finished.
    const QByteArray utf8 = path.toUtf8();
    const char* const sources[] = { utf8.constData() };
    VQZBANK_SUBSOUND_DESC description {};
    description.sourcePaths = sources;
    description.sourceCount = 1;
    description.flagToggles = 0;
    // A negative quality becomes 0; converted directly, -1 would turn into a huge unsigned number.
    description.qualityOverride = unsigned(std::max(values.quality, 0));
    description.targetRate = values.sampleRate;
    description.optimisedRatePercent = 0.0f;

    BankBuilderThread thread;
    if (thread.initLibrary(platform, QThread::idealThreadCount()) != VQZBANK_RESULT_OK) {
        warn(tr("Failed to Compress"),
            tr("Sarnel could not compress the audio file \"%1\" due the following error: %2")
                .arg(path, thread.resultText()));
        return false;
    }
    BankBuildRequest request;
    request.subSounds = &description;
    request.count = 1;
    request.format = uint32_t(values.format);
    request.buildFlags = uint32_t(values.extra);
    request.quality = 0;
    request.outputPath = QFileInfo(preview.fileName()).absoluteFilePath();

    // Equal minimum and maximum make a busy indicator without a percentage.
    QProgressDialog progress(tr("Compressing file for auditioning..."), tr("Cancel"), 0, 0);
    progress.setWindowTitle(tr("Compressing File"));
    // The signal comes from the build thread while the dialog lives in this one, so it is queued.
    // A build that ends just before exec therefore still closes the dialog.
    connect(&thread, &QThread::finished, &progress, &QDialog::accept);
    connect(&progress, &QProgressDialog::canceled, &progress, [] { cancelVQZBankBuild(); });
    bool cancelled = false;
    thread.startBuild(request);
    // A build done within half a second shows no dialog at all, which avoids a flicker for short
    // files.
    if (!thread.wait(500))
        cancelled = progress.exec() != QDialog::Accepted && progress.wasCanceled();
    // Cancelling merely asks the build to stop. The thread must have ended before the request, the
    // source path and the thread object go out of scope.
    thread.wait();
    if (cancelled)
        return false;
    if (thread.result() != 0) {
        warn(tr("Failed to Compress"),
            tr("Sarnel could not compress the audio file \"%1\" due the following error: %2")
                .arg(path, thread.resultText()));
        return false;
    }
    // From here the preview outlives this method: automatic removal is turned off, and the path
    // and descriptor pass to the members that stopPlayback clears.
    preview.setAutoRemove(false);
    mPreviewPath = QFileInfo(preview.fileName()).absoluteFilePath();
    mPreviewHold = std::exchange(held.descriptor, -1);
    return true;
}

namespace {

QHBoxLayout* stripRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(3);
    // Holds the row at 18 pixels even when showFileState hides its widgets, so the waveform does
    // not jump in height.
    row->addStrut(18);
    return row;
}

// A checkable strip button whose checked state only follows the signals connected to it.
SimpleButton* stripButton(const QIcon& icon, const QString& toolTip, QWidget* parent)
{
    auto* button = new SimpleButton(icon, parent);
    button->setCheckable(true);
    // A press does not flip the button itself. It changes the player or the setting, whose signal
    // then sets the checked state, so the button cannot show a state that was not reached.
    button->setSelfToggle(false);
    button->setToolTip(toolTip);
    return button;
}

} // namespace

AudioFileAuditionWidget::AudioFileAuditionWidget(ManagedObjectSelectionModel* selection, QWidget* parent)
    : QWidget(parent)
{
    setStyleSheet(QStringLiteral("QFrame { font-size : 10px; color: #e6e6e6 }"));
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    if (selection)
        connect(selection, &ManagedObjectSelectionModel::currentChanged, this,
            &AudioFileAuditionWidget::setAudioFileFromCurrent);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout* top = stripRow();
    mPathLabel = new ElidedPathLabel(this);
    mFormatLabel = new QLabel(this);
    top->addWidget(mPathLabel);
    top->addWidget(mFormatLabel);
    layout->addLayout(top);

    mPlayer = new AudioFileWaveformWidget(this);
    layout->addWidget(mPlayer);
    connect(mPlayer, &AudioFileWaveformWidget::playPositionChanged, this, &AudioFileAuditionWidget::updateTimeCodeLabel);

    QHBoxLayout* bottom = stripRow();
    mPlayButton = stripButton(styleIcon(QStringLiteral("FileAudition.PlayButton")), tr("Toggle File Playback"), this);
    mPlayButton->setFixedSize(10, 18);
    connect(mPlayButton, &QAbstractButton::pressed, mPlayer, &AudioFileWaveformWidget::togglePlayState);
    connect(mPlayer, &AudioFileWaveformWidget::playStateChanged, mPlayButton, &QAbstractButton::setChecked);

    EditorSettings* settings = EditorSettings::instance();
    const QColor accent = styleColor(QStringLiteral("Assets.Encoding.Color"));
    mLoopButton = stripButton(coloredIcon(tr("Loop"), accent), tr("Loop Auditioning"), this);
    mCompressButton = stripButton(coloredIcon(tr("Compress"), accent), tr("Audition with Compression"), this);
    if (settings) {
        mLoopButton->setChecked(settings->boolPropertyValue("loopAudioFilePlayback"));
        mCompressButton->setChecked(settings->boolPropertyValue("compressedAudioFilePlayback"));
        connect(mLoopButton, &QAbstractButton::pressed, settings, &EditorSettings::toggleLoopAudioFilePlayback);
        connect(settings, &EditorSettings::loopAudioFilePlaybackChanged, mLoopButton, &QAbstractButton::setChecked);
        connect(mCompressButton, &QAbstractButton::pressed, settings, &EditorSettings::toggleCompressedAudioFilePlayback);
        connect(settings, &EditorSettings::compressedAudioFilePlaybackChanged, mCompressButton,
            &QAbstractButton::setChecked);
    }
    bottom->addWidget(mPlayButton);
    bottom->addWidget(mLoopButton);
    bottom->addWidget(mCompressButton);
    bottom->addStretch();
    auto* times = new QHBoxLayout;
    times->setContentsMargins(0, 0, 0, 0);
    times->setSpacing(0);
    mPositionLabel = new QLabel(this);
    mLengthLabel = new QLabel(this);
    times->addWidget(mPositionLabel);
    times->addWidget(mLengthLabel);
    bottom->addLayout(times);
    layout->addLayout(bottom);

    // Comes last because it touches the player, labels and buttons created above. It gives the
    // empty strip its hint text and disables it.
    setAudioFile(nullptr);
}

void AudioFileAuditionWidget::setAudioFileFromCurrent(ManagedObject* object)
{
    // A selected object of another type casts to null and so clears the strip.
    setAudioFile(qobject_cast<AudioFile*>(object));
}

void AudioFileAuditionWidget::disconnectDownloader(TallixDownloader* downloader)
{
    if (!downloader)
        return;
    // Progress is connected to a lambda, which cannot be named when disconnecting, so whatever
    // links that signal to this widget is removed.
    disconnect(downloader, &TallixDownloader::progressChanged, this, nullptr);
    disconnect(downloader, &TallixDownloader::finished, this, &AudioFileAuditionWidget::ioDownloadCompleted);
}

// The order of the texts matters: the general hint is set first, updateAudioFileDisplay may
// replace it with the damage notice, and a running download has the last word.
void AudioFileAuditionWidget::setAudioFile(AudioFile* file)
{
    if (mAudioFile) {
        disconnect(mAudioFile, nullptr, this, nullptr);
        disconnectDownloader(TallixDownloader::forFile(mAudioFile));
    }
    mAudioFile = file;
    setPlaceholderText(tr("Select an audio file to view its properties"));
    updateAudioFileDisplay();
    TallixDownloader* downloader = file ? TallixDownloader::forFile(file) : nullptr;
    // While a download runs the strip is disabled, which also makes the player paint the
    // placeholder instead of a waveform.
    setEnabled(file && !downloader);
    if (!file)
        return;
    connect(file, &AudioFile::audioFileChanged, this, &AudioFileAuditionWidget::updateAudioFileDisplay);
    // The file check tells later that the file is missing, damaged or there again.
    connect(file, &Asset::dataChanged, this, &AudioFileAuditionWidget::showFileState);
    connect(file, &QObject::destroyed, this, [this] {
        // Cleared before the update, so that the player receives null and not an object that is
        // being destroyed.
        mAudioFile = nullptr;
        updateAudioFileDisplay();
        setEnabled(false);
    });
    if (downloader) {
        setPlaceholderText(tr("Downloading..."));
        connect(downloader, &TallixDownloader::progressChanged, this,
            [this](qint64 bytes, qint64 total) { updateIODownloadProgress(int(bytes), int(total)); });
        connect(downloader, &TallixDownloader::finished, this, &AudioFileAuditionWidget::ioDownloadCompleted);
    }
}

void AudioFileAuditionWidget::setPlaceholderText(const QString& text)
{
    // A copy is kept so that showFileState can tell whether its own damage notice is the text on
    // show.
    mPlaceholderText = text;
    mPlayer->setPlaceholderText(text);
}

void AudioFileAuditionWidget::setPitch(float semitones)
{
    mPlayer->setPitch(semitones);
}

void AudioFileAuditionWidget::setVolume(float decibels)
{
    mPlayer->setVolume(decibels);
}

void AudioFileAuditionWidget::updateAudioFileDisplay()
{
    // Hands over the file even if it is unchanged, so a change of the audio file stops playback
    // and reads the length again. showFileState alone, used for changes of status, leaves playback
    // running.
    mPlayer->setAudioFile(mAudioFile);
    showFileState();
}

void AudioFileAuditionWidget::showFileState()
{
    // A file there but not audio shows no format or length of its own and cannot be played.
    const bool damaged = mAudioFile && mAudioFile->fileStatus() == AssetDamaged;
    const QString damagedText = tr("This file cannot be read as audio: it is damaged or of another kind.");
    if (damaged)
        setPlaceholderText(damagedText);
    else if (mPlaceholderText == damagedText)
        setPlaceholderText(tr("Select an audio file to view its properties"));
    const bool visible = mAudioFile && !damaged && QFileInfo::exists(mAudioFile->absoluteFilePath());
    for (QWidget* widget : { static_cast<QWidget*>(mPathLabel), static_cast<QWidget*>(mPositionLabel),
             static_cast<QWidget*>(mFormatLabel), static_cast<QWidget*>(mLengthLabel),
             static_cast<QWidget*>(mPlayButton), static_cast<QWidget*>(mLoopButton),
             static_cast<QWidget*>(mCompressButton) })
        widget->setVisible(visible);
    if (visible) {
        mPathLabel->setText(mAudioFile->assetPath());
        mFormatLabel->setText(tr("%1 kHz, %2 Ch")
                                  .arg(double(mAudioFile->frequencyInKHz()), 0, 'f', 1)
                                  .arg(mAudioFile->channelCount()));
        mLengthLabel->setText(QStringLiteral(" / %1").arg(timeDisplayText(mAudioFile->length())));
    }
    updateTimeCodeLabel();
}

void AudioFileAuditionWidget::updateTimeCodeLabel()
{
    // The player counts in milliseconds and the display takes seconds: 1500 becomes 1.5.
    mPositionLabel->setText(timeDisplayText(double(mPlayer->position()) * 0.001));
}

void AudioFileAuditionWidget::togglePlayback()
{
    mPlayer->togglePlayState();
}

void AudioFileAuditionWidget::updateIODownloadProgress(int bytes, int total)
{
    // An unknown total of 0 shows as 0.0% instead of dividing by zero; 1500 of 6000 bytes shows
    // 25.0%.
    const double percent = total != 0 ? double(bytes) * 100.0 / double(total) : 0.0;
    setPlaceholderText(tr("Downloading... %1%").arg(percent, 0, 'f', 1));
}

void AudioFileAuditionWidget::ioDownloadCompleted()
{
    // Enabling the strip also enables the player inside it and repaints it, so the waveform can
    // replace the download text once the file counts as present.
    setEnabled(true);
}
