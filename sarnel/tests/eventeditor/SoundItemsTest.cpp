// Sound instrument items: a generated WAV dropped on a lane draws its envelope; lanes per entry of
// a multi instrument; loop copies and markers with the time-locked offset and the pitch; stereo
// centre lines; the waveform cache rendered in slices equals the lane rendered whole; nested
// events drawn in miniature; and a screenshot of the editor with markers, automation and waveforms.
#include "EventEditorTestSupport.h"

#include "AudioFile.h"
#include "EditorSettings.h"
#include "Framework/TextUtilities.h"
#include "EventEditor/AutomationLanes.h"
#include "EventEditor/MarkerTrackGraphicsView.h"
#include "EventEditor/SoundGraphicsWidget.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/EventSound.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/MultiSound.h"
#include "Model/Sound.h"
#include "WavFixtures.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace zevo_test_paths {
// The screenshot test adds a slash and a file name to this and asserts that the save works, so the
// folder must already exist.
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// Most tests follow one path: wav writes a file, the editor is opened and scaled, dropFile brings
// the file in as a SingleSound, waitForPeaks waits for its peak data, and the item's lanes are
// rendered to an image whose pixels are checked. Scale and peaks have to be set before rendering,
// because the expected columns are worked out from the seconds per pixel.
class SoundItemsTest : public EventEditorTest
{
protected:
    void SetUp() override
    {
        EventEditorTest::SetUp();
        // A failed ASSERT in the base set-up returns from that function alone, so it is checked
        // here before the rest goes on.
        if (HasFatalFailure())
            return;
        // With snapping on, a drop could land beside the position asked for.
        switchSnappingOff();
    }

    // A mono (or multi-channel) 8 kHz file whose amplitude follows the envelope.
    QString wav(const QString& name, double seconds, const std::function<double(double)>& envelope, int channels = 1)
    {
        WavFixture fixture;
        fixture.rate = 8000;
        fixture.channels = channels;
        const QString path = folder.filePath(name);
        // The envelope is a fraction of full level: 0.9 gives peaks of 28,800, and 32,000 is just
        // below the largest 16-bit sample of 32,767. The channel number is ignored, so every
        // channel carries the same tone.
        EXPECT_TRUE(fixture.write(path, int(seconds * 8000), [&](int frame, int) {
            const double t = frame / 8000.0;
            return envelope(t) * 32000.0 * std::sin(2 * M_PI * 220.0 * t);
        }));
        return path;
    }

