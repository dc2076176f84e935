/*
 * Takes the bytes of a bank and returns a copy in which every event without a snapshot is wrapped
 * in `depth` levels of new events. withChains reads the project list into models, adds the chain
 * models, serializes the list again and appends the rest of the input file. IDs are computed from
 * chain, level and depth, so eventId can name any added event without a lookup.
 */
#include "nesting_chains.h"

#include "bank_build_support.h"
#include "test_ids.h"
#include "zevo_bankfile.h"
#include "zevo_busmodel.h"
#include "zevo_eventmodel.h"
#include "zevo_file.h"
#include "zevo_instrumentmodel.h"
#include "zevo_riffstream.h"
#include "zevo_serialization.h"
#include "zevo_timelinemodel.h"

#include <cstring>

namespace NestingChains {

namespace {

// Each level owns a block of 8 IDs, of which withChains uses the first four. With depth 3, chain
// 1, level 2 gives 7800000 + 8 * (1 * 3 + 2) = 7800040, so its models take 7800040 to 7800043.
// Levels run from 1 to depth, and the same depth must be passed everywhere or the blocks no longer
// match.
uint32_t chainBase(size_t chain, int level, int depth)
{
    return 7800000u + 8u * (uint32_t)(chain * (size_t)depth + (size_t)level);
}

// Returns the bytes even when serialization fails, so the caller must check `result` before using
// them.
std::vector<char> written(Zevo::RuntimeBankModel* bank, int version, ZEVO_RESULT* result)
{
    Zevo::MemorySerializer out;
    Zevo::RIFF::WriteStream stream(&out);
    stream.open(Zevo::FORMID_QRX, version);
    *result = Zevo::serializeProject(&stream, bank);
    stream.close();
    return std::vector<char>(out.data(), out.data() + out.size());
}

} // namespace

ZEVO_GUID eventId(size_t chain, int level, int depth)
{
    return RuntimeTest::guid(chainBase(chain, level, depth));
}

ChainedBank withChains(const std::vector<char>& file, size_t first, int depth, uint32_t regionSamples)
{
    using namespace Zevo;
    ChainedBank made;
    if (file.size() < 12) {
        made.failure = "the bank is too short";
        return made;
    }
    MemoryFile memory;
    memory.init(nullptr, 0, 0);
    if (memory.open(file.data(), (int)file.size(), 0, nullptr) != ZEVO_OK) {
        made.failure = "the bank does not open";
        return made;
    }
    ChunkFileReader reader(&memory);
    RIFF::ReadStream stream(&reader);
    if (stream.open(FORMID_QRX) != ZEVO_OK) {
        memory.close();
        made.failure = "the bank does not open";
        return made;
    }
    const int version = stream.fileVersion();
    RuntimeBankModel* bank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, (ManagerModels*)nullptr);
    ZEVO_RESULT result = serializeProject(&stream, bank);
    stream.close();
    memory.close();
    // The project list's end in the file: what follows it (the sample data) is kept as it is.
    size_t projectEnd = 0;
    for (size_t at = 12; result == ZEVO_OK && at + 12 <= file.size();) {
        uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 4, 4);
        // A chunk is an 8-byte header plus its data, padded to an even length: at 12 with size 5,
        // the next chunk starts at 12 + 8 + 5 + 1 = 26.
        const size_t next = at + 8 + size + (size & 1u);
        if (std::memcmp(file.data() + at, "LIST", 4) == 0
            && std::memcmp(file.data() + at + 8, "PROJ", 4) == 0) {
            projectEnd = next;
            break;
        }
        at = next;
    }
    // A failed read skips the search and a missing list leaves projectEnd at 0; a list whose
    // stated size runs past the file is refused too.
    if (result != ZEVO_OK || projectEnd == 0 || projectEnd > file.size()) {
        made.failure = "the bank's project list does not read";
        BankTest::destroyBankAndModels(bank);
        return made;
    }
    // True only for an input bus listed in this bank that has a valid output; an unknown ID counts
    // as not routed.
    const auto routedInput = [&](const ZEVO_GUID& id) {
        const DynamicArray<ModelBase*>& inputs = bank->mModels[ModelType_InputBus];
        for (int i = 0; i < inputs.count(); i++) {
            const InputBusModel* input = static_cast<const InputBusModel*>(inputs[i]);
            if (input->id() == id)
                return guidIsValid(input->mOutput);
        }
        return false;
    };
    ZEVO_GUID fallbackInput = NULL_GUID;
    const DynamicArray<ModelBase*>& events = bank->mModels[ModelType_Event];
    for (int i = 0; i < events.count() && !guidIsValid(fallbackInput); i++)
        if (routedInput(static_cast<const EventModel*>(events[i])->inputBus()))
            fallbackInput = static_cast<const EventModel*>(events[i])->inputBus();
    // Collected before any model is added, because `events` refers to the list that the next loop
    // extends; otherwise the new events would be wrapped as well.
    std::vector<std::pair<ZEVO_GUID, ZEVO_GUID>> nested; // event, input
    for (int i = 0; i < events.count(); i++) {
        const EventModel* event = static_cast<const EventModel*>(events[i]);
        if (!guidIsValid(event->snapshot()))
            nested.emplace_back(
                event->id(), routedInput(event->inputBus()) ? event->inputBus() : fallbackInput);
    }
    for (size_t e = 0; e < nested.size(); e++) {
        // Entry e of made.nested belongs to chain first + e, which is the number to pass to
        // eventId.
        const size_t c = first + e;
        made.nested.push_back(nested[e].first);
        for (int level = 1; level <= depth; level++) {
            const uint32_t n = chainBase(c, level, depth);
            EventModel* event = BankTest::listModel<EventModel>(bank, ModelType_Event);
            event->mID = RuntimeTest::guid(n);
            event->mTimeline = RuntimeTest::guid(n + 1);
            event->mMasterTrack = RuntimeTest::guid(n + 2);
            event->mInputBus = nested[e].second;
            BankTest::listModel<MasterBusModel>(bank, ModelType_MasterBus, RuntimeTest::guid(n + 2), false);
            TimelineModel* timeline
                = BankTest::listModel<TimelineModel>(bank, ModelType_Timeline, RuntimeTest::guid(n + 1));
            timeline->mOwner = RuntimeTest::guid(n);
            timeline->mTriggeredInstruments.add(TimelineEntry { RuntimeTest::guid(n + 3), 0, regionSamples });
            EventInstrumentModel* instrument = BankTest::listModel<EventInstrumentModel>(
                bank, ModelType_EventInstrument, RuntimeTest::guid(n + 3));
            // Level 1 plays the original event and each higher level plays the one below. With
            // depth 2, starting eventId(c, 2, 2) reaches eventId(c, 1, 2), then the original.
            instrument->mEvent = level == 1 ? nested[e].first : eventId(c, level - 1, depth);
        }
    }
    // This first pass supplies the new length of the list. The second pass stores the corrected
    // offsets and relies on the length staying the same.
    std::vector<char> after = written(bank, version, &result);
    // Sample data moves by the change in list length: if the list ended at 1000 and now ends at
    // 1600, offset 1024 becomes 1624. Entries of size 0 keep their offset.
    for (int i = 0; i < bank->mSoundBankOffsets.count(); i++)
        if (bank->mSoundBankOffsets[i].size != 0)
            bank->mSoundBankOffsets[i].offset
                = uint32_t(bank->mSoundBankOffsets[i].offset - projectEnd + after.size());
    if (result == ZEVO_OK)
        after = written(bank, version, &result);
    BankTest::destroyBankAndModels(bank);
    if (result != ZEVO_OK) {
        made.failure = "the bank with its chains is not written";
        return made;
    }
    made.bytes = std::move(after);
    made.bytes.insert(made.bytes.end(), file.begin() + long(projectEnd), file.end());
    // The size field at byte 4 counts everything after the first 8 bytes, so it is rewritten now
    // that the sample data follows the list.
    const uint32_t size = uint32_t(made.bytes.size() - 8);
    std::memcpy(made.bytes.data() + 4, &size, 4);
    return made;
}

} // namespace NestingChains
