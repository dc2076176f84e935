/*
 * Draws a sound instrument as stacked lanes and keeps their waveform layer in a pixmap that
 * follows the scrolling. Signals from the instrument, its sub-sounds and their audio files lead to
 * refreshWaveFormDisplay, which drops the pixmap; the next paint renders the exposed part again
 * through updateWaveformCache and renderLanes. Tints, pixmap and playheads take their geometry
 * from lanes(), so they line up. Playback steps take a cheaper path: updateInstrumentation
 * repaints a child item holding the lines and leaves the pixmap alone. After a paint,
 * scheduleGrowthAhead may queue one more render in the direction of the scroll.
 */
#include "EventEditor/SoundGraphicsWidget.h"

#include "AudioFile.h"
#include "Framework/TextUtilities.h"
#include "Model/AudioTrack.h"
#include "Model/AutomationTrack.h"
#include "Model/Event.h"
#include "Model/EventSound.h"
#include "Model/Module.h"
#include "Model/MultiSound.h"
#include "Model/Ruler.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "SoundSystem.h"
#include "SoundSystemInstrumentation.h"
#include "Editor/BirdsEyeGraphicsView.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double TitleHeight = 14.0;
// In pixels of pixmap width. The cache is trimmed by one margin before it grows once it is wider
// than this limit less the margin: with a margin of 3000, beyond 17480.
constexpr double CacheLimit = 20480.0;

QPainterPath roundedRectPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    return path;
}

// Null means either a kind of sound without a file of its own or a file that is not set. lanes()
// tells the two apart by the kind of the sound.
AudioFile* audioFileOf(Sound* sound)
{
    if (auto* single = qobject_cast<SingleSound*>(sound))
        return single->audioFile();
    if (auto* programmer = qobject_cast<ProgrammerSound*>(sound))
        return programmer->placeholder();
    return nullptr;
}

bool isLooping(Sound* sound)
{
    if (auto* single = qobject_cast<SingleSound*>(sound))
        return single->looping();
    if (auto* programmer = qobject_cast<ProgrammerSound*>(sound))
        return programmer->looping();
    return false;
}

// The right part starts on the column after the left part's last one, so nothing is scaled and no
// seam column appears. The fill is needed because a new QPixmap has undefined contents.
QPixmap joinPixmaps(const QPixmap& left, const QPixmap& right, int height)
{
    QPixmap joined(left.width() + right.width(), height);
    joined.fill(Qt::transparent);
    QPainter painter(&joined);
    painter.drawPixmap(0, 0, left);
    painter.drawPixmap(left.width(), 0, right);
    return joined;
}

} // namespace

// Without a ruler k turns time into pixels: a rectangle 300 wide over 60 s gives k = 5, so a
// module at 15 s lasting 30 s becomes a bar at 75, 150 wide. With a ruler the bars follow its zoom
// and can run past the rectangle, as nothing here clips them.
void paintEventMiniature(Event* event, QPainter* painter, const QRectF& rect, bool rounded, Ruler* ruler)
{
    if (!event)
        return;
    const QList<AudioTrack*> tracks = event->audioTracks();
    if (tracks.isEmpty())
        return;
    const double h = rect.height() / tracks.size();
    Timeline* timeline = event->timeline();
    double length = timeline ? timeline->contentsEnd() : 0.0;
    // A zero length would make k infinite. The fallback also covers an event without a timeline,
    // although the loop then skips its modules.
    if (std::abs(length) <= 1e-12)
        length = 30.0;
    const double k = rect.width() / length;
    for (int i = 0; i < tracks.size(); ++i) {
        const double top = rect.top() + i * h;
        for (Module* module : tracks.at(i)->modules()) {
            // Modules on another parameter have positions measured along a different axis, so they
            // are left out.
            if (!timeline || module->parameter() != timeline)
                continue;
            const double x = ruler ? module->start() / ruler->scaleRatio() : module->start() * k;
            const double w = ruler ? module->length() / ruler->scaleRatio() : module->length() * k;
            QRectF bar(int(rect.left() + x), int(top), int(w), int(h));
            const double radius = rounded ? 2.0 : 0.0;
            if (rounded)
                bar.adjust(0, 1, 0, -1);
            painter->drawRoundedRect(bar, radius, radius);
        }
    }
}