    // Drops the file on the track's lane at the axis position, as a drag from the desktop would.
    void dropFile(AudioTrack* track, const QString& path, double position)
    {
        // The editor must be open, since the row widget and the ruler are taken from it. The point
        // is halfway down the row, at the pixel the ruler gives for the position.
        AudioTrackGraphicsWidget* row = audioView()->audioContainer()->trackWidget(track);
        const QPoint at = viewportPoint(row, QPointF(timelineRuler()->pixelOf(position), row->size().height() / 2));
        // The drag events keep just a pointer to this object, so it is declared before them and
        // lives until the wait below is over.
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(path) });
        QWidget* port = audioView()->viewport();
        // Enter, move and drop follow the order of a real drag. A graphics scene chooses the item
        // that receives the drop while it handles the move, so a drop sent alone would reach no
        // item.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &dropped);
        // The import runs at the next turn of the event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return droppedSound(track) != nullptr; }, 5000));
    }

    // Null when the module's item is of another class, which tests use to check that a sound gets
    // this one.
    SoundGraphicsWidget* soundItem(Module* module) const { return dynamic_cast<SoundGraphicsWidget*>(itemOf(module)); }

    // Returns the first SingleSound in the track's order and skips modules of other classes.
    SingleSound* droppedSound(AudioTrack* track) const
    {
        for (Module* module : track->modules()) {
            if (auto* single = qobject_cast<SingleSound*>(module))
                return single;
        }
        return nullptr;
    }

    // Waits until the file's peaks are there.
    static void waitForPeaks(AudioFile* file)
    {
        // ensurePeakData comes first so that generation is requested before its state is read.
        if (!file->ensurePeakData() || file->currentPeakData() == nullptr || file->pendingGeneration()) {
            QSignalSpy ready(file, &AudioFile::newPeakDataAvailable);
            // The loop tests the pending state and not the signal, which may have come before the
            // spy was set up. It gives up after 50 waits of 200 ms, about 10 s, without a failure
            // of its own.
            for (int i = 0; i < 50 && file->pendingGeneration(); ++i)
                ready.wait(200);
        }
    }

    // A 12 s looping instrument of a 0.7 s file whose level rises and falls, at 0.002 s a pixel
    // (6,000 px wide), its peaks ready; null (with a failure) when it cannot be made.
    SoundGraphicsWidget* loopingSoundItem(const QString& name, double offset = 0.0)
    {
        // The level swings between 0.2 and 0.9, so neighbouring stretches of the waveform look
        // different and a slice drawn in the wrong place shows up.
        const QString path = wav(name, 0.7, [](double t) { return 0.2 + 0.7 * std::abs(std::sin(t * 9)); });
        openEditor(QSize(900, 500));
        timelineRuler()->setScaleRatio(0.002);
        dropFile(group(0), path, 0.0);
        SingleSound* sound = droppedSound(group(0));
        // ASSERT macros need a void function, so this one records the failure with EXPECT and
        // returns null by hand. Callers assert on the result.
        EXPECT_NE(sound, nullptr);
        if (!sound)
            return nullptr;
        edit([&] {
            sound->setLength(12.0, true);
            sound->setLooping(true);
            if (offset != 0.0)
                sound->setTimelockedOffset(offset);
        });
        // Peaks are ready on return, but a cache painted before that may still be there, so
        // callers refresh the display first.
        waitForPeaks(sound->audioFile());
        return soundItem(sound);
    }

    // The pixels that differ between two images of one size; the first columns where they do,
    // sorted, into columns when given.
    static int differingPixels(const QImage& a, const QImage& b, QList<int>* columns = nullptr)
    {
        // Both images must be of one size, as b is read at a's coordinates; callers assert that
        // first.
        int differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) == b.pixel(x, y))
                    continue;
                ++differing;
                // At most 40 columns are kept, without repeats. The scan goes row by row, so they
                // arrive in no order of x and are sorted at the end.
                if (columns && !columns->contains(x) && columns->size() < 40)
                    *columns << x;
            }
        }
        if (columns)
            std::sort(columns->begin(), columns->end());
        return differing;
    }

    // The height of the dark waveform in the image's column, between the rows.
    static int inkHeight(const QImage& image, int x, int top, int bottom)
    {
        // -1 stands for no dark pixel yet. The result is the span from the first to the last dark
        // row, gaps included: rows 10 and 20 give 11. The bottom row itself is not read.
        int first = -1;
        int last = -1;
        for (int y = top; y < bottom; ++y) {
            const QColor c = image.pixelColor(x, y);
            // Needs a nearly opaque and nearly black pixel, which leaves out light tints and the
            // transparent background.
            if (c.alpha() > 200 && c.red() < 50 && c.green() < 50 && c.blue() < 50) {
                if (first < 0)
                    first = y;
                last = y;
            }
        }
        return first < 0 ? 0 : last - first + 1;
    }

    // The generated files live here and are removed together with the fixture.
    QTemporaryDir folder;
};

TEST_F(SoundItemsTest, ADroppedFileDrawsColumnsThatFollowItsEnvelope)
{
    const QString path = wav("envelope.wav", 2.0, [](double t) { return t < 1.0 ? 0.9 : 0.15; });
    openEditor(QSize(900, 500));
    // At 0.005 s a pixel, one second is 200 pixels, and each column covers 40 frames. A cycle of
    // the 220 Hz tone takes about 36, so every column contains a full peak.
    timelineRuler()->setScaleRatio(0.005);
    dropFile(group(0), path, 0.5);
    SingleSound* sound = droppedSound(group(0));
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->audioFile(), nullptr);
    SoundGraphicsWidget* item = soundItem(sound);
    ASSERT_NE(item, nullptr) << "a sound gets the sound item";
    waitForPeaks(sound->audioFile());
    // Drops what was drawn before the peaks were ready.
    item->refreshWaveFormDisplay();
    const QRectF band = item->band();
    // The top edge is moved down to the band, so the image holds the lanes without the part above
    // them.
    const QImage layer = item->renderLanes(item->boundingRect().adjusted(0, band.top(), 0, 0)).toImage();
    // Columns count from the item's left edge, not from the drop position: column 100 is 0.5 s
    // into the loud half and column 300 is 1.5 s, in the quiet half.
    const int loud = inkHeight(layer, 100, 0, layer.height());
    const int quiet = inkHeight(layer, 300, 0, layer.height());
    EXPECT_GT(loud, int(band.height() * 0.6)) << "0.9 of full scale fills most of the lane";
    EXPECT_GT(quiet, 0);
    // 0.15 against 0.9 is a sixth of the height, so a third leaves room for rounding and the
    // centre line.
    EXPECT_LT(quiet, loud / 3) << "the quiet second half draws short columns";
}

