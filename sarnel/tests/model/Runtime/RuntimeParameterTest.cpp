// Game parameter twins: the runtime parameter and its layout, the settings pushed when they
// are built, the initial value bounded by the range, and the cursor's runtime property.
#include "RuntimeEditRecorder.h"
#include "RuntimeTwinTestSupport.h"

#include "Model/Runtime/RuntimeParameter.h"

#include <algorithm>
#include <memory>

namespace {

using Lines = std::vector<std::string>;

// Matches a whole recorded line, so "default 1" is not found in "default 10".
bool contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST_F(RuntimeTwinTest, AGameParameterPushesItsInitialValueBoundedByItsRange)
{
    MixerGroup* model = modelObject("Parameter");
    LinkedTwin event("event", model, nullptr, 0);
    RuntimeEditRecorder recorder(sound->runtime());
    const struct
    {
        const char* what;
        bool withRange;
        double initial;
        const char* pushed;
    } cases[] = {
        { "no range bounds nothing", false, 3.4028234663852886e+38, "default 3.40282e+38" },
        { "above the range", true, 12.0, "default 10" },
        { "inside the range", true, 4.0, "default 4" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RuntimeGameParameter parameter(QUuid::createUuid(), 4, model);
        // The value goes in before the range, so 12 is accepted first and bounded to 10 later; 4
        // lies within 0 to 10 and is pushed as it is.
        parameter.setInitialValue(c.initial);
        if (c.withRange)
            parameter.setRange(0.0, 10.0);
        // Drops whatever the setters recorded, so the lines taken after setOwner belong to the
        // build and the two creations can be checked by position.
        recorder.take();
        parameter.setOwner(&event);
        ASSERT_TRUE(parameter.isValid());
        const Lines lines = recorder.take();
        EXPECT_EQ(lines.at(0), "create parameter 4");
        EXPECT_EQ(lines.at(1), "create parameter layout");
        EXPECT_TRUE(contains(lines, c.pushed));
        if (c.withRange) {
            EXPECT_TRUE(contains(lines, "range 0 10"));
        }
        // The cursor property resolves to the parameter's own handle, while a name the twin does
        // not know gives property index -1.
        EXPECT_TRUE(parameter.propertyHandle(QStringLiteral("cursorPosition")).id() == parameter.parameterHandle().id());
        EXPECT_EQ(parameter.propertyHandle(QStringLiteral("volume")).propertyIndex(), -1);

        // Valid, a new value reaches the runtime at once.
        parameter.setInitialValue(-5.0);
        // The whole list is compared, so the change must cost exactly one edit: -5 is raised to 0
        // by the range 0 to 10 and stays -5 without one.
        EXPECT_EQ(recorder.take(), Lines { c.withRange ? "default 0" : "default -5" });
        // Losing its owner takes the parameter out of the runtime, which leaves its handle without
        // a model.
        parameter.setOwner(nullptr);
        EXPECT_FALSE(parameter.parameterHandle().model());
    }
}
