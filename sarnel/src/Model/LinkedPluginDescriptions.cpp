/*
 * Builds a fixed list of plug-in descriptions, each with its parameter names, types, ranges and
 * defaults. The rows written in linkedPluginDescriptions go through add, which copies them into
 * the C structures of the plug-in interface and returns a pointer to the finished description.
 * Descriptions point to tables and tables point to records, so all three must keep their addresses
 * for as long as the list is in use. Every description shares one read callback, which copies its
 * input to its output.
 */
#include "LinkedPluginDescriptions.h"

#include "zevo_dsp_description.h"

#include <cstring>
#include <deque>

namespace {

ZEVO_RESULT passThrough(ZEVO_DSP_STATE*, float* in, float* out, unsigned int length, int inChannels, int* outChannels)
{
    // Copies length times inChannels floats: 512 samples in 2 channels are 1024 floats. Without an
    // input buffer the output is filled with zeros instead.
    if (in)
        std::memcpy(out, in, sizeof(float) * length * unsigned(inChannels));
    else
        std::memset(out, 0, sizeof(float) * length * unsigned(*outChannels > 0 ? *outChannels : inChannels));
    *outChannels = inChannels;
    return ZEVO_OK;
}

// One row of a parameter list. Limits and default are floats for every type and are cut to int
// where the type needs it; dataKind matters to data parameters alone.
struct Parameter
{
    const char* name;
    ZEVO_DSP_PARAMETER_TYPE type;
    float minimum;
    float maximum;
    float defaultValue;
    int dataKind;
};

// Descriptions and their parameter records, alive for the whole process.
class LinkedDescriptions
{
public:
    const ZEVO_DSP_DESCRIPTION* add(const char* name, int inputs, std::initializer_list<Parameter> parameters)
    {
        // A reference into a deque stays valid when more elements are added at its end, so later
        // calls do not disturb this table.
        std::vector<ZEVO_DSP_PARAMETER_DESC*>& table = mTables.emplace_back();
        for (const Parameter& p : parameters) {
            ZEVO_DSP_PARAMETER_DESC& record = mRecords.emplace_back();
            // Zeroing first leaves unset fields at 0 and supplies the end of the name: the copy
            // below stops one byte short of the buffer, so a longer name is cut but still
            // terminated.
            std::memset(&record, 0, sizeof(record));
            record.type = p.type;
            std::strncpy(record.name, p.name, sizeof(record.name) - 1);
            // Fills just the fields that belong to the type. A bool row's limits are ignored, and
            // types not listed are treated as data.
            switch (p.type) {
            case ZEVO_DSP_PARAMETER_TYPE_FLOAT:
                record.floatdesc.min = p.minimum;
                record.floatdesc.max = p.maximum;
                record.floatdesc.defaultval = p.defaultValue;
                break;
            case ZEVO_DSP_PARAMETER_TYPE_INT:
                record.intdesc.min = int(p.minimum);
                record.intdesc.max = int(p.maximum);
                record.intdesc.defaultval = int(p.defaultValue);
                break;
            case ZEVO_DSP_PARAMETER_TYPE_BOOL:
                record.booldesc.defaultval = int(p.defaultValue);
                break;
            default:
                record.datadesc.datatype = p.dataKind;
                break;
            }
            table.push_back(&record);
        }
        ZEVO_DSP_DESCRIPTION& d = mDescriptions.emplace_back();
        std::memset(&d, 0, sizeof(d));
        d.sdkversion = 105;
        std::strncpy(d.name, name, sizeof(d.name) - 1);
        d.version = 0x00010000;
        // 0 for plug-ins that take no input signal.
        d.numinputbuffers = inputs;
        d.numoutputbuffers = 1;
        d.read = passThrough;
        d.numparameters = int(table.size());
        // Taken once the table is complete, because a growing vector may move its array and leave
        // this pointer dangling.
        d.paramdesc = table.data();
        return &d;
    }

private:
    // Deques rather than vectors: appending to a vector could move the elements that earlier
    // descriptions point to.
    std::deque<ZEVO_DSP_PARAMETER_DESC> mRecords;
    std::deque<std::vector<ZEVO_DSP_PARAMETER_DESC*>> mTables;
    std::deque<ZEVO_DSP_DESCRIPTION> mDescriptions;
};

// Short names that keep the parameter rows below readable.
constexpr ZEVO_DSP_PARAMETER_TYPE Float = ZEVO_DSP_PARAMETER_TYPE_FLOAT;
constexpr ZEVO_DSP_PARAMETER_TYPE Int = ZEVO_DSP_PARAMETER_TYPE_INT;
constexpr ZEVO_DSP_PARAMETER_TYPE Bool = ZEVO_DSP_PARAMETER_TYPE_BOOL;
constexpr ZEVO_DSP_PARAMETER_TYPE Data = ZEVO_DSP_PARAMETER_TYPE_DATA;

} // namespace

