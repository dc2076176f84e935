#pragma once

#include "DeckTestSupport.h"

#include "Model/MixerBusEffectChain.h"
#include "Model/MixerBusPanner.h"
#include "Model/MixerGroup.h"
#include "Model/MixerMaster.h"
#include "SoundSystem.h"

#include <cmath>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

inline constexpr int kStereoOutput = 3;
inline constexpr int kFivePointOneOutput = 6;
inline constexpr int kSevenPointOneOutput = 7;

// A group bus of the project mixer, with the project's sound system on a 5.1 output.
class PannerTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        sound = project->dataSet->soundSystem();
        ASSERT_NE(sound, nullptr);
        setOutput(kFivePointOneOutput);
        {
            UndoMacroScope edit(QStringLiteral("Add Bus"));
            group = mixer->createGroupBus(QStringLiteral("Bus"));
        }
        ASSERT_NE(group, nullptr);
        panner = group->panner();
        ASSERT_NE(panner, nullptr);
    }

    void setOutput(int speakerMode)
    {
        sound->setSpeakerMode(speakerMode);
        ASSERT_EQ(sound->speakerMode(), speakerMode);
    }

    void setInput(int format)
    {
        UndoMacroScope edit(QStringLiteral("Set Input"));
        group->setOverridingInputFormat(format);
        group->setInputFormatOverridden(true);
    }

    template <typename Edit> void edit(Edit&& change)
    {
        UndoMacroScope scope(QStringLiteral("Edit"));
        change();
    }

    // A new effect at the end of a bus's chain (the group's by default).
    template <typename Effect> Effect* addEffect(const char* className, MixerBus* target = nullptr)
    {
        auto* effect = project->make<Effect>(className);
        if (effect) {
            UndoMacroScope add(QStringLiteral("Add Effect"));
            (target ? target : group)->effectChain()->addEffect(effect);
        }
        return effect;
    }

    int speakers() const { return int(panner->enabledSurroundSpeakers()); }

    // The angle of a point around a centre as the panner measures it, worked out here on its own:
    // 0 up, clockwise positive, in (-180, 180].
    static double bearing(const QPointF& centre, const QPointF& point)
    {
        const double angle = std::atan2(point.x() - centre.x(), centre.y() - point.y()) * 180.0 / M_PI;
        return angle <= -180.0 ? angle + 360.0 : angle;
    }
    static QPointF polar(const QPointF& centre, double angle, double distance)
    {
        const double a = angle * M_PI / 180.0;
        return centre + QPointF(distance * std::sin(a), -distance * std::cos(a));
    }
    static QPointF rounded(const QPointF& point) { return QPointF(point.toPoint()); }

    SoundSystem* sound = nullptr;
    MixerGroup* group = nullptr;
    MixerBusPanner* panner = nullptr;
};
