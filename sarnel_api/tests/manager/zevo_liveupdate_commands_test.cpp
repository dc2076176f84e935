// Live-update commands: the type table, every class's payload read in two passes and written again,
// the fixed layouts, the refusals of malformed payloads, and applies that match the handle operations.
#include "mixer_graph.h"

#include "zevo_file.h"
#include "zevo_liveupdate_commands.h"

#include <map>
#include <random>
#include <sstream>

using namespace Zevo;
using HandleTest::MixerGraph;
using RuntimeTest::guid;

namespace {

/// The field kinds of every command class in wire order, as the catalogue gives them.
const std::map<int, const char*> kKinds = {
    { 0, "handle<Routable> enum<3> i32" },
    { 1, "handle<Routable> handle<BusWithInputs>" },
    { 2, "handle<Routable> handle<BusWithInputs>" },
    { 3, "handle<MixerStrip> f32" },
    { 4, "handle<MixerStrip> f32" },
    { 5, "handle<BusModel> i32 handle<EffectModel>" },
    { 6, "handle<BusModel> handle<EffectModel>" },
    { 7, "handle<BusModel> i32 handle<EffectModel>" },
    { 8, "handle<BusModel> handle<EffectModel>" },
    { 9, "handle<BusModel> enum<3>" },
    { 10, "handle<EffectModel> bool" },
    { 11, "handle<EffectModel> enum<3>" },
    { 12, "handle<ParameterizedEffect> i32 f32" },
    { 13, "handle<ParameterizedEffect> i32 i32" },
    { 14, "handle<ParameterizedEffect> i32 bool" },
    { 15, "handle<ParameterizedEffect> i32 bytes" },
    { 16, "handle<SendEffectModel> bool" },
    { 17, "handle<SendEffectModel> f32" },
    { 18, "handle<SendEffectModel> handle<BusWithSends>" },
    { 19, "handle<SendEffectModel>" },
    { 20, "singleton<GroupBusFactory> guid bool" },
    { 21, "singleton<MasterBusFactory> guid bool" },
    { 22, "singleton<ReturnBusFactory> guid bool" },
    { 23, "singleton<BuiltInEffectFactory> guid enum<37>" },
    { 24, "singleton<SendEffectFactory> guid" },
    { 25, "singleton<VCAFactory> guid" },
    { 26, "singleton<GroupBusFactory> ref<GroupBusModel>" },
    { 27, "singleton<MasterBusFactory> ref<MasterBusModel>" },
    { 28, "singleton<ReturnBusFactory> ref<ReturnBusModel>" },
    { 29, "singleton<BuiltInEffectFactory> ref<BuiltInEffectModel>" },
    { 30, "singleton<SendEffectFactory> ref<SendEffectModel>" },
    { 31, "singleton<VCAFactory> ref<VCAModel>" },
    { 32, "handle<BusModel> bool" },
    { 33, "singleton<PlaybackSystem> guid f32" },
    { 34, "singleton<SyncManager>" },
    { 35, "bytes singleton<SyncManager>" },
    { 36, "singleton<SyncManager>" },
    { 38, "singleton<ProgrammerInstrumentFactory> guid" },
    { 39, "singleton<ProgrammerInstrumentFactory> ref<ProgrammerInstrumentModel>" },
    { 40, "singleton<EventInstrumentFactory> guid" },
    { 41, "singleton<EventInstrumentFactory> ref<EventInstrumentModel>" },
    { 42, "singleton<EventFactory> guid guid" },
    { 43, "singleton<EventFactory> ref<EventModel>" },
    { 44, "handle<ControllerModel> handle<CurveModel>" },
    { 45, "singleton<ControllerFactory> guid" },
    { 46, "singleton<ControllerFactory> ref<ControllerModel>" },
    { 47, "singleton<CurveFactory> guid guid" },
    { 48, "singleton<CurveFactory> ref<CurveModel>" },
    { 49, "handle<ParameterLayoutModel> handle<ParameterModel>" },
    { 50, "handle<ParameterLayoutModel>" },
    { 51, "handle<ParameterLayoutModel> handle<InstrumentModel> f32 f32" },
    { 52, "handle<ParameterLayoutModel> handle<InstrumentModel>" },
    { 53, "singleton<ParameterLayoutFactory> guid" },
    { 54, "singleton<ParameterLayoutFactory> ref<ParameterLayoutModel>" },
    { 55, "handle<ParameterModel> f32 f32" },
    { 56, "handle<ParameterModel> f32" },
    { 57, "handle<ParameterModel> f32" },
    { 58, "singleton<ParameterFactory> guid bool enum<7>" },
    { 59, "singleton<ParameterFactory> ref<ParameterModel>" },
    { 60, "handle<EventModel> handle<ParameterLayoutModel>" },
    { 61, "handle<EventModel> handle<ParameterLayoutModel>" },
    { 62, "handle<EventModel> handle<TimelineModel>" },
    { 63, "handle<EventModel> handle<InputBusModel>" },
    { 64, "handle<EventModel> handle<MasterBusModel>" },
    { 65, "handle<CurveModel> f32 f32 f32 i32" },
    { 66, "handle<CurveModel> i32 f32 f32 i32" },
    { 67, "handle<CurveModel> i32" },
    { 68, "handle<CurveModel>" },
    { 69, "handle<ControllerOwner> handle<ControllerModel>" },
    { 70, "handle<ControllerOwner> handle<ControllerModel>" },
    { 71, "singleton<MappingFactory> guid" },
    { 72, "singleton<MappingFactory> ref<MappingModel>" },
    { 73, "handle<MappingModel> f32 f32" },
    { 74, "handle<MappingModel> i32" },
    { 75, "singleton<TimelineFactory> guid" },
    { 76, "singleton<TimelineFactory> ref<TimelineModel>" },
    { 77, "singleton<InputBusFactory> guid" },
    { 78, "singleton<InputBusFactory> ref<InputBusModel>" },
    { 79, "singleton<ToolBankFactory> guid" },
    { 80, "singleton<ToolBankFactory> ref<ToolBankModel>" },
    { 81, "handle<ParameterLayoutModel> handle<InstrumentModel> f32 f32" },
    { 82, "handle<TimelineModel> handle<InstrumentModel> i32 i32" },
    { 83, "handle<TimelineModel> handle<InstrumentModel>" },
    { 84, "handle<TimelineModel> handle<InstrumentModel> i32 i32" },
    { 85, "handle<TimelineModel> handle<InstrumentModel> i32 i32" },
    { 86, "handle<TimelineModel> handle<InstrumentModel>" },
    { 87, "handle<TimelineModel> handle<InstrumentModel> i32 i32" },
    { 88, "handle<ProgrammerInstrumentModel> string" },
    { 89, "handle<ProgrammerInstrumentModel>" },
    { 90, "handle<EventInstrumentModel> handle<EventModel>" },
    { 91, "handle<EventInstrumentModel>" },
    { 92, "singleton<ModulatorFactory> guid i32" },
    { 93, "singleton<ModulatorFactory> ref<ModulatorModel>" },
    { 95, "handle<ModulatorModel> f32" },
    { 96, "handle<ModulatorModel> f32" },
    { 97, "handle<ModulatorModel> f32 bool" },
    { 98, "handle<ModulatorModel> f32 bool" },
    { 99, "handle<ModulatorModel> f32 bool" },
    { 100, "handle<ModulatorModel> f32" },
    { 101, "handle<ModulatorModel> f32" },
    { 102, "handle<ModulatorModel> f32" },
    { 103, "handle<ModulatorModel> f32" },
    { 104, "handle<ModulatorModel> f32" },
    { 105, "handle<ModulatorModel> f32" },
    { 106, "handle<ModulatorModel> f32" },
    { 107, "handle<InstrumentModel> f32" },
    { 108, "handle<InstrumentModel> f32" },
    { 109, "handle<ParameterModel> bool" },
    { 110, "handle<ParameterModel> f32" },
    { 111, "handle<PlaylistInstrumentModel> handle<InstrumentModel> f32" },
    { 112, "handle<PlaylistInstrumentModel> handle<InstrumentModel>" },
    { 113, "handle<PlaylistInstrumentModel>" },
    { 114, "handle<PlaylistInstrumentModel> enum<4>" },
    { 115, "handle<PlaylistInstrumentModel> enum<3>" },
    { 116, "propertyHandle handle<ModulatorModel>" },
    { 117, "propertyHandle handle<ModulatorModel>" },
    { 118, "propertyHandle handle<ControllerModel>" },
    { 119, "propertyHandle handle<ControllerModel>" },
    { 120, "propertyHandle enum<7>" },
    { 121, "singleton<LooseWaveformResourceFactory> guid" },
    { 122, "singleton<LooseWaveformResourceFactory> ref<LooseWaveformResourceModel>" },
    { 123, "singleton<MultiInstrumentFactory> guid" },
    { 124, "singleton<MultiInstrumentFactory> ref<MultiInstrumentModel>" },
    { 125, "singleton<SpawningInstrumentFactory> guid" },
    { 126, "singleton<SpawningInstrumentFactory> ref<SpawningInstrumentModel>" },
    { 127, "singleton<EffectInstrumentFactory> guid guid" },
    { 128, "singleton<EffectInstrumentFactory> ref<EffectInstrumentModel>" },
    { 129, "singleton<WaveformInstrumentFactory> guid" },
    { 130, "singleton<WaveformInstrumentFactory> ref<WaveformInstrumentModel>" },
    { 131, "handle<WaveformInstrumentModel> handle<WaveformResourceModel>" },
    { 133, "handle<PlaylistInstrumentModel> handle<InstrumentModel> f32" },
    { 134, "handle<EventModel> i32" },
    { 135, "handle<EventModel> i32" },
    { 136, "handle<EventModel> i32" },
    { 137, "handle<EventModel> string f32" },
    { 138, "handle<EventModel> string" },
    { 139, "handle<EventModel> string string" },
    { 140, "handle<EventModel> string" },
    { 141, "handle<ParameterModel> string" },
    { 142, "singleton<SideChainEffectFactory> guid" },
    { 143, "singleton<SideChainEffectFactory> ref<SideChainEffectModel>" },
    { 144, "handle<SideChainEffectModel> bool" },
    { 145, "handle<SideChainEffectModel> handle<EffectModel>" },
    { 146, "handle<SideChainEffectModel> handle<EffectModel>" },
    { 147, "handle<SideChainEffectModel> bool" },
    { 148, "singleton<PluginEffectFactory> guid string" },
    { 149, "singleton<PluginEffectFactory> ref<PluginEffectModel>" },
    { 150, "singleton<SnapshotFactory> guid" },
    { 151, "singleton<SnapshotFactory> ref<SnapshotModel>" },
    { 152, "handle<SnapshotModel> propertyHandle" },
    { 153, "handle<SnapshotModel> propertyHandle" },
    { 154, "handle<SnapshotModel> propertyHandle f32" },
    { 155, "handle<SnapshotModel> i32" },
    { 156, "handle<InstrumentModel> f32" },
    { 157, "propertyHandle handle<MappingModel>" },
    { 167, "handle<InstrumentModel> i32" },
    { 168, "handle<InstrumentModel> bool" },
    { 169, "handle<SpawningInstrumentModel> i32" },
    { 170, "handle<SpawningInstrumentModel> i32" },
    { 171, "handle<SpawningInstrumentModel> f32 f32" },
    { 173, "handle<InstrumentModel> f32" },
    { 174, "handle<InstrumentModel> f32 f32" },
    { 175, "handle<InstrumentModel> i32 enum<3>" },
    { 177, "handle<MixerStrip> handle<VCAModel>" },
    { 178, "handle<MixerStrip> handle<VCAModel>" },
    { 179, "handle<EventInstrumentModel> handle<ParameterModel> i32" },
    { 180, "handle<EventInstrumentModel> handle<ParameterModel> f32" },
    { 181, "handle<EventInstrumentModel> f32" },
    { 182, "handle<TimelineModel> i32" },
    { 183, "handle<TimelineModel> i32" },
    { 184, "handle<TimelineModel> guid" },
    { 185, "handle<TimelineModel> guid" },
    { 186, "handle<TimelineModel> guid" },
    { 187, "handle<TimelineModel> guid" },
    { 188, "handle<TimelineModel> guid string" },
    { 189, "handle<TimelineModel> guid i32" },
    { 190, "handle<TimelineModel> guid guid" },
    { 191, "handle<TimelineModel> guid" },
    { 192, "handle<TimelineModel> guid i32 i32" },
    { 193, "handle<TimelineModel> guid handle<ParameterModel> f32 f32" },
    { 195, "handle<TimelineModel> guid i32 enum<3>" },
    { 196, "handle<TimelineModel> guid i32" },
    { 197, "handle<TimelineModel> guid i32" },
    { 198, "handle<TimelineModel> guid handle<ControllerModel> guid" },
    { 199, "handle<TimelineModel> guid handle<ControllerModel>" },
    { 200, "handle<InstrumentModel> handle<ParameterModel>" },
    { 201, "handle<InstrumentModel> f32" },
    { 202, "handle<InstrumentModel> f32" },
    { 203, "handle<TimelineModel> guid" },
    { 204, "handle<TimelineModel> guid" },
    { 205, "handle<TimelineModel> guid i32" },
    { 206, "handle<TimelineModel> guid f32" },
    { 207, "handle<TimelineModel> guid timeSignature" },
    { 208, "handle<ModulatorModel> f32" },
    { 209, "handle<ModulatorModel> f32" },
    { 210, "handle<ModulatorModel> f32 f32" },
    { 212, "handle<TimelineModel> guid f32" },
    { 213, "handle<TimelineModel> guid handle<InstrumentModel> i32 i32" },
    { 214, "handle<TimelineModel> guid handle<InstrumentModel>" },
    { 215, "handle<TimelineModel> guid handle<InstrumentModel> i32 i32" },
    { 216, "handle<TimelineModel> guid handle<InstrumentModel> i32 i32" },
    { 217, "handle<TimelineModel> guid handle<InstrumentModel>" },
    { 218, "handle<TimelineModel> guid handle<InstrumentModel> i32 i32" },
    { 219, "handle<InstrumentModel> i32" },
    { 220, "handle<EventModel> f32" },
    { 221, "handle<SnapshotModel> f32" },
    { 222, "handle<SnapshotModel> bool" },
    { 223, "handle<SnapshotModel> enum<7>" },
    { 224, "handle<InstrumentModel> i32" },
    { 225, "handle<EventModel> i32" },
    { 226, "handle<PluginEffectModel> string" },
    { 227, "hashRecordList singleton<SyncManager>" },
    { 228, "hashRecord singleton<SyncManager>" },
    { 229, "propertyHandle enum<3>" },
    { 230, "handle<TimelineModel> guid bool" },
    { 231, "handle<SpawningInstrumentModel> i32" },
    { 232, "handle<Routable> i32 i32" },
    { 233, "handle<BusModel> i32" },
    { 234, "handle<EffectModel> i32" },
    { 235, "handle<TimelineModel> guid i32" },
    { 236, "handle<TimelineModel> guid i32" },
    { 237, "handle<TimelineModel> guid handle<BusWithInputs> guid" },
    { 238, "handle<TimelineModel> guid handle<BusWithInputs>" },
    { 239, "handle<TimelineModel> guid handle<BusWithInputs> guid" },
    { 240, "handle<TimelineModel> guid handle<BusWithInputs>" },
    { 241, "handle<TimelineModel> guid handle<MappingModel>" },
    { 242, "handle<BusModel> i32" },
    { 243, "handle<BusModel> i32" },
    { 244, "handle<TimelineModel> guid handle<ParameterModel>" },
    { 245, "handle<ParameterLayoutModel> handle<InstrumentModel> f32 f32" },
    { 246, "handle<ParameterLayoutModel> handle<InstrumentModel> f32 f32 f32 f32" },
    { 247, "handle<TimelineModel> guid handle<ParameterModel> f32 f32" },
    { 248, "handle<InstrumentModel> i32" },
    { 249, "handle<InstrumentModel> f32" },
    { 250, "handle<EventModel> f32" },
    { 251, "handle<InstrumentModel> f32" },
    { 252, "handle<ParameterModel> bool" },
    { 253, "handle<ParameterModel> f32" },
    { 254, "handle<ModulatorModel> f32" },
    { 255, "handle<ModulatorModel> f32" },
    { 256, "handle<SideChainEffectModel> handle<ModulatorModel>" },
    { 257, "handle<SideChainEffectModel> handle<ModulatorModel>" },
};

typedef std::vector<uint8_t> Bytes;

// Copies the object's bytes as they lie in memory, so a multi-byte value goes out in the host's
// byte order. The byte literals further down, such as 0x04, 0, 0, 0 for a length of 4, are
// little-endian, so the expected payloads hold on a little-endian host.
void put(Bytes* out, const void* data, size_t size)
{
    out->insert(out->end(), (const uint8_t*)data, (const uint8_t*)data + size);
}
void putInt(Bytes* out, int32_t value)
{
    put(out, &value, 4);
}
// Writes the id member by member, 4 + 2 + 2 + 8 = 16 bytes. Offsets such as 16 and 32 in the tests
// below count in these units.
void putGuid(Bytes* out, const ZEVO_GUID& id)
{
    put(out, &id.Data1, 4);
    put(out, &id.Data2, 2);
    put(out, &id.Data3, 2);
    put(out, id.Data4, 8);
}

// Splits on white space, so a kind in the table must not contain a blank: "handle<Routable>
// enum<3> i32" gives three kinds. The number of kinds is also the expected property count of the
// class. An index that the table lacks makes at() throw, so callers pass only indices that have a
// class.
std::vector<std::string> kindsOf(int index)
{
    std::istringstream in(kKinds.at(index));
    std::vector<std::string> kinds;
    for (std::string k; in >> k;)
        kinds.push_back(k);
    return kinds;
}

/// Models of the mixer graph by the type a reference names, so that references resolve and write back.
const std::map<std::string, int> kReferencedIds = { { "GroupBusModel", 2 }, { "MasterBusModel", 1 },
    { "ReturnBusModel", 40 }, { "InputBusModel", 30 }, { "BuiltInEffectModel", 60 },
    { "SendEffectModel", 62 }, { "SideChainEffectModel", 63 }, { "VCAModel", 50 }, { "EventModel", 12 },
    { "ParameterModel", 80 }, { "ParameterLayoutModel", 81 }, { "TimelineModel", 83 },
    { "ModulatorModel", 70 }, { "WaveformInstrumentModel", 20 }, { "MultiInstrumentModel", 90 },
    { "SpawningInstrumentModel", 91 }, { "EventInstrumentModel", 92 }, { "ProgrammerInstrumentModel", 93 } };

/// A payload with a value of every field's kind; `text` is the length of each string's text.
Bytes payloadFor(int index, std::mt19937& random, size_t text, bool* resolvable)
{
    // Values are appended in the order of the kinds, because the payload has no field names or
    // tags: a field is known only by its position.
    Bytes out;
    *resolvable = true;
    // Four 32-bit draws fill the 16 bytes. Such an id is not meant to name a model, which is
    // enough for fields that carry only an id through reading and writing.
    auto randomGuid = [&]() {
        ZEVO_GUID id;
        for (int i = 0; i < 4; i++)
            ((uint32_t*)&id)[i] = random();
        return id;
    };
    // Kinds with a parameter are recognised by prefix: rfind with position 0 matches only at the
    // start of the string. So "propertyHandle" is not taken for a "handle<" kind and reaches its
    // own branch.
    for (const std::string& kind : kindsOf(index)) {
        if (kind == "bool") {
            // A bool takes one byte on the wire, not four, and only 0 and 1 are produced.
            out.push_back((uint8_t)(random() & 1));
        } else if (kind == "i32" || kind == "f32") {
            // An f32 gets any 32-bit pattern, NaNs included. This works because the round trip is
            // compared as bytes; comparing as floats would fail on a NaN.
            putInt(&out, (int32_t)random());
        } else if (kind.rfind("enum<", 0) == 0) {
            // The number in the brackets is a count, so the largest value is one less. For
            // "enum<37>" the text from position 5 is "37>", stoi stops at the bracket and gives
            // 37, and the remainder lies between 0 and 36.
            putInt(&out, (int32_t)(random() % std::stoi(kind.substr(5))));
        } else if (kind == "guid" || kind.rfind("handle<", 0) == 0) {
            // A handle travels as the bare 16-byte id. The type in its brackets does not appear in
            // the payload.
            putGuid(&out, randomGuid());
        } else if (kind == "timeSignature") {
            // A time signature is two 32-bit integers, here 7 and 8, which differ so that a swap
            // of the two would show.
            putInt(&out, 7);
            putInt(&out, 8);
        } else if (kind == "bytes") {
            // Gives 0, 10 or 20 bytes, so a run with an empty block is among the possible
            // payloads. The count comes first and does not include its own four bytes.
            const int count = (int)(random() % 3) * 10;
            putInt(&out, count);
            for (int i = 0; i < count; i++)
                out.push_back((uint8_t)random());
        } else if (kind == "string") {
            // The stored length includes the terminating zero. A text of 5 is written as length 6,
            // five letters and a zero; an empty text is length 1 and the zero alone.
            putInt(&out, (int32_t)text + 1);
            for (size_t i = 0; i < text; i++)
                out.push_back((uint8_t)('a' + i % 26));
            out.push_back(0);
        } else if (kind == "propertyHandle") {
            // The owner's id followed by the index of the property in it, here 0 to 19, makes 20
            // bytes.
            putGuid(&out, randomGuid());
            putInt(&out, (int32_t)(random() % 20));
        } else if (kind.rfind("ref<", 0) == 0) {
            // Cuts the type name out of the brackets: "ref<VCAModel>" has 13 characters, so
            // substr(4, 8) gives "VCAModel". One type that the map lacks clears the flag for the
            // whole payload, and later fields cannot set it again.
            auto known = kReferencedIds.find(kind.substr(4, kind.size() - 5));
            *resolvable = *resolvable && known != kReferencedIds.end();
            // An id is written even for a type without a model in the graph, so the payload keeps
            // its full length and can still be read. Only the comparison after writing has to be
            // left out.
            putGuid(&out, known != kReferencedIds.end() ? guid(known->second) : randomGuid());
        } else if (kind.rfind("singleton<", 0) == 0) {
            // Every factory or manager is named by the same fixed id, whatever type stands in the
            // brackets.
            putGuid(&out, singletonId());
        } else if (kind == "hashRecord" || kind == "hashRecordList") {
            // A single record has no count in front of it. A list has one, and may hold 0, 1 or 2
            // records.
            const int count = kind == "hashRecord" ? 1 : (int)(random() % 3);
            if (kind == "hashRecordList")
                putInt(&out, count);
            for (int i = 0; i < count; i++) {
                putGuid(&out, randomGuid());
                const uint64_t hash = ((uint64_t)random() << 32) | random();
                put(&out, &hash, 8);
                // The version decides the length of the record. With 76 it ends here, after 16 + 8
                // + 4 = 28 bytes; with 77 one more integer follows and makes it 32. Both sorts can
                // occur within one list, so a reader cannot step by a fixed size.
                const uint32_t version = (random() & 1) ? 77 : 76;
                put(&out, &version, 4);
                if (version >= 77)
                    putInt(&out, (int32_t)random());
            }
        } else {
            // A misspelt or new kind in the table is reported here without ending the function, so
            // the payload that comes out is too short for its class.
            ADD_FAILURE() << "unknown kind " << kind;
        }
    }
    return out;
}

/// A command of `index` built in `memory` and read from `payload` through the two passes.
struct Received
{
    // Storage in which the command is constructed. It has to be large enough and aligned for any
    // class, since the class is chosen by number at run time; the table test checks each class
    // against the same maximum size.
    alignas(16) uint8_t memory[LIVEUPDATE_COMMAND_MAX_SIZE];
    // Receives the variable-length data of the second pass. The command keeps pointing into it, so
    // the command's fields are usable only as long as this object lives. The longest payload built
    // in this file, two texts of 300 and an id, is 16 + 2 * 305 = 626 bytes, well below this size.
    alignas(16) uint8_t block[8192];
    LiveUpdateCommand* command = nullptr;
    ZEVO_RESULT result = ZEVO_OK;
    bool finished = false;