// The playheads of an asynchronous instrument's playing instances, over its lanes. Without a
// miniature in the overview: their steps leave the overview's picture as it is. Without a shape,
// so that presses and item look-ups find the instrument under it.
class SoundPlayLinesItem : public QGraphicsObject
{
public:
    explicit SoundPlayLinesItem(SoundGraphicsWidget* sound)
        : QGraphicsObject(sound)
        , mSound(sound)
    {
        setAcceptedMouseButtons(Qt::NoButton);
        // Above the instrument's own drawing, below its other parts (label, fades).
        setZValue(-1);
    }

    int type() const override { return BirdsEyeNeutralItemType; }
    QRectF boundingRect() const override { return mRect; }
    QPainterPath shape() const override { return QPainterPath(); }
    void setRect(const QRectF& rect)
    {
        if (rect == mRect)
            return;
        // Has to come before the change, while boundingRect() still returns the old rectangle, so
        // that the scene can repaint and re-index the area being left.
        prepareGeometryChange();
        mRect = rect;
    }
    // Nothing gives this item a position of its own, so its coordinates equal the parent's and the
    // parent can draw with its lane rectangles unchanged.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override { mSound->paintPlayLines(painter); }

private:
    SoundGraphicsWidget* mSound;
    QRectF mRect;
};

// A multi instrument contributes its entries in order and reports later insertions and removals.
// Another sound is its own single sub-sound at index 0, which is why disconnectFromSubSound treats
// module() apart.
SoundGraphicsWidget::SoundGraphicsWidget(Sound* sound, TrackGraphicsWidget* track)
    : ModuleGraphicsWidget(sound, track)
    , mCacheMargin(int(QRandomGenerator::global()->bounded(2048)) + 2048)
{
    // Without this flag Qt passes the full bounding rectangle as exposedRect, and the cache would
    // be rendered for the whole item instead of the visible part.
    setFlag(ItemUsesExtendedStyleOption);
    // Made before the monitoring signal is connected, because updateInstrumentation uses the
    // pointer without a check.
    mPlayLines = new SoundPlayLinesItem(this);
    if (SoundSystem* system = soundSystemForObject(sound)) {
        if (SoundSystemInstrumentation* instrumentation = system->instrumentation())
            connect(instrumentation, &SoundSystemInstrumentation::instrumentMonitoringChanged, this,
                &SoundGraphicsWidget::updateInstrumentation);
    }
    connect(sound, &Module::isAsyncChanged, this, &SoundGraphicsWidget::refreshWaveFormDisplay);
    if (auto* multi = qobject_cast<MultiSound*>(sound)) {
        connect(multi, &MultiSound::soundInserted, this, &SoundGraphicsWidget::connectToSubSound);
        connect(multi, &MultiSound::soundRemoved, this, &SoundGraphicsWidget::disconnectFromSubSound);
        const QList<Sound*> entries = multi->sounds();
        for (int i = 0; i < entries.size(); ++i)
            connectToSubSound(i, entries.at(i));
    } else {
        connectToSubSound(0, sound);
    }
    refreshWaveFormDisplay();
}

// Entries are held as QPointer, so a sound that has been deleted reads as null and is skipped.
// Lane numbers are positions in this filtered list and can differ from those in mSubSounds.
QList<Sound*> SoundGraphicsWidget::subSounds() const
{
    QList<Sound*> sounds;
    for (const QPointer<Sound>& sound : mSubSounds) {
        if (sound)
            sounds.append(sound);
    }
    return sounds;
}

