// The circular surround panner on a bus panner and a spatialiser: geometry, extent curve,
// snapping, discrete stereo, speaker switches, presses, undo steps and its looks.
#include "PannerTestSupport.h"

#include "Framework/SelectionTint.h"
#include "Model/SpatialEffects.h"
#include "Panels/SurroundPanControl.h"

namespace {

// The control sits at the scene origin with a size of 120 x 120, so scene points and control
// points are the same numbers. The tests rely on this when they pass one point both to mouse
// events and to geometry checks.
class SurroundPanControlTest : public PannerTest
{
protected:
    void SetUp() override
    {
        PannerTest::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so it is checked here
        // before the scene and the panner are used.
        ASSERT_FALSE(HasFatalFailure());
        control = new SurroundPanControl;
        // The scene takes ownership of the control, which is why no test deletes it.
        scene->addItem(control);
        control->setGeometry(QRectF(0, 0, 120, 120));
        control->setContext(editorContext);
        control->setPanner(panner);
        QCoreApplication::processEvents();
    }

    // Places the pan point where presses near the centre do not catch it.
    void parkPanPoint()
    {
        // Direction 90 at extent 0 lies on the rim, 45 px right of the centre at (105, 60). Tests
        // that count undo steps park first and read the count afterwards, so this edit is not
        // counted.
        edit([&] {
            panner->setSurroundPanDirection(90);
            panner->setSurroundPanExtent(0);
        });
    }

    // A press and a release at one point without a move between them. Both carry the same
    // modifiers, so Ctrl holds for the whole gesture.
    void click(const QPointF& at, Qt::KeyboardModifiers modifiers = {})
    {
        press(at, modifiers);
        release(at, modifiers);
    }

    // value() gives 0 for an index the list does not have instead of failing, so a caller that
    // needs the speaker checks the angle first.
    float speakerAngle(int index) const { return sound->speakerAngles().value(index); }