TEST_F(SoundItemsTest, MultiInstrumentsShowOneLabelledLanePerEntry)
{
    MultiSound* multi = nullptr;
    QList<Sound*> entries;
    edit([&] {
        // The lambda puts the new instrument on its track and timeline during creation; start and
        // length follow once it is in place.
        ManagedObjectPtr made = createNewObject(event, QStringLiteral("MultiSound"), [&](ManagedObject* o) {
            auto* m = qobject_cast<MultiSound*>(o);
            m->setAudioTrack(group(0));
            m->setParameter(event->timeline());
        });
        // Keeps a reference to the object after the local pointer goes out of scope.
        held.append(made);
        multi = qobject_cast<MultiSound*>(made.data());
        multi->setStart(0.5);
        multi->setLength(2.0);
        for (int i = 0; i < 3; ++i) {
            ManagedObjectPtr entry = createNewObject(multi, QStringLiteral("SingleSound"),
                [&](ManagedObject* o) { multi->addSound(qobject_cast<Sound*>(o)); });
            held.append(entry);
            entries << qobject_cast<Sound*>(entry.data());
        }
    });
    // Set before the editor opens, so the item is laid out in the taller row from the start.
    group(0)->setPropertyValue("uiTrackHeight", 100);
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    SoundGraphicsWidget* item = soundItem(multi);
    ASSERT_NE(item, nullptr);
    QList<SoundGraphicsWidget::SubSoundLane> lanes = item->lanes();
    ASSERT_EQ(lanes.size(), 3);
    EXPECT_EQ(lanes.at(1).sound, entries.at(1));
    // The lanes lie directly below one another, without a gap.
    EXPECT_DOUBLE_EQ(lanes.at(1).rect.top(), lanes.at(0).rect.bottom());
    EXPECT_TRUE(lanes.at(0).missingFile) << "entries without files get no tint";
    edit([&] { multi->removeSound(entries.at(1)); });
    // The list is a copy taken before the removal, so it is read again. The third entry has moved
    // up to index 1.
    lanes = item->lanes();
    ASSERT_EQ(lanes.size(), 2);
    EXPECT_EQ(lanes.at(1).sound, entries.at(2));
    EXPECT_EQ(alphabeticLabel(1), "B") << "the second lane is labelled B";
}

TEST_F(SoundItemsTest, LoopingSoundsRepeatTheFileWithMarkersMovedByOffsetAndPitch)
{
    const QString path = wav("loop.wav", 1.0, [](double) { return 0.8; });
    openEditor(QSize(900, 500));
    // At 0.01 s a pixel the 1 s file is 100 pixels wide, and the 2 s instrument plays it twice.
    timelineRuler()->setScaleRatio(0.01);
    dropFile(group(0), path, 0.0);
    SingleSound* sound = droppedSound(group(0));
    ASSERT_NE(sound, nullptr);
    edit([&] {
        sound->setLength(2.0, true);
        sound->setLooping(true);
    });
    SoundGraphicsWidget* item = soundItem(sound);
    waitForPeaks(sound->audioFile());
    // Finds the loop markers by their exact grey. More than two such pixels are needed in a
    // column, so a stray one is not taken for a dotted line. Columns are shifted by the left edge
    // of the rendered area, which makes them comparable with the band.
    const auto markerColumns = [&] {
        const QRectF whole = item->boundingRect().adjusted(0, item->band().top(), 0, 0);
        const QImage layer = item->renderLanes(whole).toImage();
        QList<int> columns;
        for (int x = 0; x < layer.width(); ++x) {
            int dotted = 0;
            for (int y = 0; y < layer.height(); ++y)
                dotted += layer.pixelColor(x, y) == QColor(180, 180, 180);
            if (dotted > 2)
                columns << x + int(whole.left());
        }
        return columns;
    };
    const double left = item->band().left();
    const QList<int> markers = markerColumns();
    ASSERT_FALSE(markers.isEmpty());
    EXPECT_EQ(markers.first(), int(left + 100)) << "at the loop point";
    EXPECT_LE(markers.size(), 2) << "and at most one more, at the end";
    edit([&] { sound->setTimelockedOffset(0.25); });
    // 0.25 s is 25 pixels, so the marker moves from 100 to 75. value(0) gives 0 for an empty list,
    // where first() would not be allowed.
    EXPECT_EQ(markerColumns().value(0), int(left + 75)) << "the offset moves the markers left";
    edit([&] {
        // The offset goes back to 0 so that the pitch alone moves the markers. Twelve semitones
        // double the speed: a play takes 0.5 s or 50 pixels, and the first two markers stand at 50
        // and 100.
        sound->setTimelockedOffset(0.0);
        sound->setPitch(12.0f);
    });
    EXPECT_EQ(markerColumns().mid(0, 2), QList<int>({ int(left + 50), int(left + 100) })) << "an octave up halves a play";
}

