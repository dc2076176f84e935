// The mixer controls and meters of audio track heads: which controls a master, group and return
// head carries, the tall column from 99 pixels up and the compact row below, buttons that write
// the strip through the mouse, and the profiler meter's lookup of recorded levels.
#include "EventEditorTestSupport.h"

#include "Controls/DialGraphicsWidget.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/NumberBoxGraphicsWidget.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Deck/DeckControls.h"
#include "EventEditor/BusTrackHeadGraphicsWidget.h"
#include "EventEditor/TrackMeter.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/MixerBus.h"
#include "Model/MixerMaster.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotTrack.h"

#include <QGraphicsScene>

#include <cmath>

namespace {

// Checks the heads beside audio tracks by laying them out at chosen heights, clicking their
// buttons and comparing the result with the track's bus. A head holds the same controls twice, in
// a tall column and in a compact row, and the track height decides which one is visible. Both are
// bound to the same model state, so a click in one must also show in the hidden other. Most tests
// open the editor and fetch its heads through headOf(), while the snapshot test builds a head in a
// bare scene. The last test needs no widgets and checks how recorded decibel samples become meter
// levels.
class HeadControlsTest : public EventEditorTest
{
protected:
    // The editor must be open before this is called. The result is null when the column has no
    // head for the track or the head is of another class, so callers check it.
    BusTrackHeadGraphicsWidget* headOf(AudioTrack* track) const
    {
        return qobject_cast<BusTrackHeadGraphicsWidget*>(editor->trackHeadsView()->column()->head(track));
    }

    void setHeight(AudioTrack* track, int height)
    {
        edit([&] { track->setUiTrackHeight(height); });
        // Layout changes may be delivered as posted events, so they are handled here before a test
        // reads sizes or positions.
        QApplication::processEvents();
    }

    // The item's rectangle in the head's coordinates.
    static QRectF inHead(QGraphicsWidget* head, QGraphicsWidget* item)
    {
        // The whole rectangle is mapped through the parents in between, so controls nested in
        // different containers can be compared directly.
        return item->mapRectToItem(head, item->rect());
    }

