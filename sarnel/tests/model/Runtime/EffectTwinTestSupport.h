#pragma once

#include "RuntimeTwinTestSupport.h"

#include "Model/Runtime/RuntimeBuiltInEffect.h"
#include "Model/Runtime/RuntimeBusEffectChain.h"
#include "Model/Runtime/RuntimeBusPanner.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimeStrip.h"

#include "zevo_effect.h"
#include "zevo_modelhandle.h"

#include <QUuid>

#include <memory>
#include <vector>

// A bus of an event's own mixer with its effect chain twin, both valid, under a running sound
// system; effect twins made below it are dropped before the bus when the test ends.
class EffectTwinTest : public RuntimeTwinTest
{
protected:
    void SetUp() override
    {
        RuntimeTwinTest::SetUp();
        bus = std::make_unique<RuntimeMasterBus>(QUuid::createUuid(), modelObject("Bus"), RuntimeBus::EventMixerBus);
        chain = std::make_unique<RuntimeBusEffectChain>(modelObject("Chain"));
        chain->mBus.setTarget(bus.get());
        ASSERT_TRUE(chain->isValid());
    }
    void TearDown() override
    {
        twins.clear();
        chain.reset();
        bus.reset();
        RuntimeTwinTest::TearDown();
    }

    // A twin below its own model object, kept until the test ends.
    template <typename T, typename... A> T* make(A... arguments)
    {
        auto twin = std::make_unique<T>(QUuid::createUuid(), arguments..., modelObject("Effect"));
        T* made = twin.get();
        twins.push_back(std::move(twin));
        return made;
    }

    // The ids of the runtime bus's pre-fader or post-fader effects, in order.
    std::vector<QUuid> runtimeEffects(bool postFader) const
    {
        std::vector<QUuid> ids;
        Zevo::BusHandle* handle = bus->busHandle();
        const int count = postFader ? handle->postFaderEffects().count() : handle->preFaderEffects().count();
        for (int i = 0; i < count; ++i) {
            const ZEVO_GUID id = Zevo::mixinIdOf(
                postFader ? handle->postFaderEffects().effect(i) : handle->preFaderEffects().effect(i));
            ids.push_back(QUuid(id.Data1, id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
                id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]));
        }
        return ids;
    }

    // The runtime's stored value record of the twin's DSP parameter, or none.
    static Zevo::EffectParameterValue* runtimeParameter(const RuntimeEffect& twin, int index)
    {
        Zevo::EffectParameterHandle parameter(
            QUuid_toZevoGuid(twin.id()), twin.effectHandle().mixinLookup(), index);
        return parameter.parameter();
    }
    // The record as its own type (the runtime is built without type information); none when
    // the parameter is missing or of another type.
    template <typename Record> static Record* runtimeRecord(const RuntimeEffect& twin, int index)
    {
        Zevo::EffectParameterValue* value = runtimeParameter(twin, index);
        return value && value->type() == Record().type() ? static_cast<Record*>(value) : nullptr;
    }
    static float runtimeFloat(const RuntimeEffect& twin, int index)
    {
        auto* value = runtimeRecord<Zevo::EffectParameterFloat>(twin, index);
        EXPECT_NE(value, nullptr) << "float parameter " << index;
        return value ? value->mValue : -12345.0f;
    }

    std::unique_ptr<RuntimeMasterBus> bus;
    std::unique_ptr<RuntimeBusEffectChain> chain;
    std::vector<std::unique_ptr<RuntimeObject>> twins;
};