    // Runs both passes at once and leaves the outcome in result and finished. The index must be
    // one that has a class, because the type is used without a test for null.
    Received(int index, const Bytes& payload, ObjectLookup* lookup)
    {
        command = liveUpdateCommandType(index)->create(memory);
        // data() of an empty vector may be null, so the file is given the address of a real byte
        // together with a size of 0.
        static const uint8_t empty = 0;
        MemoryFile file;
        file.init(nullptr, 0, 0);
        file.open((const char*)(payload.empty() ? &empty : payload.data()), (int)payload.size(), 0, nullptr);
        ChunkFileReader reader(&file, lookup);
        uint64_t need = 0;
        // The first pass goes over the payload and adds up the memory that the variable-length
        // fields will need. A malformed payload already fails here, and then the second pass is
        // not run.
        result = command->measureAndRecord(&reader, &need);
        if (result == ZEVO_OK) {
            // The need must not exceed the payload, so a short packet cannot ask for a large
            // block.
            EXPECT_LE(need, payload.size());
            // The first pass has moved the file position to the end, so the second one must start
            // again from the beginning.
            EXPECT_EQ(file.seek(0, 0), ZEVO_OK);
            result = command->readOrSkip(&reader, block);
        }
        // Taken after whichever pass ran last. It equals the payload size only if the fields
        // consumed everything, which catches a class that reads one field too few even though its
        // result is OK.
        unsigned int position = 0;
        file.tell(&position);
        finished = position == payload.size();
        file.close();
    }
    // The command was constructed inside memory, so only its destructor is called. A delete would
    // try to free storage that belongs to this object.
    ~Received() { command->~LiveUpdateCommand(); }
};

// Serialises into a fixed buffer of 4096 bytes and cuts the copy to what was written. After a
// failed write the bytes up to that point are still returned, so callers must look at result as
// well.
Bytes written(LiveUpdateCommand* command, ZEVO_RESULT* result)
{
    Bytes out(4096);
    BufferSerializer serializer(out.data(), (unsigned int)out.size());
    *result = command->write(&serializer);
    out.resize(serializer.position());
    return out;
}

} // namespace