    void clickOn(QGraphicsWidget* item)
    {
        TrackHeadsGraphicsView* heads = editor->trackHeadsView();
        // The click is sent to the viewport and finds its target by position, as a user's would.
        // The item must therefore be visible and inside the view, or something else receives it.
        QTest::mouseClick(heads->viewport(), Qt::LeftButton, Qt::NoModifier,
            heads->mapFromScene(item->mapToScene(item->rect().center())));
    }
};

TEST_F(HeadControlsTest, AMasterHeadHasAMonitorButtonAboveItsDialOrACompactRowWithANumberBox)
{
    MasterTrack* master = event->masterTrack();
    setHeight(master, 100);
    openEditor(QSize(900, 600));
    BusTrackHeadGraphicsWidget* head = headOf(master);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(qobject_cast<MixerMaster*>(master->bus()), nullptr);
    EXPECT_TRUE(head->controlsColumn()->isVisible());
    EXPECT_FALSE(head->compactControlsRow()->isVisible());
    SimpleButtonGraphicsWidget* monitor = head->button(QStringLiteral("monitor"), false);
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(head->button(QStringLiteral("solo"), false), nullptr) << "a master has no solo";
    ASSERT_NE(head->dialControl(), nullptr);
    // The head is 100 pixels high, so a top at 4 and a bottom at 96 mean an equal margin of 4 at
    // both ends.
    const QRectF top = inHead(head, monitor);
    const QRectF dial = inHead(head, head->dialControl());
    EXPECT_NEAR(top.top(), 4.0, 1.0) << "at the top of the column";
    EXPECT_GT(dial.top(), top.bottom());
    EXPECT_NEAR(dial.bottom(), 96.0, 1.5) << "the dial at the bottom";
    EXPECT_EQ(head->dialControl()->propertyAccessor()->propertyName(), "volume");

    setHeight(master, 28);
    EXPECT_FALSE(head->controlsColumn()->isVisible());
    EXPECT_TRUE(head->compactControlsRow()->isVisible());
    ASSERT_NE(head->button(QStringLiteral("monitor"), true), nullptr);
    EXPECT_TRUE(head->button(QStringLiteral("monitor"), true)->isVisible());
    ASSERT_NE(head->numberBox(), nullptr);
    EXPECT_GE(head->numberBox()->size().width(), 36.0);
    EXPECT_LE(inHead(head, head->compactControlsRow()).bottom(), 28.0);

    // Monitoring changes only while something is soloed or muted; the button always shows the
    // model's state.
    auto* bus = qobject_cast<MixerMaster*>(master->bus());
    SimpleButtonGraphicsWidget* small = head->button(QStringLiteral("monitor"), true);
    // This is the precondition for the next click, which must change neither the bus nor the
    // button while nothing is soloed or muted.
    ASSERT_TRUE(bus->isMonitoringInactive());
    const bool before = bus->isMonitoringOn();
    clickOn(small);
    EXPECT_EQ(bus->isMonitoringOn(), before);
    // A checkable button could flip itself on a click, so its state is compared too and not just
    // the model's.
    EXPECT_EQ(small->isChecked(), before);
    edit([&] { qobject_cast<MixerBus*>(group(0)->bus())->setSoloed(true); });
    ASSERT_FALSE(bus->isMonitoringInactive());
    // The state is read again after soloing, so the comparison below measures the click alone.
    const bool was = bus->isMonitoringOn();
    clickOn(small);
    EXPECT_NE(bus->isMonitoringOn(), was);
    EXPECT_EQ(small->isChecked(), bus->isMonitoringOn());
    // The tall button is hidden at this height and received no click, so only the model can have
    // updated it.
    EXPECT_EQ(monitor->isChecked(), bus->isMonitoringOn()) << "the tall button follows the model";
}

TEST_F(HeadControlsTest, TheSnapshotMasterHeadBindsTheIntensityAndHasNoButtonsOrMeter)
{
    Snapshot* snapshot = newSnapshot(QStringLiteral("Quiet"));
    ASSERT_NE(snapshot, nullptr);
    QGraphicsScene scene;
    // The heads are declared after the scene so that they are destroyed first and leave it on
    // their own. In the other order the scene would delete its items and the unique pointers would
    // delete them again.
    std::vector<std::unique_ptr<BusTrackHeadGraphicsWidget>> heads;
    const auto headFor = [&](AudioTrack* track) {
        heads.push_back(std::make_unique<BusTrackHeadGraphicsWidget>(track));
        scene.addItem(heads.back().get());
        heads.back()->resize(175, track->uiTrackHeight());
        return heads.back().get();
    };
    SnapshotMasterTrack* own = snapshot->snapshotMasterTrack();
    ASSERT_NE(own, nullptr);
    BusTrackHeadGraphicsWidget* intensity = headFor(own);
    ASSERT_NE(intensity->dialControl(), nullptr);
    EXPECT_EQ(intensity->dialControl()->propertyAccessor()->propertyName(), "snapshotIntensity");
    // The dial must be bound to the snapshot's own property object, since this head has no bus
    // whose volume it could show.
    EXPECT_EQ(intensity->dialControl()->propertyAccessor()->object(),
        static_cast<QObject*>(snapshot->automatableProperties()));
    EXPECT_FLOAT_EQ(intensity->dialControl()->dialGraphicsWidget()->value(), 100.0f);
    EXPECT_EQ(intensity->button(QStringLiteral("solo"), false), nullptr);
    EXPECT_EQ(intensity->button(QStringLiteral("monitor"), false), nullptr);
    // The cast gives null both for a missing widget and for a plain placeholder, so either is
    // accepted here.
    EXPECT_EQ(qobject_cast<TrackMeter*>(intensity->meterWidget()), nullptr) << "no bus, no meter";
}

TEST_F(HeadControlsTest, TheColumnShowsFrom99PixelsAndTheRowBelow)
{
    GroupTrack* track = group(0);
    openEditor(QSize(900, 700));
    BusTrackHeadGraphicsWidget* head = headOf(track);
    ASSERT_NE(head, nullptr);
    const struct
    {
        int height;
        // The pair 98 and 99 pins the switch to one pixel. The other heights show that the choice
        // does not change again further from it.
        bool column;
    } cases[] = { { 28, false }, { 65, false }, { 98, false }, { 99, true }, { 100, true }, { 200, true },
        { 300, true } };
    for (const auto& c : cases) {
        setHeight(track, c.height);
        EXPECT_EQ(head->controlsColumn()->isVisible(), c.column) << c.height;
        EXPECT_EQ(head->compactControlsRow()->isVisible(), !c.column) << c.height;
        // The container not in use must shrink to nothing, or its size would still count in the
        // layout and could push the head past the track's height.
        QGraphicsWidget* hidden = c.column ? head->compactControlsRow() : head->controlsColumn();
        EXPECT_EQ(hidden->size(), QSizeF(0, 0)) << "a hidden container takes no room at " << c.height;
        EXPECT_DOUBLE_EQ(head->size().height(), c.height);
    }
}

TEST_F(HeadControlsTest, AGroupHeadsTallAndSmallSoloButtonsWriteTheSameProperty)
{
    GroupTrack* track = group(0);
    setHeight(track, 100);
    openEditor(QSize(900, 600));
    BusTrackHeadGraphicsWidget* head = headOf(track);
    ASSERT_NE(head, nullptr);
    auto* bus = qobject_cast<MixerBus*>(track->bus());
    ASSERT_NE(bus, nullptr);
    SimpleButtonGraphicsWidget* solo = head->button(QStringLiteral("solo"), false);
    SimpleButtonGraphicsWidget* mute = head->button(QStringLiteral("mute"), false);
    ASSERT_NE(solo, nullptr);
    ASSERT_NE(mute, nullptr);
    EXPECT_LT(inHead(head, solo).bottom(), inHead(head, mute).top() + 0.5) << "solo above mute";
    EXPECT_EQ(head->button(QStringLiteral("monitor"), false), nullptr);

    clickOn(solo);
    EXPECT_TRUE(bus->isSoloed());
    EXPECT_TRUE(solo->isChecked());
    // The small button is hidden at 100 pixels, yet it already has to be checked, so that
    // switching to the row later shows the right state.
    EXPECT_TRUE(head->button(QStringLiteral("solo"), true)->isChecked())
        << "the small button shows the same state";

    setHeight(track, 65);
    SimpleButtonGraphicsWidget* smallSolo = head->button(QStringLiteral("solo"), true);
    SimpleButtonGraphicsWidget* smallMute = head->button(QStringLiteral("mute"), true);
    EXPECT_LT(inHead(head, smallSolo).right(), inHead(head, smallMute).left() + 0.5) << "solo left of mute";
    EXPECT_LT(inHead(head, smallMute).right(), inHead(head, head->numberBox()).left() + 0.5)
        << "then the number box";
    // Solo was set with the tall button, so this click on the small one has to clear it. Were the
    // states separate, it would set solo a second time.
    clickOn(smallSolo);
    EXPECT_FALSE(bus->isSoloed());
    EXPECT_FALSE(solo->isChecked());
    clickOn(smallMute);
    EXPECT_TRUE(bus->isMuted());
    EXPECT_TRUE(mute->isChecked());

    // The dial and the number box show the strip's volume.
    edit([&] { bus->setVolume(-6.0f); });
    EXPECT_FLOAT_EQ(head->dialControl()->dialGraphicsWidget()->value(), -6.0f);

    // The compact row's number box shows levels whole, with the space before the unit, inside its
    // border at the default font; so does the caption under the tall column's dial.
    auto* box = qobject_cast<NumberBoxControl*>(head->numberBox());
    ASSERT_NE(box, nullptr);
    const struct {
        float volume;
        // The number of decimals shrinks as the number grows: 0 reads 0.00 and -12.5 reads -12.5.
        // The lowest level, -80, reads as minus infinity instead of a number.
        const char* shown;
    } levels[] = { { 0.0f, "0.00 dB" }, { -12.5f, "-12.5 dB" }, { -60.0f, "-60.0 dB" }, { -80.0f, "-oo dB" },
        { 10.0f, "10.0 dB" } };
    for (const auto& level : levels) {
        SCOPED_TRACE(level.volume);
        edit([&] { bus->setVolume(level.volume); });
        // Each control is measured at a height that shows it, 65 for the row and 100 for the
        // column, because a hidden container has no size to compare with.
        setHeight(track, 65);
        NumberBoxGraphicsWidget* label = box->numberBox();
        EXPECT_EQ(label->shownText(), QString::fromUtf8(level.shown));
        const double textWidth = QFontMetricsF(label->labelFont()).horizontalAdvance(label->shownText());
        // Two pixels are taken off at each side for the border, so the text must fit in what
        // remains and not merely in the box.
        const QRectF inside = label->mapRectToItem(head, label->rect()).adjusted(2, 0, -2, 0);
        EXPECT_LE(textWidth, inside.width());
        EXPECT_GE(inHead(head, box).width(), 36.0);
        EXPECT_LE(inHead(head, box).right(), head->size().width());

        setHeight(track, 100);
        SimpleLabelGraphicsItem* caption = head->dialControl()->valueLabel();
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->shownText(), QString::fromUtf8(level.shown));
        const double captionWidth = QFontMetricsF(caption->labelFont()).horizontalAdvance(caption->shownText());
        EXPECT_LE(captionWidth, inHead(head, head->dialControl()).width());
        EXPECT_LE(inHead(head, head->dialControl()).right(), head->size().width());
    }
}