// Connects what can alter the lane's picture. A change of file goes to reconnectToAudioFiles,
// which also moves the connections to the file itself; the other signals just invalidate the
// pixmap.
void SoundGraphicsWidget::connectToSubSound(int index, Sound* sound)
{
    if (!sound)
        return;
    if (auto* single = qobject_cast<SingleSound*>(sound)) {
        connect(single, &SingleSound::audioFileAdded, this, &SoundGraphicsWidget::reconnectToAudioFiles);
        connect(single, &SingleSound::audioFileRemoved, this, &SoundGraphicsWidget::reconnectToAudioFiles);
        connect(single, &Module::timelockedOffsetChanged, this, &SoundGraphicsWidget::refreshWaveFormDisplay);
        connect(single, &SingleSound::loopingChanged, this, &SoundGraphicsWidget::refreshWaveFormDisplay);
    } else if (auto* programmer = qobject_cast<ProgrammerSound*>(sound)) {
        connect(programmer, &ProgrammerSound::placeholderChanged, this, &SoundGraphicsWidget::reconnectToAudioFiles);
        connect(programmer, &ProgrammerSound::loopingChanged, this, &SoundGraphicsWidget::refreshWaveFormDisplay);
    }
    if (qobject_cast<SingleSound*>(sound) || qobject_cast<ProgrammerSound*>(sound)) {
        connect(sound, &Sound::pitchChanged, this, &SoundGraphicsWidget::refreshWaveFormDisplay);
        connect(sound, &AutomatableObject::automationTrackAdded, this, &SoundGraphicsWidget::refreshWaveFormDisplay);
        connect(sound, &AutomatableObject::automationTrackRemoved, this, &SoundGraphicsWidget::refreshWaveFormDisplay);
    }
    // The sender here is the timeline of another event, so disconnectFromSubSound has to undo this
    // connection separately: dropping the sound's own connections does not reach it.
    if (auto* nested = qobject_cast<EventSound*>(sound)) {
        if (Event* played = nested->event(); played && played->timeline())
            connect(played->timeline(), &Timeline::contentsChanged, this, &SoundGraphicsWidget::refreshWaveFormDisplay);
    }
    // Clamped so that an index past the end appends: with 2 entries, index 5 becomes 2.
    mSubSounds.insert(qBound(0, index, int(mSubSounds.size())), sound);
    reconnectToAudioFiles();
}

void SoundGraphicsWidget::disconnectFromSubSound(Sound* sound)
{
    if (auto* nested = qobject_cast<EventSound*>(sound)) {
        if (Event* played = nested->event(); played && played->timeline())
            disconnect(played->timeline(), &Timeline::contentsChanged, this, &SoundGraphicsWidget::refreshWaveFormDisplay);
    }
    // This cuts every connection from the sound to this item. For the instrument itself that would
    // include isAsyncChanged from the constructor, hence the exception.
    if (sound && sound != module())
        disconnect(sound, nullptr, this, nullptr);
    for (int i = 0; i < mSubSounds.size(); ++i) {
        if (mSubSounds.at(i) == sound) {
            mSubSounds.removeAt(i);
            break;
        }
    }
    reconnectToAudioFiles();
}

void SoundGraphicsWidget::reconnectToAudioFiles()
{
    // As a set, a file shared by several sub-sounds is connected once. Entries using A, A and B
    // give A and B; when one of the A entries goes, the set is unchanged and the connections to A
    // stay.
    QSet<AudioFile*> files;
    for (Sound* sound : subSounds()) {
        if (AudioFile* file = audioFileOf(sound))
            files.insert(file);
    }
    for (AudioFile* file : mAudioFiles - files) {
        disconnect(file, &AudioFile::newPeakDataAvailable, this, &SoundGraphicsWidget::refreshWaveFormDisplay);
        disconnect(file, &AudioFile::audioFileChanged, this, &SoundGraphicsWidget::refreshWaveFormDisplay);
    }
    for (AudioFile* file : files - mAudioFiles) {
        connect(file, &AudioFile::newPeakDataAvailable, this, &SoundGraphicsWidget::refreshWaveFormDisplay);
        connect(file, &AudioFile::audioFileChanged, this, &SoundGraphicsWidget::refreshWaveFormDisplay);
    }
    mAudioFiles = files;
    refreshWaveFormDisplay();
}

// Invalidates without rendering: the next paint finds an invalid mCacheRect and starts a new
// pixmap from the exposed part, so several signals in a row cost one render. The scroll memory is
// cleared too, so a growth already queued does nothing unless scrolling has resumed by then.
void SoundGraphicsWidget::refreshWaveFormDisplay()
{
    mCacheRect = QRectF();
    mCachePixmap = QPixmap();
    mLastExposed = QRectF();
    mScrollDirection = 0;
    update();
}