// Checks the type table against the list of kinds, slot by slot. With 258 slots of which 16 are
// empty, 242 classes remain, and the kinds of all of them add up to 583 properties. A new command
// changes these totals and the table at the top of the file together.
TEST(LiveUpdateCommandTypes, TableSlotsAndTotals)
{
    EXPECT_EQ(liveUpdateCommandTypeCount(), 258);
    const std::vector<int> empty
        = { 37, 94, 132, 158, 159, 160, 161, 162, 163, 164, 165, 166, 172, 176, 194, 211 };
    int classes = 0, properties = 0;
    // Starts one below the first slot and ends one past the last, so that both ends of the range
    // check in the lookup are covered: -1 and 258 must give null like an empty slot.
    for (int i = -1; i <= 258; i++) {
        SCOPED_TRACE(i);
        const LiveUpdateCommandType* type = liveUpdateCommandType(i);
        const bool expected = i >= 0 && i < 258 && std::find(empty.begin(), empty.end(), i) == empty.end();
        ASSERT_EQ(type != nullptr, expected);
        if (!type)
            continue;
        // Creating in no memory must give null and not construct anything.
        EXPECT_EQ(type->create(nullptr), nullptr);
        alignas(16) uint8_t memory[LIVEUPDATE_COMMAND_MAX_SIZE];
        ASSERT_LE(type->sizeOf(), sizeof(memory));
        LiveUpdateCommand* command = type->create(memory);
        EXPECT_EQ(command->typeIndex(), i);
        // The argument is the number of types the peer knows, not its highest index. For type 3, a
        // peer with 3 types knows 0 to 2 and gets nothing, while a peer with 4 gets the command.
        EXPECT_EQ(command->forPeer(i), nullptr);
        EXPECT_EQ(command->forPeer(i + 1), command);
        EXPECT_EQ(command->propertyCount(), (int)kindsOf(i).size());
        classes++;
        properties += command->propertyCount();
        command->~LiveUpdateCommand();
    }
    EXPECT_EQ(classes, 242);
    EXPECT_EQ(properties, 583);
    // Spot checks on classes named directly, so that a table and a class shifted by the same
    // amount would still be noticed.
    EXPECT_EQ(MixerStripSetVolumeCommand().typeIndex(), 3);
    EXPECT_EQ(PreFaderEffectListAddCommand().typeIndex(), 5);
    EXPECT_EQ(SideChainEffectDisconnectFromModulatorCommand().typeIndex(), 257);
}