TEST_F(HeadControlsTest, EveryHeadCarriesAMeterOfItsBusEightPixelsWide)
{
    // The return track is added before the editor opens, so the loop below meets its head along
    // with those of the event's other tracks.
    AddReturnTrackCommand(QList<ManagedObject*>({ event })).execute();
    openEditor(QSize(900, 600));
    for (AudioTrack* track : event->audioTracks()) {
        BusTrackHeadGraphicsWidget* head = headOf(track);
        ASSERT_NE(head, nullptr);
        auto* meter = qobject_cast<TrackMeter*>(head->meterWidget());
        ASSERT_NE(meter, nullptr) << qPrintable(track->name());
        // The meter must watch this very track's bus. Comparing the pointers catches a meter wired
        // to a neighbour.
        EXPECT_EQ(meter->meterDelegate()->mixerBus(), track->bus());
        EXPECT_NEAR(meter->size().width(), 8.0, 0.5);
        EXPECT_NEAR(inHead(head, meter).right(), head->size().width() - 6, 1.0) << "at the right end";
    }
    // Without a bus, an empty placeholder keeps the column.
    std::unique_ptr<QGraphicsWidget> placeholder(createTrackMeterWidget(nullptr));
    // The placeholder is not a meter but prefers the same 8 pixels, so heads with and without a
    // bus line up.
    EXPECT_EQ(qobject_cast<TrackMeter*>(placeholder.get()), nullptr);
    EXPECT_EQ(placeholder->preferredWidth(), 8.0);
}