    const QPointF c { 60, 60 };
    SurroundPanControl* control = nullptr;
};

TEST_F(SurroundPanControlTest, PointAnglesAreClockwiseFromTheFrontUpTo180)
{
    struct Case {
        QPointF point;
        float angle;
    };
    const Case cases[] = {
        { { 60, 10 }, 0 },
        { { 110, 60 }, 90 },
        { { 10, 60 }, -90 },
        { { 60, 110 }, 180 },        // straight behind: +180, never -180
        { { 59.99, 110 }, -179.99f }, // just left of behind
        { { 60.01, 110 }, 179.99f },  // just right of behind, where Qt reports below -180
    };
    // A sideways step of 0.01 px at 50 px is atan(0.01 / 50) = 0.0115 degrees, so the last case
    // comes to 179.9885, inside the tolerance around 179.99. A wrong sign would miss by almost
    // 360.
    for (const Case& test : cases)
        EXPECT_NEAR(SurroundPanControl::angleOfPoint(c, test.point), test.angle, 0.01) << test.point.x();
}

TEST_F(SurroundPanControlTest, DistanceAndExtentConvertBothWays)
{
    struct Case {
        double distance;
        float extent;
    };
    // 4 px lies under the flat start (about 4.1 px); 5 px is on the first slope.
    const Case cases[] = { { 0, 360 }, { 4, 360 }, { 5, 352 }, { 45, 0 }, { 60, 0 } };
    // Beyond the rim the extent stays at its end value: 60 px gives 0, just as 45 px does.
    for (const Case& test : cases)
        EXPECT_NEAR(SurroundPanControl::extentForDistance(test.distance), test.extent, 0.01) << test.distance;
    // The way back is not an exact inverse on the flat start: 4 px gives 360, but 360 gives 0 px.
    // On the slope the two agree, 5 px with 352.
    EXPECT_EQ(SurroundPanControl::distanceForExtent(360), 0);
    EXPECT_EQ(SurroundPanControl::distanceForExtent(352), 5);
    EXPECT_EQ(SurroundPanControl::distanceForExtent(0), 45);
    // Extents out of range are clamped to the nearer end, so -10 counts as 0 and 400 as 360.
    EXPECT_EQ(SurroundPanControl::distanceForExtent(-10), 45);
    EXPECT_EQ(SurroundPanControl::distanceForExtent(400), 0);
    // 180 lies at position 3 of 8.8, whole pixels.
    EXPECT_EQ(SurroundPanControl::distanceForExtent(180), int(45 * 3.8 / 8.8 + 0.5));
}

TEST_F(SurroundPanControlTest, PressesSetDirectionAndExtentFromThePointer)
{
    parkPanPoint();
    struct Case {
        double distance;
        float extent;
    };
    const Case cases[] = { { 0, 360 }, { 4, 360 }, { 5, 352 }, { 45, 0 } };
    for (const Case& test : cases) {
        const QPointF at = c + QPointF(0, test.distance); // straight behind
        click(at);
        EXPECT_NEAR(panner->surroundPanExtent(), test.extent, 0.01) << test.distance;
        // At distance 0 the pointer is on the centre and has no bearing, so only the extent is
        // checked there.
        if (test.distance > 0) {
            EXPECT_NEAR(panner->surroundPanDirection(), 180, 0.01) << test.distance;
        }
        // Each click leaves the pan point near the centre, for example right on it after extent
        // 360. Without parking again, the next press a few pixels away could take hold of the
        // point instead of placing it.
        parkPanPoint();
    }
    // Dragging past the rim keeps extent 0.
    press(c + QPointF(0, 40));
    // The pointer ends 60 px out, farther than a press may start, yet the drag goes on and the
    // extent stays at its lower end.
    move(c + QPointF(0, 60));
    release(c + QPointF(0, 60));
    EXPECT_EQ(panner->surroundPanExtent(), 0.0f);
}

TEST_F(SurroundPanControlTest, OnTheRimTheDirectionSnapsToSpeakersNearerThan5Point5Degrees)
{
    // The limit itself does not snap: 35.4 is 5.4 away from 30 and snaps, 35.5 is exactly 5.5 away
    // and stays. 24.6 shows the same reach on the other side, and an empty speaker list leaves the
    // angle alone.
    EXPECT_EQ(SurroundPanControl::snapAngle(35.4f, { 30.0f }), 30.0f);
    EXPECT_EQ(SurroundPanControl::snapAngle(35.5f, { 30.0f }), 35.5f);
    EXPECT_EQ(SurroundPanControl::snapAngle(24.6f, { 30.0f }), 30.0f);
    EXPECT_EQ(SurroundPanControl::snapAngle(10.0f, {}), 10.0f);

    const float right = speakerAngle(1);
    // A missing speaker would read as angle 0 and let the test run against the wrong point.
    ASSERT_GT(right, 0.0f);
    // Whole-pixel points on the rim a few degrees beside the front right speaker.
    for (double offset : { 2.0, 4.0, 7.0, 9.0 }) {
        parkPanPoint();
        // Rounding to whole pixels moves the point by at most 0.71 px, so from 46 px it stays
        // outside the 45 px rim and the extent remains 0.
        const QPointF at = rounded(polar(c, right + offset, 46));
        // The bearing is taken again from the rounded point, since rounding can turn it by almost
        // 0.9 degrees. Offsets 2 and 4 still end below 5.5 and 7 and 9 above it, so both outcomes
        // are covered.
        const double pointer = bearing(c, at);
        click(at);
        const bool snaps = std::fabs(pointer - right) < 5.5;
        EXPECT_NEAR(panner->surroundPanDirection(), snaps ? right : pointer, 0.01) << offset;
        EXPECT_EQ(panner->surroundPanExtent(), 0.0f);
    }
    // Ctrl switches snapping off.
    parkPanPoint();
    // The same offset of 2 degrees snapped in the loop above, so the modifier alone makes the
    // difference.
    const QPointF at = rounded(polar(c, right + 2, 46));
    click(at, Qt::ControlModifier);
    EXPECT_NEAR(panner->surroundPanDirection(), bearing(c, at), 0.01);
}

TEST_F(SurroundPanControlTest, InsideTheCircleNothingSnaps)
{
    parkPanPoint();
    const float right = speakerAngle(1);
    // At 20 px rounding can turn the bearing by about 2 degrees, which leaves the point within
    // some 4 degrees of the speaker. On the rim that would snap.
    const QPointF at = rounded(polar(c, right + 2, 20));
    click(at);
    EXPECT_NEAR(panner->surroundPanDirection(), bearing(c, at), 0.01);
    EXPECT_GT(panner->surroundPanExtent(), 0.0f);
}

TEST_F(SurroundPanControlTest, ShiftKeepsTheExtent)
{
    edit([&] {
        panner->setSurroundPanDirection(0);
        panner->setSurroundPanExtent(180);
    });
    const QPointF handle = control->handlePosition(SurroundPanHandle::Pan);
    // Extent 180 lies 19 px from the centre, so with direction 0 the handle is at (60, 41).
    // Pressing exactly there leaves no offset between pointer and handle, and the final direction
    // can be compared with the pointer's own bearing.
    EXPECT_EQ(handle, c + QPointF(0, -SurroundPanControl::distanceForExtent(180)));
    press(handle, Qt::ShiftModifier);
    // 10 px from the centre is well inside the 19 px that belong to extent 180, so a drag that
    // followed the distance would change the extent.
    const QPointF to = rounded(polar(c, 60, 10));
    move(to);
    release(to, Qt::ShiftModifier);
    EXPECT_EQ(panner->surroundPanExtent(), 180.0f);
    EXPECT_NEAR(panner->surroundPanDirection(), bearing(c, to), 0.01);
}

TEST_F(SurroundPanControlTest, OneGestureIsOneUndoStep)
{
    parkPanPoint();
    const int before = undoStack()->count();
    const float direction = panner->surroundPanDirection();
    const float extent = panner->surroundPanExtent();
    press(c + QPointF(0, 10));
    // Five moves take the pointer from (60, 70) to (40, 70), where it is released. Each move
    // changes the pan, yet all must end in a single command.
    for (int step = 1; step <= 5; ++step)
        move(c + QPointF(-4 * step, 10));
    release(c + QPointF(-20, 10));
    ASSERT_EQ(undoStack()->count(), before + 1);
    // Indexes into the stack start at 0, so the old count is the index of the newly pushed
    // command.
    EXPECT_EQ(undoStack()->text(before), QStringLiteral("Set Surround Pan"));
    // The direction has to have changed first, or the comparison after the undo would prove
    // nothing.
    EXPECT_NE(panner->surroundPanDirection(), direction);
    undoStack()->undo();
    EXPECT_EQ(panner->surroundPanDirection(), direction);
    EXPECT_EQ(panner->surroundPanExtent(), extent);
}

TEST_F(SurroundPanControlTest, PressesBeyond49PixelsAndRightPressesAreIgnored)
{
    const int before = undoStack()->count();
    click(c + QPointF(0, 50));
    click(c + QPointF(50, 0));
    EXPECT_EQ(undoStack()->count(), before);
    // 49 px is the last distance that counts, and 50 px is refused both below and beside the
    // centre.
    click(c + QPointF(0, 49));
    EXPECT_EQ(undoStack()->count(), before + 1);
}

TEST_F(SurroundPanControlTest, DiscreteStereoSeparationFoldsPastTheAxisAnd180Degrees)
{
    setInput(MixerEffect::Stereo);
    edit([&] {
        // Separation is the full angle between the two points, each standing half of it from the
        // axis: 60 around axis 0 gives +30 and -30.
        panner->setStereoToSurroundPanMode(MixerBusPanner::StereoToSurroundDiscrete);
        panner->setSurroundStereoAxis(0);
        panner->setSurroundStereoSeparation(60);
    });
    ASSERT_TRUE(control->isStereoDiscrete());
    // The right point at +30 on the rim, the left one at -30.
    EXPECT_EQ(control->handlePosition(SurroundPanHandle::StereoRight), polar(c, 30, 45));
    EXPECT_EQ(control->handleAt(rounded(polar(c, 30, 45))), SurroundPanHandle::StereoRight);

    // Past the axis: the separation turns negative.
    QPointF from = rounded(polar(c, 30, 45));
    QPointF to = rounded(polar(c, -20, 45));
    press(from);
    move(to);
    release(to);
    // The point keeps its offset from the pointer at the press.
    QPointF offset = from - polar(c, 30, 45);
    // With the axis at 0 the separation is twice the right point's bearing, so dragging it to
    // about -20 gives about -40. The doubling also doubles any error in the angle, hence the wider
    // tolerance.
    EXPECT_NEAR(panner->surroundStereoSeparation(), 2 * bearing(c, to - offset), 0.05);
    EXPECT_LT(panner->surroundStereoSeparation(), 0.0f);
    EXPECT_EQ(panner->surroundStereoAxis(), 0.0f);

    // More than 180 degrees from the axis: the axis turns round and the separation folds back.
    edit([&] { panner->setSurroundStereoSeparation(60); });
    from = rounded(polar(c, 30, 45));
    to = rounded(polar(c, 100, 45));
    press(from);
    move(to);
    release(to);
    EXPECT_EQ(panner->surroundStereoAxis(), 180.0f);
    offset = from - polar(c, 30, 45);
    // A bearing of about 100 would mean a separation of 200. It folds to 200 - 360 = -160 around
    // axis 180, and 180 - 80 is again 100, so the point stays under the pointer.
    EXPECT_NEAR(panner->surroundStereoSeparation(), 2 * bearing(c, to - offset) - 360, 0.05);
}

TEST_F(SurroundPanControlTest, SpeakersShowTheOutputLayoutWithoutTheLFE)
{
    struct Case {
        int output;
        int speakers;
    };
    for (const Case& test : { Case { kFivePointOneOutput, 5 }, Case { kSevenPointOneOutput, 7 } }) {
        setOutput(test.output);
        QCoreApplication::processEvents();
        const QList<SurroundSpeakerControl*> shown = control->speakerControls();
        EXPECT_EQ(shown.size(), test.speakers) << test.output;
        for (SurroundSpeakerControl* speaker : shown) {
            EXPECT_NE(speaker->speakerFlag(), int(MixerBusPanner::LFE));
            // 52 px out from the centre at its angle.
            const QPointF at = speaker->mapToItem(control, speaker->rect().center());
            EXPECT_NEAR(QLineF(c, at).length(), 52, 0.01);
            EXPECT_NEAR(bearing(c, at), speaker->angle(), 0.01);
        }
    }
}

TEST_F(SurroundPanControlTest, ASpeakerPressTogglesOnlyItsOwnBit)
{
    const int before = speakers();
    SurroundSpeakerControl* right = nullptr;
    for (SurroundSpeakerControl* speaker : control->speakerControls()) {
        if (speaker->speakerFlag() == int(MixerBusPanner::FrontRight))
            right = speaker;
    }
    ASSERT_NE(right, nullptr);
    const QPointF at = right->mapToScene(right->rect().center() + QPointF(0, 0));
    const int steps = undoStack()->count();
    click(at + polar(QPointF(), right->angle(), 3)); // on the icon, which points outward
    // The whole mask is compared, so a change to another speaker's bit would fail here too. The
    // second press must bring back the exact starting mask.
    EXPECT_EQ(speakers(), before ^ int(MixerBusPanner::FrontRight));
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Set Speaker Enabled"));
    click(at + polar(QPointF(), right->angle(), 3));
    EXPECT_EQ(speakers(), before);
}

TEST_F(SurroundPanControlTest, SpeakerBitsBeyondTheLayoutAreKeptAndNeverShown)
{
    // A file may hold bits of speakers the layout does not have.
    edit([&] { panner->setPropertyValue("enabledSurroundSpeakers", 0xff00 | 0xff); });
    QCoreApplication::processEvents();
    // The mask is read back from the panner, and the expectation below is built from that reading.
    const int stored = speakers();
    for (SurroundSpeakerControl* speaker : control->speakerControls()) {
        EXPECT_LE(speaker->speakerFlag(), int(MixerBusPanner::BackRight));
        // The low eight bits are all set, so each speaker the layout shows has to be on.
        EXPECT_TRUE(speaker->isSpeakerOn());
    }
    EXPECT_FALSE(grab().isNull());
    SurroundSpeakerControl* left = control->speakerControls().first();
    const QPointF at = left->mapToScene(left->rect().center()) + polar(QPointF(), left->angle(), 3);
    click(at);
    // The stray bits go; the speakers keep their state but the pressed one.
    EXPECT_EQ(speakers(), (stored & 0xff) ^ left->speakerFlag());
}

TEST_F(SurroundPanControlTest, ASpatialisersSpeakersNeverToggle)
{
    auto* spatialiser = project->make<SpatialiserEffect>("SpatialiserEffect");
    ASSERT_NE(spatialiser, nullptr);
    {
        // The inner block ends the macro before the control is bound and the undo count is read.
        UndoMacroScope add(QStringLiteral("Add Effect"));
        group->effectChain()->addEffect(spatialiser);
    }
    control->setSpatialiser(spatialiser);
    QCoreApplication::processEvents();
    // With an empty list the loop below would pass without pressing anything.
    ASSERT_FALSE(control->speakerControls().isEmpty());
    const int steps = undoStack()->count();
    for (SurroundSpeakerControl* speaker : control->speakerControls()) {
        EXPECT_EQ(speaker->propertyAccessor(), nullptr);
        click(speaker->mapToScene(speaker->rect().center()));
    }
    EXPECT_EQ(undoStack()->count(), steps);
    // Its pan point writes the user pan.
    click(c + QPointF(0, 20));
    EXPECT_NEAR(spatialiser->userPanDirection(), 180, 0.01);
    EXPECT_LT(spatialiser->userPanExtent(), 360.0f);
}

TEST_F(SurroundPanControlTest, TheHandleIsDrawnAtItsPixelAndOutOfScopeShowsTheDashedLook)
{
    edit([&] {
        panner->setSurroundPanDirection(90);
        panner->setSurroundPanExtent(180);
    });
    QCoreApplication::processEvents();
    // Direction 90 and 19 px put the handle at (79, 60).
    const QPointF handle = c + QPointF(SurroundPanControl::distanceForExtent(180), 0);
    EXPECT_EQ(control->handlePosition(SurroundPanHandle::Pan), handle);
    QImage shot = grab();
    // (300, 300) is far outside the 120 px control, so it shows the bare view. It must not be
    // black, or a missing fill could not be told from a drawn one later on.
    const QColor background(shot.pixel(300, 300));
    ASSERT_NE(background, QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(handle.toPoint())), QColor(Qt::white));
    // The fill inside, away from the handle and arc.
    EXPECT_EQ(QColor(shot.pixel((c + QPointF(-10, 10)).toPoint())), QColor(Qt::black));
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/surround_pan_control.png");
    EXPECT_TRUE(shot.save(path));