// Sends every class through a read and a write and expects the same bytes back. Comparing bytes
// covers the order, width and count of all fields at once, without naming the fields of each
// class.
TEST(LiveUpdateCommandTypes, EveryClassReadsItsPayloadAndWritesItAgain)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ZevoTest::LogCapture quiet(ZEVO_DEBUG_WARNING);
    // A fixed seed gives the same payloads in each run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(1234);
    for (const auto& entry : kKinds) {
        // The two lengths cover a text that is only its terminator and one that needs a few
        // hundred bytes. Classes without a string simply run twice with different random values.
        for (size_t text : { (size_t)0, (size_t)300 }) {
            SCOPED_TRACE(testing::Message() << "type " << entry.first << ", texts of " << text);
            bool resolvable = true;
            const Bytes payload = payloadFor(entry.first, random, text, &resolvable);
            Received received(entry.first, payload, g.rt.lookup());
            ASSERT_EQ(received.result, ZEVO_OK);
            EXPECT_TRUE(received.finished);
            // Reading has been checked by now. A reference whose id finds no model cannot be
            // expected to write that id again, so these classes stop here.
            if (!resolvable)
                continue;
            // Starts as an error, so the check below passes only if the write has set it to OK.
            ZEVO_RESULT result = ZEVO_ERR_INTERNAL;
            EXPECT_EQ(written(received.command, &result), payload);
            EXPECT_EQ(result, ZEVO_OK);
            // The size computed in advance must agree with the bytes really written, also for
            // strings, byte blocks and records of varying length.
            EXPECT_EQ(received.command->payloadSize(), payload.size());
        }
    }
}