// A signal for a sound that is not among the sub-sounds falls through the loop without a repaint.
void SoundGraphicsWidget::updateInstrumentation(ManagedObject* sound)
{
    for (Sound* each : subSounds()) {
        if (each != sound)
            continue;
        // A step of the playheads repaints their lines; the lane's tint changes only when its
        // first instance starts or its last one ends.
        SoundSystem* system = soundSystemForObject(module());
        SoundSystemInstrumentation* instrumentation = system ? system->instrumentation() : nullptr;
        const bool playing = instrumentation && !instrumentation->instrumentMonitoring(each).isEmpty();
        // mPlayingSounds holds the last known state of a sub-sound, so a drop from two instances
        // to one moves the lines but does not repaint the lane.
        if (playing != mPlayingSounds.contains(each)) {
            if (playing)
                mPlayingSounds.insert(each);
            else
                mPlayingSounds.remove(each);
            update();
        }
        mPlayLines->update();
        return;
    }
}

QGraphicsObject* SoundGraphicsWidget::playLinesItem() const
{
    return mPlayLines;
}

void SoundGraphicsWidget::paintPlayLines(QPainter* painter) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::white, 1));
    const QPainterPath outline = outlinePath();
    for (const SubSoundLane& lane : lanes()) {
        if (!lane.asynchronous || lane.playPositions.isEmpty())
            continue;
        painter->save();
        // IntersectClip keeps the clip the painter already has, and the lane's path keeps lines
        // near the ends inside the rounded corners.
        painter->setClipPath(outline.intersected(lane.path), Qt::IntersectClip);
        for (const double p : lane.playPositions) {
            // Positions are fractions of the lane: 0.25 in a lane that starts at 5 and is 200 wide
            // gives x = 55.
            const double x = lane.rect.left() + lane.rect.width() * p;
            painter->drawLine(QPointF(x, lane.rect.top()), QPointF(x, lane.rect.bottom()));
        }
        painter->restore();
    }
    painter->restore();
}

void SoundGraphicsWidget::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    refreshWaveFormDisplay();
    ModuleGraphicsWidget::resizeEvent(event);
    // Follows the base class's handling of the resize, since band() is derived from innerRect().
    mPlayLines->setRect(band());
}

QRectF SoundGraphicsWidget::band() const
{
    QRectF inner = innerRect();
    // setTop keeps the bottom edge, so the title strip is taken out of the height rather than
    // pushing the band down.
    inner.setTop(TitleHeight);
    return inner;
}

// Built from the model's present state on each call, with nothing stored, so the result goes stale
// as soon as the item is resized or a sub-sound changes. It is empty without sub-sounds or a
// module, which callers handle by drawing no lanes.
QList<SoundGraphicsWidget::SubSoundLane> SoundGraphicsWidget::lanes() const
{
    QList<SubSoundLane> result;
    const QList<Sound*> sounds = subSounds();
    if (sounds.isEmpty() || !module())
        return result;
    const bool async = module()->isAsynchronous();
    QRectF area = band();
    double gap = 0.0;
    if (async) {
        area.adjust(5, 5, -5, -5);
        gap = 3.0;
    }
    const int n = int(sounds.size());
    // The gaps are taken off before dividing. An asynchronous band 100 high with 3 entries leaves
    // 90 after the inset, so h = (90 - 2 * 3) / 3 = 28 and the lanes start 5, 36 and 67 below the
    // band's top. The early return above keeps n from being 0.
    const double h = (area.height() - (n - 1) * gap) / n;
    SoundSystem* system = soundSystemForObject(module());
    SoundSystemInstrumentation* instrumentation = system ? system->instrumentation() : nullptr;
    for (int i = 0; i < n; ++i) {
        SubSoundLane lane;
        lane.sound = sounds.at(i);
        lane.audioFile = audioFileOf(lane.sound);
        lane.rect = QRectF(area.left(), area.top() + i * (h + gap), area.width(), h);
        lane.path = roundedRectPath(lane.rect, async ? 4.0 : 0.0);
        if (instrumentation)
            lane.playPositions = instrumentation->instrumentMonitoring(lane.sound);
        // Just a SingleSound counts as missing its file; a ProgrammerSound without a placeholder
        // still gets its tint.
        lane.missingFile = qobject_cast<SingleSound*>(lane.sound) && !lane.audioFile;
        lane.looping = isLooping(lane.sound);
        lane.asynchronous = async;
        result.append(lane);
    }
    return result;
}