    editorContext->setSnapshotInView(newSnapshot());
    // The context is set again after the snapshot change, and the scope state is asserted before
    // the pixels are judged.
    control->setContext(editorContext);
    QCoreApplication::processEvents();
    ASSERT_FALSE(control->isScopedIn());
    shot = grab();
    // No fill and no handle: the view's background shows through.
    EXPECT_EQ(QColor(shot.pixel((c + QPointF(-10, 10)).toPoint())), background);
    EXPECT_EQ(QColor(shot.pixel(handle.toPoint())), background);
    // The dashed ring in the scope colour somewhere on the circle.
    const QColor scope = styleColor(QStringLiteral("Editor.Scope.Color"));
    int ringPixels = 0;
    // 120 points are sampled on the 45 px circle. The dashes leave gaps and smoothing blends the
    // edges, so a loose colour match at more than 10 points is enough.
    for (int angle = 0; angle < 360; angle += 3) {
        const QColor seen(shot.pixel(polar(c, angle, 45).toPoint()));
        if (std::abs(seen.green() - scope.green()) < 40 && std::abs(seen.red() - scope.red()) < 40)
            ++ringPixels;
    }
    EXPECT_GT(ringPixels, 10);
}

TEST_F(SurroundPanControlTest, TheContextMenuOffersTheModeEntriesForAStereoInput)
{
    setInput(MixerEffect::Stereo);
    // New panners pan a stereo input "L / R"; the menu offers the other mode.
    edit([&] { panner->setStereoToSurroundPanMode(MixerBusPanner::StereoToSurroundDistributed); });
    const QStringList entries = rightClickMenu(c);
    EXPECT_TRUE(entries.contains(QStringLiteral("Stereo In: Distributed"))) << entries.join(", ").toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Stereo In: L / R")));
    // The caller owns the menu it gets from createContextMenu(), so the pointer must outlive the
    // use of its actions below.
    const std::unique_ptr<QMenu> menu(control->createContextMenu());
    QAction* discrete = nullptr;
    QStringList submenus;
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Stereo In: L / R"))
            discrete = action;
        if (action->menu())
            submenus << action->text();
    }
    // Only the direction and the extent have entries outside the discrete mode.
    EXPECT_EQ(submenus.size(), 2) << submenus.join(", ").toStdString();
    ASSERT_NE(discrete, nullptr);
    EXPECT_TRUE(discrete->isEnabled());
    // The current mode is the distributed one, so this entry starts unchecked and triggering it is
    // a real change.
    EXPECT_FALSE(discrete->isChecked());
    const int steps = undoStack()->count();
    discrete->trigger();
    EXPECT_EQ(panner->stereoToSurroundPanMode(), MixerBusPanner::StereoToSurroundDiscrete);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Set Stereo-to-Surround Mode"));
    EXPECT_TRUE(control->isStereoDiscrete());
}

TEST_F(SurroundPanControlTest, UnboundItDrawsTheDefaultsAndIgnoresPresses)
{
    control->setPanner(nullptr);
    EXPECT_TRUE(control->speakerControls().isEmpty());
    EXPECT_EQ(control->extent(), 360.0f);
    const int steps = undoStack()->count();
    // 20 px from the centre is where a bound control would take the press, so the unchanged count
    // comes from the missing panner.
    click(c + QPointF(0, 20));
    EXPECT_EQ(undoStack()->count(), steps);
}

} // namespace