// Pins down single layouts with known bytes and sizes. The round trip above cannot do this alone,
// since a wrong width or order shared by the reader, the writer and the table would go unnoticed.
TEST(LiveUpdateCommandTypes, FixedLayouts)
{
    ZEVO_RESULT result = ZEVO_ERR_INTERNAL;
    // Three ids: 48 bytes behind the 16-byte packet header.
    CreateEffectInstrumentCommand three(guid(5), guid(6));
    EXPECT_EQ(three.payloadSize(), 48u);
    uint8_t packet[64];
    unsigned int size = 0;
    // The last argument but two is the buffer, which is filled from its first byte with the
    // payload: the singleton id, then the ids 5 and 6. The reported size counts only these 48
    // bytes.
    ASSERT_EQ(writeLiveUpdateCommand(&three, 258, packet, sizeof(packet), &size), ZEVO_OK);
    EXPECT_EQ(size, 48u);
    const Bytes singleton
        = { 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x53, 0x4e, 0x47, 0x4c, 0x54, 0x4f, 0x4e, 0x00 };
    EXPECT_EQ(Bytes(packet, packet + 16), singleton);
    // A peer that does not know the command gets nothing; an unknown count is an error.
    EXPECT_EQ(writeLiveUpdateCommand(&three, 127, packet, sizeof(packet), &size), ZEVO_OK);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(writeLiveUpdateCommand(&three, 0, packet, sizeof(packet), &size), ZEVO_ERR_INTERNAL);

    // A handle made from an id alone is enough for writing, because only the id goes into the
    // payload.
    EventHandle event(guid(12), nullptr);
    EventUserPropertyFloatListRemoveCommand text(event, "abc");
    const Bytes abc = { 0x04, 0, 0, 0, 'a', 'b', 'c', 0 };
    Bytes payload = written(&text, &result);
    ASSERT_EQ(result, ZEVO_OK);
    // The event's id takes the first 16 bytes; the rest is the length 4, counting the terminator,
    // and the text.
    EXPECT_EQ(Bytes(payload.begin() + 16, payload.end()), abc);
    {
        Received received(138, payload, nullptr);
        ASSERT_EQ(received.result, ZEVO_OK);
        // The need covers the three letters and the zero. The length field in front of them is
        // read but takes no space in the block.
        EXPECT_EQ(received.command->property(1)->mMemoryNeeded, 4u);
        // Written again after a receive, the text is the received one.
        auto* command = static_cast<EventUserPropertyFloatListRemoveCommand*>(received.command);
        EXPECT_STREQ(command->field<1>().text(), "abc");
        // The text is not copied out: the field points at the start of the block, as the first
        // data placed there. The block must therefore outlive the command.
        EXPECT_EQ(command->field<1>().text(), (const char*)received.block);
    }

    // The last member holds a conspicuous value that version 76 must leave out. The record then
    // takes 28 bytes and the singleton id 16, together 44; version 77 adds the 4 bytes of that
    // member and gives 48.
    BankHashRecord record = { guid(9), 0x0102030405060708ull, 76, 0xAAAAAAAAu };
    ManagerCompareLoadTimeHashCommand hash76(record, nullptr);
    EXPECT_EQ(hash76.payloadSize(), 44u);
    record.fileVersion = 77;
    ManagerCompareLoadTimeHashCommand hash77(record, nullptr);
    EXPECT_EQ(hash77.payloadSize(), 48u);

    // The reposition command carries the new place before the old one.
    ParameterLayoutHandle layout(guid(81), nullptr);
    MixinValue<InstrumentHandle> instrument(guid(20), nullptr);
    ParameterLayoutInstrumentListRepositionCommand move(layout, instrument, 1.0f, 2.0f, 3.0f, 4.0f);
    payload = written(&move, &result);
    // Two ids of 16 bytes and four floats of 4 make 48. The test has to stop on any other size,
    // since the next lines read all four floats from offset 32.
    ASSERT_EQ(payload.size(), 48u);
    const float* places = (const float*)(payload.data() + 32);
    EXPECT_EQ(std::vector<float>(places, places + 4), (std::vector<float> { 3.0f, 4.0f, 1.0f, 2.0f }));

    // Defaults of a command built for a received packet.
    PreFaderEffectListAddCommand add;
    EXPECT_EQ(add.field<1>().value, -1);
    RoutableSetOutputChannelLayoutCommand routing;
    // For the enum fields the default is the last value of the range: 2 in an enum<3> here, and 6
    // in the enum<7> of the automation method below.
    EXPECT_EQ(routing.field<1>().value, 2);
    EXPECT_EQ(routing.field<2>().value, -1);
    PropertySetAutomationMethodCommand method;
    EXPECT_EQ(method.field<0>().value.propertyIndex(), -1);
    EXPECT_EQ(method.field<1>().value, 6);
}