const std::vector<const ZEVO_DSP_DESCRIPTION*>& linkedPluginDescriptions()
{
    // Declared before the list because the list's initialiser calls add on it. Both are set up on
    // the first call, and later calls return the same list.
    static LinkedDescriptions storage;
    // The order of the rows sets the parameter indices, counted from 0: in the first plug-in,
    // "Release" is parameter 3. Moving or inserting a row shifts the indices after it.
    static const std::vector<const ZEVO_DSP_DESCRIPTION*> descriptions = {
        storage.add("McDSP ML1 Limiter", 1,
            { { "Ceiling", Float, -20.0f, 0.0f, -0.1f, 0 }, { "Threshold", Float, -20.0f, 0.0f, 0.0f, 0 },
                { "Knee", Float, 0.0f, 100.0f, 0.0f, 0 }, { "Release", Float, 1.0f, 1000.0f, 50.0f, 0 },
                { "Character", Int, 0.0f, 2.0f, 0.0f, 0 } }),
        storage.add("AudioGaming AudioWeather", 0,
            { { "Volume", Float, -80.0f, 10.0f, 0.0f, 0 }, { "Wind", Float, 0.0f, 1.0f, 0.5f, 0 },
                { "Rain", Float, 0.0f, 1.0f, 0.5f, 0 }, { "Weather Type", Int, 0.0f, 2.0f, 0.0f, 0 },
                { "Format", Int, 0.0f, 2.0f, 1.0f, 0 } }),
        storage.add("AudioGaming AudioMotors", 0,
            { { "Format", Int, 0.0f, 2.0f, 1.0f, 0 }, { "Car Data", Data, 0.0f, 0.0f, 0.0f, ZEVO_DSP_DATA_USER },
                { "Volume", Float, -80.0f, 10.0f, 0.0f, 0 }, { "RPM", Float, 0.0f, 1.0f, 0.0f, 0 },
                { "Drive", Float, 0.0f, 1.0f, 0.0f, 0 }, { "Transpose", Float, -12.0f, 12.0f, 0.0f, 0 },
                { "Randomize", Float, 0.0f, 1.0f, 0.0f, 0 }, { "Adapt", Bool, 0.0f, 1.0f, 0.0f, 0 } }),
        storage.add("3Dception Source", 1,
            { { "Min Dist", Float, 0.0f, 1000.0f, 1.0f, 0 }, { "Max Dist", Float, 0.0f, 1000.0f, 50.0f, 0 },
                { "Atten. Mode", Int, 0.0f, 2.0f, 0.0f, 0 }, { "Atten. Factor", Float, 0.0f, 10.0f, 1.0f, 0 },
                { "Input Mode", Int, 0.0f, 2.0f, 2.0f, 0 }, { "Doppler", Bool, 0.0f, 1.0f, 0.0f, 0 },
                { "Doppler Intensi", Float, 0.0f, 5.0f, 1.0f, 0 }, { "Source Panner", Int, 0.0f, 2.0f, 0.0f, 0 },
                { "Room Panner", Int, 0.0f, 2.0f, 0.0f, 0 }, { "Room Modelling", Bool, 0.0f, 1.0f, 0.0f, 0 },
                { "Preview Room", Bool, 0.0f, 1.0f, 0.0f, 0 }, { "Room Amp", Float, 0.0f, 1.0f, 0.5f, 0 },
                { "Room HF", Float, 0.0f, 1.0f, 0.5f, 0 }, { "Room Height", Float, 1.0f, 100.0f, 3.0f, 0 },
                { "Room Width", Float, 1.0f, 100.0f, 10.0f, 0 }, { "Room Length", Float, 1.0f, 100.0f, 10.0f, 0 },
                { "3D Attributes", Data, 0.0f, 0.0f, 0.0f, ZEVO_DSP_DATA_3DATTRIBUTES } }),
    };
    return descriptions;
}