TEST_F(SoundItemsTest, AStereoFileDrawsACentreLinePerChannel)
{
    // Silence leaves just the centre lines to be drawn, so ink at a given height is a line and not
    // a wave.
    const QString path = wav("stereo.wav", 1.0, [](double) { return 0.0; }, 2);
    group(0)->setPropertyValue("uiTrackHeight", 100);
    openEditor(QSize(900, 500));
    timelineRuler()->setScaleRatio(0.01);
    dropFile(group(0), path, 0.0);
    SingleSound* sound = droppedSound(group(0));
    ASSERT_NE(sound, nullptr);
    SoundGraphicsWidget* item = soundItem(sound);
    waitForPeaks(sound->audioFile());
    const SoundGraphicsWidget::SubSoundLane lane = item->lanes().first();
    const QRectF r = lane.rect.adjusted(0, 1, 0, -1);
    const QRectF whole = item->boundingRect().adjusted(0, item->band().top(), 0, 0);
    const QImage layer = item->renderLanes(whole).toImage();
    // Takes a y in item coordinates and subtracts the top of the rendered area to get the image
    // row.
    const auto inked = [&](double y) { return layer.pixelColor(50, int(y - whole.top())).alpha() > 200; };
    // Two channels share the lane in halves, with centres at a quarter and three quarters. A
    // single mono line would be at the middle, which must stay empty.
    EXPECT_TRUE(inked(r.top() + r.height() / 4));
    EXPECT_TRUE(inked(r.top() + r.height() * 3 / 4));
    EXPECT_FALSE(inked(r.top() + r.height() / 2));
}

TEST_F(SoundItemsTest, ALaneRenderedInSlicesWhileScrollingEqualsTheLaneRenderedWhole)
{
    // The offset of 0.13 s shifts the loop copies, so their edges do not fall on multiples of the
    // file's length.
    SoundGraphicsWidget* item = loopingSoundItem("slices.wav", 0.13);
    ASSERT_NE(item, nullptr);
    item->refreshWaveFormDisplay();
    const QRectF band = item->band();
    // Exposed as a scroll would expose it: first a viewport, then further right and back left.
    for (const double left : { 2400.0, 2100.0, 2900.0, 1900.0, 5600.0 })
        item->updateWaveformCache(QRectF(left, 0, 700, item->size().height()));
    const QRectF covered = item->cacheRect();
    // More than two requests wide, so the comparison is sure to take in places where slices meet.
    ASSERT_GE(covered.width(), 1500.0);
    const QImage sliced = item->cachePixmap().toImage();
    // Renders exactly the area the cache reports, so the two images can be compared pixel by
    // pixel.
    const QImage whole = item->renderLanes(covered).toImage();
    ASSERT_EQ(sliced.size(), whole.size());
    QList<int> columns;
    const int differing = differingPixels(sliced, whole, &columns);
    if (differing) {
        // The columns show where slices differ, for example at a seam.
        for (int x : columns)
            std::cerr << x << " ";
        std::cerr << "\n";
    }
    EXPECT_EQ(differing, 0) << "of " << whole.width() * whole.height() << " pixels over " << covered.left() << ".."
                            << covered.right() << ", band " << band.top();
}