// Feeds damaged payloads to the full receive path and to single properties. Every truncation and
// every surplus byte must be refused before anything is applied, which is why the graph and the
// call log are compared with their state before the loop.
TEST(LiveUpdateCommandTypes, MalformedPayloadsAreRefusedAndNeverApplied)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    ZevoTest::LogCapture quiet(ZEVO_DEBUG_WARNING | ZEVO_DEBUG_ERROR);
    std::mt19937 random(99);
    DynamicArray<uint8_t> scratch;
    const std::string before = HandleTest::dumpGraph(g.rt.models());
    // Drops the calls that building the graph has recorded, so that the log can be expected to be
    // empty after the loop.
    g.rt.log->clear();
    // Every payload cut at every length ends inside a value: 16; one byte more: 28.
    for (const auto& entry : kKinds) {
        SCOPED_TRACE(entry.first);
        bool resolvable = true;
        Bytes payload = payloadFor(entry.first, random, 5, &resolvable);
        // The connect-time hash comparison is never read: the connection answers it.
        const bool read = entry.first != LIVEUPDATE_COMPARE_CONNECT_TIME_HASH;
        // The cut runs from 0 to one less than the full size. A strip volume of 16 + 4 = 20 bytes
        // is tried with 0 to 19 bytes, so the cut falls both between fields and inside them.
        for (size_t cut = 0; cut < payload.size(); cut++) {
            Bytes shorter(payload.begin(), payload.begin() + cut);
            ASSERT_EQ(receiveLiveUpdateCommand(
                          g.rt.lookup(), entry.first, shorter.data(), (unsigned int)cut, &scratch),
                read ? ZEVO_ERR_FILE_EOF : ZEVO_OK)
                << "cut at " << cut;
        }
        // All fields can now be read, but a byte is left over. Receiving demands that the payload
        // is used up exactly, as the surplus means that the two sides disagree on the layout.
        payload.push_back(0);
        EXPECT_EQ(receiveLiveUpdateCommand(
                      g.rt.lookup(), entry.first, payload.data(), (unsigned int)payload.size(), &scratch),
            read ? ZEVO_ERR_INTERNAL : ZEVO_OK);
    }
    // Checked here and not at the end of the test, because the table below also holds a
    // well-formed payload that may be applied.
    EXPECT_EQ(HandleTest::dumpGraph(g.rt.models()), before);
    EXPECT_TRUE(g.rt.log->calls.empty());

    struct Case
    {
        const char* name;
        int type;
        Bytes payload;
        ZEVO_RESULT result;
    };
    // Builds a payload that starts with the id of an existing model, so that a refusal comes from
    // the bytes after it.
    auto withGuid = [](int id, std::initializer_list<uint8_t> rest) {
        Bytes out;
        putGuid(&out, guid(id));
        out.insert(out.end(), rest);
        return out;
    };
    // Each case damages one value. An enum<3> accepts 2 and refuses 3 and -1. A string of length 0
    // is refused because the length includes the terminator and so is at least 1; length 2 with
    // 'a', 'b' has the bytes but no zero at the end. The last three have no class to read them and
    // are passed over with OK, so that an unfamiliar index does not count as an error.
    const Case cases[] = {
        { "enum at its range", 115, withGuid(90, { 2, 0, 0, 0 }), ZEVO_OK },
        { "enum one past its range", 115, withGuid(90, { 3, 0, 0, 0 }), ZEVO_ERR_FILE_BAD },
        { "enum -1", 115, withGuid(90, { 0xff, 0xff, 0xff, 0xff }), ZEVO_ERR_FILE_BAD },
        { "negative byte count", 35, Bytes { 0xff, 0xff, 0xff, 0xff }, ZEVO_ERR_FILE_BAD },
        { "byte count asking for a gigabyte", 35, Bytes { 0, 0, 0, 0x40 }, ZEVO_ERR_FILE_EOF },
        { "string of length zero", 141, withGuid(80, { 0, 0, 0, 0 }), ZEVO_ERR_INTERNAL },
        { "string longer than the payload", 141, withGuid(80, { 9, 0, 0, 0, 'a', 0 }), ZEVO_ERR_FILE_EOF },
        { "string without its terminator", 141, withGuid(80, { 2, 0, 0, 0, 'a', 'b' }), ZEVO_ERR_FILE_BAD },
        { "unknown index", 258, Bytes { 1, 2, 3 }, ZEVO_OK },
        { "empty slot", 37, Bytes { 1, 2, 3 }, ZEVO_OK },
        { "negative index", -1, Bytes {}, ZEVO_OK },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes payload = c.payload;
        // In this class the byte block comes first and the singleton id after it, so the id is
        // appended here. The huge count of 0x40000000 therefore meets just 16 remaining bytes and
        // is refused as running past the end.
        if (c.type == 35 || c.type == 227)
            putGuid(&payload, singletonId());
        EXPECT_EQ(receiveLiveUpdateCommand(
                      g.rt.lookup(), c.type, payload.data(), (unsigned int)payload.size(), &scratch),
            c.result);
    }
    // The connection answers a connect-time hash comparison unread; its record list still refuses a
    // negative count, and one that the rest of the payload cannot hold, before allocating.
    HashRecordListProperty list;
    // All bits set is -1 as a signed count.
    const uint8_t negative[4] = { 0xff, 0xff, 0xff, 0xff };
    ChunkFileReader reader(negative, 4, nullptr);
    uint64_t need = 0;
    EXPECT_EQ(list.measure(&reader, &need), ZEVO_ERR_FILE_BAD);
    // This is 0x0fffffff, or 268435455 records, positive and so past the sign check, while no byte
    // is left after the count.
    const uint8_t many[4] = { 0xff, 0xff, 0xff, 0x0f };
    ChunkFileReader manyReader(many, 4, nullptr);
    EXPECT_EQ(list.measure(&manyReader, &need), ZEVO_ERR_FILE_EOF);
    // Both refusals must leave the list empty, without entries set aside for records that never
    // came.
    EXPECT_EQ(list.value.count(), 0);
}