// The cache has to cover the exposed part before paintLanes draws from it, so the update comes
// first. Growth beyond that part is left to the event loop to keep this paint short.
void SoundGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    Q_UNUSED(widget);
    const QRectF exposed = option && option->exposedRect.isValid() ? option->exposedRect : boundingRect();
    updateWaveformCache(exposed);
    scheduleGrowthAhead(exposed);
    paintBackground(painter);
    paintLanes(painter, lanes());
    paintForeground(painter);
}

void SoundGraphicsWidget::paintLanes(QPainter* painter, const QList<SubSoundLane>& lanes) const
{
    // setClipPath replaces the clip, so the one in force is read beforehand and intersected by
    // hand. Without one the outline is used alone.
    const QPainterPath clip = painter->hasClipping() ? painter->clipPath() : QPainterPath();
    const auto clipTo = [&](const QPainterPath& path) {
        painter->setClipPath(clip.isEmpty() ? path : clip.intersected(path));
    };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    for (const SubSoundLane& lane : lanes) {
        if (lane.missingFile)
            continue;
        // The tint is painted here and is not part of the pixmap, so a lane can brighten without
        // its waveform being rendered again.
        QColor tint = moduleColor().lighter(125);
        tint.setAlpha(lane.playPositions.isEmpty() ? 60 : 150);
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint);
        painter->drawPath(lane.path);
    }
    clipTo(outlinePath());
    if (!mCachePixmap.isNull())
        painter->drawPixmap(mCacheRect.topLeft(), mCachePixmap);
    painter->restore();
}

// The cache stays if it covers the exposed columns, is extended if it overlaps or touches them,
// and is replaced if it lies apart. With a cache over 0 to 1000, 900 to 1500 exposed and a margin
// of 2048, the slice 1000 to 3548 is rendered and joined on the right, as far as the item reaches.
void SoundGraphicsWidget::updateWaveformCache(const QRectF& exposed)
{
    QRectF target = band();
    target.setLeft(exposed.left());
    target.setRight(exposed.right());
    target = target.intersected(boundingRect());
    // A part just beside the cache (a scroll by exactly one viewport) grows it too, rather than
    // replacing it.
    const bool adjacent = target.isValid() && mCacheRect.isValid()
        && (target.left() == mCacheRect.right() || target.right() == mCacheRect.left());
    if (mCacheRect.isValid() && (mCacheRect.intersects(target) || adjacent)) {
        if (mCacheRect.contains(target))
            return;
        // The parts are what the union adds on either side. A side with nothing to add has width
        // 0, which isValid() reports as false.
        const QRectF united = mCacheRect.united(target);
        QRectF leftPart = united;
        leftPart.setRight(mCacheRect.left());
        QRectF rightPart = united;
        rightPart.setLeft(mCacheRect.right());
        const int height = int(band().height());
        if (mCacheRect.width() > CacheLimit - mCacheMargin) {
            // Keep the cache bounded: give up the side away from the growth.
            if (rightPart.isValid()) {
                // Rectangle and pixmap lose the same number of columns, so the rectangle's left
                // edge stays the place of the pixmap's first column.
                mCacheRect.setLeft(mCacheRect.left() + mCacheMargin);
                mCachePixmap = mCachePixmap.copy(mCacheMargin, 0, mCachePixmap.width() - mCacheMargin, height);
            } else {
                mCacheRect.setRight(mCacheRect.right() - mCacheMargin);
                mCachePixmap = mCachePixmap.copy(0, 0, mCachePixmap.width() - mCacheMargin, height);
            }
        }
        if (leftPart.isValid()) {
            // The margin, 2048 to 4095 pixels and fixed for the item's life, makes small scroll
            // steps hit the cache instead of rendering a thin slice each time.
            leftPart.setLeft(leftPart.left() - mCacheMargin);
            leftPart = leftPart.intersected(boundingRect());
            // Read again after the trim, so the slice ends at the cache's present edge even if
            // columns were just given up there.
            leftPart.setRight(mCacheRect.left());
            mCacheRect.setLeft(leftPart.left());
            mCachePixmap = joinPixmaps(renderLanes(leftPart), mCachePixmap, height);
        }
        if (rightPart.isValid()) {
            rightPart.setRight(rightPart.right() + mCacheMargin);
            rightPart = rightPart.intersected(boundingRect());
            rightPart.setLeft(mCacheRect.right());
            mCacheRect.setRight(rightPart.right());
            mCachePixmap = joinPixmaps(mCachePixmap, renderLanes(rightPart), height);
        }
    } else if (target.isValid()) {
        mCachePixmap = renderLanes(target);
        // The size comes from the pixmap because renderLanes truncates to whole pixels. A target
        // 100.7 wide gives 100 columns, and the rest counts as uncovered.
        mCacheRect = QRectF(target.topLeft(), QSizeF(mCachePixmap.width(), mCachePixmap.height()));
    }
}