TEST(ProfilerCompactMeterTest, RecordedLevelsAreTheSamplesAtOrBeforeThePlayhead)
{
    ProfilerLevelData data;
    data.startTime = 1.0;
    data.endTime = 5.0;
    data.minimumValue = -90.0;
    data.maximumValue = 0.0;
    // Times are in the first number and decibels in the second. The first list feeds the RMS level
    // and the second the peak.
    data.first = { { 1.0, -20.0 }, { 2.0, -6.0 }, { 3.0, -80.0 } };
    data.second = { { 1.5, 0.0 }, { 3.0, -79.0 } };
    const struct
    {
        double t;
        float rms;
        float peak;
    } cases[] = {
        { 1.0, 0.1f, 0.0f }, // no peak sample yet
        { 1.75, 0.1f, 1.0f }, { 2.0, float(std::pow(10.0, -6.0 / 20.0)), 1.0f },
        { 3.5, 0.0f, float(std::pow(10.0, -79.0 / 20.0)) }, // -80 dB is silence, -79 is not
        { 0.5, 0.0f, 0.0f }, // before the recording
        { 5.5, 0.0f, 0.0f }, // after it
    };
    for (const auto& c : cases) {
        const QPair<float, float> levels = ProfilerCompactMeter::levelsAt(data, c.t);
        // The tolerance is far below the 0.00011 that -79 dB gives, so that level cannot pass for
        // silence, nor can an unclipped -80 dB.
        EXPECT_NEAR(levels.first, c.rms, 1e-6) << c.t;
        EXPECT_NEAR(levels.second, c.peak, 1e-6) << c.t;
    }
    // Empty or inverted ranges give silence.
    ProfilerLevelData empty;
    EXPECT_EQ(ProfilerCompactMeter::levelsAt(empty, 0.0), qMakePair(0.0f, 0.0f));
    // The maximum now lies below the minimum of -90. The samples are unchanged, and time 2.0 gave
    // two non-zero levels above, so the silence comes from the range alone.
    data.maximumValue = -100.0;
    EXPECT_EQ(ProfilerCompactMeter::levelsAt(data, 2.0), qMakePair(0.0f, 0.0f));
}

} // namespace