namespace {

/// Sends `command` through the wire into the graph's runtime and gives what the receive returned.
ZEVO_RESULT deliver(MixerGraph& g, LiveUpdateCommand& command)
{
    // The peer is given as knowing all 258 types, so no command is skipped for its index. An OK
    // from the receive does not prove that an edit took place: an unresolved handle and a failing
    // apply are logged and also return OK. Tests that use this must look at the graph or the log
    // too.
    uint8_t packet[4096];
    unsigned int size = 0;
    EXPECT_EQ(writeLiveUpdateCommand(&command, 258, packet, sizeof(packet), &size), ZEVO_OK);
    DynamicArray<uint8_t> scratch;
    return receiveLiveUpdateCommand(g.rt.lookup(), command.typeIndex(), packet, size, &scratch);
}

// One edit in two forms: the direct call on a handle and the same edit as a command sent through
// the wire. Both must be given the same values, since their effects are compared with each other.
struct ApplyCase
{
    const char* name;
    std::function<ZEVO_RESULT(MixerGraph&)> direct;
    std::function<ZEVO_RESULT(MixerGraph&)> received;
};

} // namespace

// Takes the handle operation as the reference for what a command has to do, so no expected graph
// needs to be spelled out for each case.
TEST(LiveUpdateCommandTypes, AppliedCommandsEditLikeTheHandleOperations)
{
    const ApplyCase cases[] = {
        { "strip volume", [](MixerGraph& g) { return static_cast<MixerStripHandle&>(g.a).setVolume(-6.0f); },
            [](MixerGraph& g) {
                MixerStripSetVolumeCommand c(g.a, -6.0f);
                return deliver(g, c);
            } },
        { "pre-fader effect added", [](MixerGraph& g) { return g.a.preFaderEffects().add(0, g.e0); },
            [](MixerGraph& g) {
                PreFaderEffectListAddCommand c(g.a, 0, g.e0);
                return deliver(g, c);
            } },
        { "routing into a bus", [](MixerGraph& g) { return g.inputsOf(guid(2)).add(g.b); },
            [](MixerGraph& g) {
                // The order is reversed compared with the direct call: the command names the
                // routed strip first and the receiving bus second, as in the wire order of its
                // class.
                BusWithInputsAddCommand c(g.b, g.inputsOf(guid(2)));
                return deliver(g, c);
            } },
        { "group bus created",
            [](MixerGraph& g) {
                GroupBusHandle bus;
                return g.rt.m->createGroupBus(guid(200), true, &bus);
            },
            [](MixerGraph& g) {
                CreateGroupBusCommand c(guid(200), true);
                return deliver(g, c);
            } },
        { "VCA destroyed", [](MixerGraph& g) { return g.v2.destroy(); },
            [](MixerGraph& g) {
                // This command is built from the model and not from a handle. Id 52 has to be the
                // VCA that v2 names, or the two graphs would lose different models.
                DestroyVCACommand c(g.find<VCAModel>(guid(52)));
                return deliver(g, c);
            } },
        { "named marker created",
            [](MixerGraph& g) {
                NamedMarkerHandle marker;
                return g.timeline.createNamedMarker(guid(300), &marker);
            },
            [](MixerGraph& g) {
                TimelineCreateNamedMarkerCommand c(g.timeline, guid(300));
                return deliver(g, c);
            } },
        { "property automation method",
            [](MixerGraph& g) { return static_cast<MixerStripHandle&>(g.a).volume().setAutomationMethod(2); },
            [](MixerGraph& g) {
                PropertySetAutomationMethodCommand c(static_cast<MixerStripHandle&>(g.a).volume(), 2);
                return deliver(g, c);
            } },
        { "event priority", [](MixerGraph& g) { return g.event.setPriority(3); },
            [](MixerGraph& g) {
                EventSetPriorityCommand c(g.event, 3);
                return deliver(g, c);
            } },
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets two fresh graphs, one per form. They start out equal, and no edit can
        // carry over to the next case.
        MixerGraph direct, received;
        ASSERT_TRUE(direct.rt.ready() && received.rt.ready());
        direct.rt.log->clear();
        received.rt.log->clear();
        const std::string before = HandleTest::dumpGraph(direct.rt.models());
        EXPECT_EQ(c.direct(direct), ZEVO_OK);
        EXPECT_EQ(c.received(received), ZEVO_OK);
        // Each case edits something: it is told, or the graph shows it (models come and go silently).
        EXPECT_TRUE(!direct.rt.log->calls.empty() || HandleTest::dumpGraph(direct.rt.models()) != before);
        // The calls must match in content and order, so a command that reaches the same state by
        // other notifications still fails.
        EXPECT_EQ(received.rt.log->calls, direct.rt.log->calls);
        EXPECT_EQ(HandleTest::dumpGraph(received.rt.models()), HandleTest::dumpGraph(direct.rt.models()));
    }
}

// Covers two failures that lie behind a well-formed payload: a handle that resolves to nothing and
// an apply that returns an error. Both still give OK from the receive, and the log line with the
// command's number is the only report.
TEST(LiveUpdateCommandTypes, UnresolvedHandlesAndFailedAppliesAreReportedNotApplied)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    const std::string before = HandleTest::dumpGraph(g.rt.models());
    g.rt.log->clear();
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING | ZEVO_DEBUG_ERROR);
    // No model has the id 999. The payload itself is sound, so the handle is found invalid only
    // when the command is about to run.
    MixerStripSetVolumeCommand missing(GroupBusHandle(guid(999), nullptr), -6.0f);
    EXPECT_EQ(deliver(g, missing), ZEVO_OK);
    EXPECT_TRUE(log.contains("Failed to execute live update command #3 due to invalid handle"));
    // A destroy of an id that names nothing: 30 from the apply, reported, nothing changes.
    Bytes payload;
    // Written by hand, because the command class takes an existing model and could not name an id
    // without one. The layout is that of type 31: the singleton id, then the referenced id.
    putGuid(&payload, singletonId());
    putGuid(&payload, guid(998));
    DynamicArray<uint8_t> scratch;
    EXPECT_EQ(
        receiveLiveUpdateCommand(g.rt.lookup(), 31, payload.data(), (unsigned int)payload.size(), &scratch),
        ZEVO_OK);
    EXPECT_TRUE(log.contains("Failed to execute update command #31 due to error 30"));
    EXPECT_EQ(HandleTest::dumpGraph(g.rt.models()), before);
    EXPECT_TRUE(g.rt.log->calls.empty());
}