TEST_F(SoundItemsTest, ScrollingOnwardPaintsFromACacheGrownAheadBetweenPaints)
{
    SoundGraphicsWidget* item = loopingSoundItem("onward.wav");
    ASSERT_NE(item, nullptr);
    // A visible editor would paint the item as well and change the cache between the steps. After
    // the pending events are handled, just paintAt paints it.
    editor->hide();
    QApplication::processEvents();
    item->refreshWaveFormDisplay();
    const double viewport = 700;
    const double end = item->boundingRect().right();
    ASSERT_GT(end, 5000.0);
    QImage target(int(viewport), int(item->size().height()), QImage::Format_ARGB32_Premultiplied);
    // Paints one viewport of the item as a view would: the exposed rectangle is in item
    // coordinates, and the painter is shifted so that this part lands on the target. The target's
    // pixels are never read; the cache is what the test looks at.
    const auto paintAt = [&](double left) {
        QStyleOptionGraphicsItem option;
        option.exposedRect = QRectF(left, 0, viewport, item->size().height());
        QPainter painter(&target);
        painter.translate(-left, 0);
        item->paint(&painter, &option, nullptr);
    };
    const auto cached = [&](double left) {
        // The cache cannot go beyond the item, so near the end it is enough that it reaches the
        // item's right edge.
        return item->cacheRect().left() <= left && item->cacheRect().right() >= std::min(end, left + viewport);
    };

    // Scrolled onward from the start: the first paints grow the cache in the paint; once it no
    // longer reaches a viewport ahead, the paint asks for more and the event loop renders it.
    double left = 0;
    paintAt(left);
    EXPECT_FALSE(item->isCacheGrowthPending()) << "no scroll yet, no direction";
    // Stops while there is still room for two viewports, since nothing could be grown ahead at the
    // very end. With a width of 6,000 the last start painted here is at most 4,900.
    while (!item->isCacheGrowthPending() && left + 2 * viewport < end)
        paintAt(left += viewport);
    ASSERT_TRUE(item->isCacheGrowthPending());
    EXPECT_TRUE(cached(left));
    // The viewport just painted is covered but the next one is not, so the growth was left to the
    // event loop and not done in the paint.
    EXPECT_LT(item->cacheRect().right(), left + 2 * viewport);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item->isCacheGrowthPending(); }, 5000));
    EXPECT_GE(item->cacheRect().right(), std::min(end, left + 2 * viewport)) << "a viewport ahead";

    // From there on every onward scroll finds its part in the cache before it paints.
    while (left + viewport < end) {
        left += viewport;
        // Checked before the paint, because the paint itself would fill a missing part and hide
        // the lack.
        EXPECT_TRUE(cached(left)) << "at " << left;
        paintAt(left);
        // Gives the growth asked for by this paint its turn before the next scroll.
        QApplication::processEvents();
    }

    // What was grown between paints equals the lane rendered at once.
    const QRectF covered = item->cacheRect();
    const QImage grown = item->cachePixmap().toImage();
    const QImage whole = item->renderLanes(covered).toImage();
    ASSERT_EQ(grown.size(), whole.size());
    EXPECT_EQ(differingPixels(grown, whole), 0) << "over " << covered.left() << ".." << covered.right();

    // A dropped cache forgets the direction: nothing grows until the next scroll.
    item->refreshWaveFormDisplay();
    paintAt(left);
    EXPECT_FALSE(item->isCacheGrowthPending());
}

