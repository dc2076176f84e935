#pragma once

#include "EventEditor/ModuleGraphicsWidget.h"

#include <QPixmap>
#include <QPointer>
#include <QSet>

class AudioFile;
class Event;
class ManagedObject;
class Ruler;
class Sound;
class SoundPlayLinesItem;

// Draws a nested event's timeline in miniature into the rectangle: one lane per audio track,
// one bar per timeline instrument, with the painter's pen and brush; without a ruler the
// timeline is fitted to the rectangle (an empty one as if 30 s long).
void paintEventMiniature(Event* event, QPainter* painter, const QRectF& rect, bool rounded, Ruler* ruler);

// The item of a sound instrument: one lane per sub-sound (the entries of a multi instrument, or
// the instrument itself) tinted in the instrument's colour, brighter while it plays, with its
// file's waveform, its loop copies and markers, a nested event's contents, the entries' letters
// and, for asynchronous instruments, a playhead per playing instance. Waveforms are rendered
// into a pixmap that grows sideways as more of the item is exposed.
class SoundGraphicsWidget : public ModuleGraphicsWidget
{
    Q_OBJECT
public:
    struct SubSoundLane
    {
        Sound* sound = nullptr;
        AudioFile* audioFile = nullptr;
        QRectF rect;
        QPainterPath path;
        QList<double> playPositions;
        bool missingFile = false;
        bool looping = false;
        bool asynchronous = false;
    };

    SoundGraphicsWidget(Sound* sound, TrackGraphicsWidget* track);

    QList<Sound*> subSounds() const;
    QList<SubSoundLane> lanes() const;
    QRectF cacheRect() const { return mCacheRect; }
    const QPixmap& cachePixmap() const { return mCachePixmap; }
    int cacheMargin() const { return mCacheMargin; }
    // The band below the title strip where the lanes lie.
    QRectF band() const;
    // Renders the lanes' waveform layer of an item rectangle.
    QPixmap renderLanes(const QRectF& rect) const;
    void updateWaveformCache(const QRectF& exposed);
    // Whether a render of the cache one exposed width further along the scroll is waiting for
    // the event loop (see growCacheAhead).
    bool isCacheGrowthPending() const { return mGrowthPending; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The playheads of the playing instances of asynchronous lanes, drawn by a child item of
    // their own over the lanes: their steps repaint the lines alone.
    QGraphicsObject* playLinesItem() const;
    void paintPlayLines(QPainter* painter) const;

public slots:
    void connectToSubSound(int index, Sound* sound);
    void disconnectFromSubSound(Sound* sound);
    void reconnectToAudioFiles();
    void refreshWaveFormDisplay();
    void updateInstrumentation(ManagedObject* sound);
    // Renders the cache one exposed width further in the direction the exposed part last moved,
    // so that the next scroll that way paints from the cache; runs when the event loop is idle
    // after a paint, not in the paint.
    void growCacheAhead();

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    void paintLanes(QPainter* painter, const QList<SubSoundLane>& lanes) const;
    void paintWaveform(QPainter* painter, const SubSoundLane& lane, const QRectF& exposed) const;
    void paintNestedEvent(QPainter* painter, const SubSoundLane& lane) const;
    void paintLaneBadge(QPainter* painter, const SubSoundLane& lane, int index) const;
    void scheduleGrowthAhead(const QRectF& exposed);

    QList<QPointer<Sound>> mSubSounds;
    QSet<AudioFile*> mAudioFiles;
    QRectF mCacheRect;
    QPixmap mCachePixmap;
    int mCacheMargin;
    QRectF mLastExposed;
    int mScrollDirection = 0;
    bool mGrowthPending = false;
    SoundPlayLinesItem* mPlayLines = nullptr;
    // The sub-sounds with playing instances, whose lanes are tinted brighter.
    QSet<const Sound*> mPlayingSounds;
};