// A destroy received over the wire has to take the model out of each bank that lists it and give
// back the bank's reference, and then the creation's. The model goes away only if no other
// reference remains.
TEST(LiveUpdateCommandTypes, DestroyingCommandsReleaseThroughTheBanksThatListTheModel)
{
    struct Case
    {
        const char* name;
        int banksListing; // of two loaded banks, how many list the VCA (each holding a reference)
        int extraReferences; // references beyond the banks' and the creation's
        bool destroyed;
        bool wasDestroyedLogged;
    };
    // With the creation's reference, the counts before the destroy are 1, 1 + 2 = 3 and 1 + 1 + 1
    // = 3. The second and third start out equal but differ in who holds the references: banks give
    // theirs up, the extra holder does not, so there the model stays and "wasDestroyed" is logged.
    const Case cases[] = {
        { "listed by no bank", 0, 0, true, false },
        { "listed by both banks", 2, 0, true, false },
        { "held elsewhere too", 1, 1, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MixerGraph g;
        ASSERT_TRUE(g.rt.ready());
        ManagerModels* models = g.rt.models();
        VCAModel* vca = g.find<VCAModel>(guid(52));
        ASSERT_NE(vca, nullptr);
        RuntimeBankModel* banks[2] = {};
        for (int b = 0; b < 2; b++) {
            ASSERT_EQ(models->mBankModelFactory->create(&banks[b]), ZEVO_OK);
            banks[b]->mID = guid(600 + (uint32_t)b);
            ASSERT_EQ(models->mBankModelFactory->add(banks[b]), ZEVO_OK);
            // The first banksListing banks get the VCA. Adding it to the list does not count for
            // the test, so the bank's reference is added by hand; without it the destroy would
            // release more than is held.
            if (b < c.banksListing) {
                ASSERT_EQ(banks[b]->mModels[ModelType_VCA].add(vca), ZEVO_OK);
                vca->mRefCount++;
            }
        }
        // The sum is an int after promotion, hence the cast back to the 16-bit counter.
        vca->mRefCount = (uint16_t)(vca->mRefCount + c.extraReferences);
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR | ZEVO_DEBUG_WARNING);
        DestroyVCACommand command(vca);
        EXPECT_EQ(deliver(g, command), ZEVO_OK);
        // A model that survives because it is held elsewhere is not a failed command, so this must
        // be true for the third case as well.
        EXPECT_FALSE(log.contains("Failed to execute"));
        EXPECT_EQ(g.find<VCAModel>(guid(52)) == nullptr, c.destroyed);
        EXPECT_EQ(log.contains("wasDestroyed"), c.wasDestroyedLogged);
        for (RuntimeBankModel* bank : banks) {
            // Holds in every case: the banks drop the VCA from their lists even when the model
            // itself lives on.
            EXPECT_EQ(bank->mModels[ModelType_VCA].count(), 0);
            EXPECT_EQ(models->mBankModelFactory->release(bank), ZEVO_OK);
        }
        // The extra reference has no real holder to give it back. The surviving VCA is therefore
        // set to exactly one reference before the graph goes out of scope.
        if (!c.destroyed)
            vca->mRefCount = 1;
    }
}

namespace {

// Compares the whole function name of each captured line, so a longer name that merely contains it
// does not count.
bool loggedFunction(const ZevoTest::LogCapture& log, const std::string& function)
{
    for (const ZevoTest::LogLine& line : log.lines())
        if (line.function == function)
            return true;
    return false;
}

} // namespace

// These commands leave nothing to compare in the graph here, so that they arrived is shown by the
// log lines of the manager's functions.
TEST(LiveUpdateCommandTypes, SynchronisationCommandsReachTheRuntimeManager)
{
    MixerGraph g;
    ASSERT_TRUE(g.rt.ready());
    // Captures ordinary log lines as well as warnings and errors, since the proof is a line
    // written by the called function and not a problem report.
    ZevoTest::LogCapture log(ZEVO_DEBUG_LOG | ZEVO_DEBUG_WARNING | ZEVO_DEBUG_ERROR);
    ManagerFinishSyncCommand finish(nullptr);
    EXPECT_EQ(deliver(g, finish), ZEVO_OK);
    EXPECT_TRUE(loggedFunction(log, "Manager::finishSync"));
    EXPECT_FALSE(log.contains("Failed to execute"));
    // Any hash bytes, none included, are accepted blindly.
    for (int length : { 0, 5 }) {
        // A length of 0 goes with a pointer to real bytes, so the empty block is expressed by the
        // length alone.
        const uint8_t bytes[5] = { 1, 2, 3, 4, 5 };
        ManagerBlindlyAcceptLegacyModelHashCommand legacy(bytes, length, nullptr);
        // Without this the line from the first length would still be there and would satisfy the
        // check for the second.
        log.clear();
        EXPECT_EQ(deliver(g, legacy), ZEVO_OK);
        EXPECT_TRUE(loggedFunction(log, "Manager::blindlyAcceptLegacyModelHash"));
    }
}

// A copy that failed for lack of memory leaves an empty block, which looks the same as a block
// that is meant to be empty. The command has to remember the failure and refuse to be written, or
// the peer would set the parameter to no data.
TEST(LiveUpdateCommandTypes, BytesThatCannotBeCopiedAreNeverSentEmpty)
{
    const uint8_t data[64] = { 1, 2, 3 };
    RuntimeTest::PoolSpy spy;
    ZevoTest::LogCapture quiet(0);
    // Makes an allocation fail while the command copies its bytes. The outcome is read and the
    // failure switched off right after the constructor, so that later allocations work again.
    spy.failAt(1);
    MixinValue<ParameterizedEffectHandle> effect(guid(60), nullptr);
    EffectParameterSetValueDataCommand command(effect, 0, data, (int)sizeof(data));
    const bool failed = spy.failed();
    spy.failAt(0);
    // If the constructor made no allocation to fail, the checks below would say nothing about this
    // situation, so the test stops.
    ASSERT_TRUE(failed);
    EXPECT_EQ(command.field<2>().value.count(), 0);
    uint8_t packet[256];
    unsigned int size = 0;
    EXPECT_EQ(writeLiveUpdateCommand(&command, 258, packet, sizeof(packet), &size), ZEVO_ERR_MEMORY);
    // The size function has no separate result, so it returns the error code in place of a size.
    EXPECT_EQ(command.payloadSize(), (uint32_t)ZEVO_ERR_MEMORY);

    EffectParameterSetValueDataCommand copied(effect, 0, data, (int)sizeof(data));
    ASSERT_EQ(writeLiveUpdateCommand(&copied, 258, packet, sizeof(packet), &size), ZEVO_OK);
    // The effect's id, the parameter index, the byte count and the 64 bytes make 88. With memory
    // available the same arguments are sent complete.
    EXPECT_EQ(size, 16u + 4u + 4u + sizeof(data));
}