void SoundGraphicsWidget::scheduleGrowthAhead(const QRectF& exposed)
{
    // An unchanged left edge keeps the last direction. On the first paint after a refresh there is
    // no earlier position, so the direction stays 0 and nothing is queued.
    if (mLastExposed.isValid() && exposed.left() != mLastExposed.left())
        mScrollDirection = exposed.left() > mLastExposed.left() ? 1 : -1;
    mLastExposed = exposed;
    if (mScrollDirection == 0 || mGrowthPending || !mCacheRect.isValid())
        return;
    // Nothing to do while the cache reaches one exposed width ahead, or the item's end.
    const QRectF bounds = boundingRect();
    const double width = exposed.width();
    // Scrolling right with 1000 to 1800 exposed asks for the cache to reach 2600, or the item's
    // end if that is nearer; a cache ending at 2400 triggers a growth.
    const bool ahead = mScrollDirection > 0
        ? mCacheRect.right() >= std::min(bounds.right(), exposed.right() + width)
        : mCacheRect.left() <= std::max(bounds.left(), exposed.left() - width);
    if (ahead)
        return;
    mGrowthPending = true;
    // Passing this as context drops the call if the item is destroyed first, and mGrowthPending
    // limits it to one queued call however many paints come in between.
    QTimer::singleShot(0, this, &SoundGraphicsWidget::growCacheAhead);
}

void SoundGraphicsWidget::growCacheAhead()
{
    mGrowthPending = false;
    if (!mCacheRect.isValid() || !mLastExposed.isValid() || mScrollDirection == 0)
        return;
    // The shifted rectangle meets the exposed one edge to edge, so it normally extends the cache
    // rather than replacing it. mLastExposed itself is left alone, as nothing has scrolled.
    updateWaveformCache(mLastExposed.translated(mScrollDirection * mLastExposed.width(), 0));
}

QPixmap SoundGraphicsWidget::renderLanes(const QRectF& rect) const
{
    QPixmap pixmap(std::max(1, int(rect.width())), std::max(1, int(rect.height())));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Lanes are drawn at their item coordinates and the pixmap's edges cut them, so slices
    // rendered separately fit together. The minimum size of 1 by 1 above avoids a null pixmap, on
    // which no painter can work.
    painter.translate(-rect.topLeft());
    const QList<SubSoundLane> all = lanes();
    for (int i = 0; i < all.size(); ++i) {
        paintWaveform(&painter, all.at(i), rect);
        paintNestedEvent(&painter, all.at(i));
        paintLaneBadge(&painter, all.at(i), i);
    }
    return pixmap;
}