TEST_F(SoundItemsTest, NestedEventsAreDrawnInMiniature)
{
    Event* inner = newEvent(QStringLiteral("Inner"));
    edit([&] {
        for (int i = 0; i < 2; ++i) {
            ManagedObjectPtr made = createNewObject(inner, QStringLiteral("SingleSound"), [&](ManagedObject* o) {
                auto* s = qobject_cast<SingleSound*>(o);
                s->setAudioTrack(inner->groupTracks().first());
                s->setParameter(inner->timeline());
            });
            held.append(made);
            // Bars run from 0 to 5 s and from 15 to 20 s, so the contents end at 20 s.
            qobject_cast<SingleSound*>(made.data())->setStart(i * 15.0);
            qobject_cast<SingleSound*>(made.data())->setLength(5.0);
        }
    });
    QImage image(300, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    paintEventMiniature(inner, &painter, QRectF(0, 0, 300, 40), false, nullptr);
    // The painter is ended before the image is read, so all drawing has reached it.
    painter.end();
    const int lanes = int(inner->audioTracks().size());
    // The last check looks at a second lane, so there have to be at least two.
    ASSERT_GE(lanes, 2);
    const int laneHeight = 40 / lanes;
    const double length = inner->timeline()->contentsEnd();
    // With contents ending at 20 s, the first bar ends at 5 * 300 / 20 = 75. The samples are taken
    // at 37, in its middle, and at 78, a few pixels past its end.
    const int firstEnd = int(5.0 * 300 / length);
    EXPECT_EQ(image.pixelColor(firstEnd / 2, laneHeight / 2), QColor(Qt::black)) << "the first instrument's bar";
    EXPECT_EQ(image.pixelColor(firstEnd + 3, laneHeight / 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(firstEnd / 2, laneHeight + laneHeight / 2), QColor(Qt::white)) << "other lanes are empty";
}

TEST_F(SoundItemsTest, ANestedEventInstrumentDrawsTheNestedEventsInstruments)
{
    // The nested event holds instruments from 0 to 5 s and from 15 to 20 s; the outer event only
    // the 20 s instrument that plays it, so drawing the outer event would fill the row.
    Event* inner = newEvent(QStringLiteral("Inner"));
    edit([&] {
        for (int i = 0; i < 2; ++i) {
            ManagedObjectPtr made = createNewObject(inner, QStringLiteral("SingleSound"), [&](ManagedObject* o) {
                auto* s = qobject_cast<SingleSound*>(o);
                s->setAudioTrack(inner->groupTracks().first());
                s->setParameter(inner->timeline());
            });
            held.append(made);
            qobject_cast<SingleSound*>(made.data())->setStart(i * 15.0);
            qobject_cast<SingleSound*>(made.data())->setLength(5.0);
        }
    });
    EventSound* sound = player(event, inner);
    ASSERT_NE(sound, nullptr);
    edit([&] { sound->setLength(20.0); });
    openEditor(QSize(900, 500));
    SoundGraphicsWidget* item = soundItem(sound);
    ASSERT_NE(item, nullptr);
    const QList<SoundGraphicsWidget::SubSoundLane> lanes = item->lanes();
    ASSERT_EQ(lanes.size(), 1);
    const QRectF band = item->band();
    // The image starts at the band's corner, so the lane rectangle is moved by that corner before
    // it is used on the image.
    const QImage image = item->renderLanes(band).toImage();
    // The row of the nested event's track that holds the two instruments, in the image.
    const QRectF lane = lanes.first().rect.translated(-band.topLeft());
    const QList<AudioTrack*> tracks = inner->audioTracks();
    // The row is looked up by the track's index, because the miniature has one row for each audio
    // track of the nested event.
    const int row = int(tracks.indexOf(inner->groupTracks().first()));
    ASSERT_GE(row, 0);
    const double rowHeight = lane.height() / tracks.size();
    const int y = int(lane.top() + rowHeight * row + rowHeight / 2);
    // The lane's width stands for the 20 s of the instrument, so 2.5 s is an eighth of the way
    // along. The three samples are the middles of the two bars and of the gap.
    const auto alphaAt = [&](double seconds) {
        return image.pixelColor(int(lane.left() + lane.width() * seconds / 20.0), y).alpha();
    };
    EXPECT_GT(alphaAt(2.5), 0) << "the nested event's first instrument";
    EXPECT_GT(alphaAt(17.5), 0) << "its second instrument";
    EXPECT_EQ(alphaAt(10.0), 0) << "the gap between them";
}

TEST_F(SoundItemsTest, ScreenshotOfTheEditorWithMarkersAutomationAndWaveforms)
{
    const QString path = wav("shot.wav", 1.2, [](double t) { return 0.15 + 0.8 * std::exp(-3 * t); });
    group(0)->setPropertyValue("uiTrackHeight", 100);
    // Markers, a loop and a transition region on two logic tracks.
    MarkerTrack* first = event->markerTracks().first();
    MarkerTrack* second = nullptr;
    edit([&] {
        ManagedObjectPtr track = createNewObject(event, QStringLiteral("MarkerTrack"),
            [&](ManagedObject* o) { event->insertMarkerTrack(1, o); });
        held.append(track);
        second = qobject_cast<MarkerTrack*>(track.data());
        // A length of 0 makes a marker without a length, since setLength is then skipped. The name
        // is used for a NamedMarker alone, so the empty names of the others have no effect.
        const auto add = [&](const QString& entity, MarkerTrack* on, double at, double length, const QString& name) {
            ManagedObjectPtr made = createNewObject(event->timeline(), entity, [&](ManagedObject* o) {
                auto* m = qobject_cast<Marker*>(o);
                m->setPosition(at);
                if (length > 0)
                    m->setLength(length);
                if (auto* named = qobject_cast<NamedMarker*>(m))
                    named->setName(name);
                event->timeline()->addMarker(m);
                m->setMarkerTrack(on);
            });
            held.append(made);
        };
        add("NamedMarker", first, 0.3, 0, "Intro");
        add("TempoMarker", first, 1.6, 0, QString());
        add("LoopRegion", second, 0.5, 1.2, QString());
        add("TransitionRegion", first, 2.6, 0.8, QString());
    });
    // Makes room for both marker tracks, so the loop region on the second is in the picture.
    event->setUiMaxMarkerTracksVisible(2);
    // A volume automation lane on the first track.
    edit([&] {
        // The curve drives the volume of the group's bus, while the lane belongs to the group
        // track itself.
        ManagedObjectPtr track = createNewObject(event, QStringLiteral("AutomationTrack"), [&](ManagedObject* o) {
            o->setPropertyValue("nameOfPropertyBeingAutomated", QStringLiteral("volume"));
            o->addRelationshipDestination("audioTrack", group(0));
            o->addRelationshipDestination("objectBeingAutomated", group(0)->bus());
        });
        held.append(track);
        auto* automation = qobject_cast<AutomationTrack*>(track.data());
        automation->setPropertyValue("uiTrackHeight", 65);
        group(0)->setUiAutomationTracksVisible(true);
        ManagedObjectPtr curve = createNewObject(automation, QStringLiteral("AutomationCurve"), [&](ManagedObject* o) {
            qobject_cast<AutomationCurve*>(o)->setParameterAndAutomationTrack(event->timeline(), automation);
        });
        held.append(curve);
        auto* c = qobject_cast<AutomationCurve*>(curve.data());
        // The values rise from -30 to 0 and fall to -12, which gives the curve slopes that cover
        // many pixels.
        for (const auto& entry : QList<QPair<double, float>>{ { 0.4, -30.0f }, { 1.3, 0.0f }, { 2.4, -12.0f } }) {
            ManagedObjectPtr point = createNewObject(c, QStringLiteral("AutomationPoint"), [&](ManagedObject* o) {
                auto* p = qobject_cast<AutomationPoint*>(o);
                p->setPosition(entry.first);
                p->setValue(entry.second);
                c->addAutomationPoint(p);
            });
            held.append(point);
        }
    });
    openEditor(QSize(1000, 560));
    timelineRuler()->setScaleRatio(0.0035);
    dropFile(group(0), path, 0.4);
    SingleSound* sound = droppedSound(group(0));
    ASSERT_NE(sound, nullptr);
    edit([&] {
        // The 1.2 s file is looped over 2.2 s from 0.4, so the second play starts at 1.6 and is
        // cut off at 2.6.
        sound->setLength(2.2, true);
        sound->setLooping(true);
    });
    waitForPeaks(sound->audioFile());
    soundItem(sound)->refreshWaveFormDisplay();
    // Lets the repaint with the finished peaks happen before the picture is taken.
    QApplication::processEvents();
    const QImage shot = editor->grab().toImage();
    const QString file = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + "/event_editor_markers_automation_waveforms.png";
    ASSERT_TRUE(shot.save(file));
    // The automation curve's colour shows in the track area.
    const QImage area = audioView()->viewport()->grab().toImage();
    int curvePixels = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const QColor c = area.pixelColor(x, y);
            // Counts strongly red pixels with little green and some blue. A range is used instead
            // of one exact colour because smoothed edges blend with the background.
            curvePixels += c.red() > 200 && c.green() < 60 && c.blue() > 40 && c.blue() < 130;
        }
    }
    EXPECT_GT(curvePixels, 50);
}

} // namespace