void SoundGraphicsWidget::paintWaveform(QPainter* painter, const SubSoundLane& lane, const QRectF& exposed) const
{
    const Ruler* scale = ruler();
    if (!lane.audioFile || !scale || !module())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QRectF r = lane.rect.adjusted(0, 1, 0, -1);
    const double f = lane.sound->pitchRatio();
    const double k = scale->scaleRatio();
    // Widths a rounding error away from whole pixels are whole, so that every slice of the cache
    // repeats the file on the same columns.
    const auto snapped = [](double pixels) {
        const double whole = std::round(pixels);
        return std::abs(pixels - whole) < 1e-6 ? whole : pixels;
    };
    // w is the width of one pass through the file: length 10 with f = 1 and k = 0.01 gives 1000
    // pixels, and an offset of 2 gives o = 200. An asynchronous lane ignores the zoom and fits the
    // file to its own width.
    const double w = snapped(lane.asynchronous ? lane.rect.width() : f * lane.audioFile->length() / k);
    const double o = snapped(lane.asynchronous ? 0.0 : f * module()->timelockedOffset() / k);
    // Too narrow to show anything useful, and it keeps w away from zero for the divisions below.
    if (w <= 5) {
        painter->restore();
        return;
    }
    const int channels = std::max(1, lane.audioFile->channelCount());
    painter->setPen(QPen(QColor(70, 70, 70, 255), 1));
    for (int i = 0; i < channels; ++i) {
        const double y = r.top() + r.height() / channels * (i + 0.5);
        painter->drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    // A looping lane is filled to its end. Otherwise the waveform stops with the file: 1000 wide
    // with 200 skipped leaves 800.
    const double d = lane.looping ? r.width() : w - o;
    const QRectF waveRect(r.topLeft(), QSizeF(d, r.height()));
    const QRectF e = exposed.intersected(waveRect).translated(-waveRect.topLeft());
    if (e.isValid()) {
        QVector<QLineF> lines;
        lane.audioFile->waveformLines(lines, QRectF(0, 0, std::min(waveRect.width(), w), waveRect.height()), w, o, e);
        painter->setPen(QPen(QColor(32, 32, 32, 255), 1));
        // The lines cover at most one pass, so a wide exposed part repeats them every w pixels:
        // 2500 exposed over w = 1000 needs 3 copies.
        const int copies = int(std::ceil(e.width() / w));
        for (int i = 0; i < copies; ++i) {
            painter->save();
            painter->translate(waveRect.topLeft() + e.topLeft() + QPointF(i * w, 0));
            painter->drawLines(lines);
            painter->restore();
        }
    }
    if (!lane.asynchronous && lane.looping) {
        painter->setPen(QPen(QColor(180, 180, 180, 255), 1, Qt::DotLine));
        // Markers sit where a pass ends, counted from the skipped start. With a lane 2500 wide, w
        // = 1000 and o = 200 there are 3, at 800, 1800 and 2800; the last lies past the lane.
        const int markers = int(std::ceil((waveRect.width() + o) / w));
        for (int i = 1; i <= markers; ++i) {
            const double x = waveRect.left() + i * w - o;
            painter->drawLine(QPointF(x, lane.rect.top()), QPointF(x, lane.rect.bottom()));
        }
    }
    painter->restore();
}

void SoundGraphicsWidget::paintNestedEvent(QPainter* painter, const SubSoundLane& lane) const
{
    auto* nested = qobject_cast<EventSound*>(lane.sound);
    if (!nested)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 100));
    // A null ruler makes the miniature fit the lane, matching the fitted waveform of asynchronous
    // lanes; otherwise it follows the timeline's zoom.
    paintEventMiniature(nested->nestedEvent(), painter, lane.rect, false, lane.asynchronous ? nullptr : ruler());
    painter->restore();
}

void SoundGraphicsWidget::paintLaneBadge(QPainter* painter, const SubSoundLane& lane, int index) const
{
    painter->save();
    QFont font;
    font.setPixelSize(8);
    painter->setFont(font);
    if (lane.asynchronous) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(QColor(32, 32, 32, 255), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(lane.path);
    }
    // An instrument that is its own sub-sound needs no letter, and a lane under 12 pixels either
    // way has no room for the 12 pixel circle.
    if (lane.sound != module() && lane.rect.width() >= 12 && lane.rect.height() >= 12) {
        const QRectF circle(lane.rect.right() - 8 - 6, lane.rect.top() + 8 - 6, 12, 12);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 100));
        painter->drawEllipse(circle);
        painter->setPen(Qt::white);
        painter->drawText(circle, Qt::AlignCenter, alphabeticLabel(index));
    }
    painter->restore();
}
