// Banks through a game runtime: queued, read on the bank load thread or in the update, completed (shared,
// linked, fixed up, master bus acquired), reported to their shadow banks and unloaded, for every source.
#include "bank_build_support.h"
#include "bank_test_support.h"
#include "zevo_serialization.h"
#include "game_runtime_fixture.h"
#include "manager_bank_support.h"
#include "runtime_test_support.h"
#include "zevo_bank_loader.h"
#include "zevo_bankfile.h"
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_effect.h"
#include "zevo_mappingmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_eventmodel.h"
#include "zevo_globals.h"
#include "zevo_instrumentmodel.h"
#include "zevo_memory.h"
#include "zevo_modulatormodel.h"
#include "zevo_resourcemodel.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_bank.h"
#include "zevo_timelinemodel.h"
#include "zevo_vcamodel.h"
#include "temp_path.h"

#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>

using namespace Zevo;
using BankTest::Bytes;
using RuntimeTest::guid;

namespace {

using BankTest::listModel;

/// What a test bank holds besides its id.
struct BankContent
{
    bool mixer = true;      // input bus 1 -> group bus 2 -> global master bus 4, return bus 3, send 7, VCA 9
    bool event = true;      // event 10 on timeline 11, playing waveform instrument 20 through layout 12
    bool nested = true;     // event instrument 21 that plays event 10
    bool waveform = true;   // bank waveform 23 of instrument 20
    bool playlist = false;  // multi instrument 17 whose playlist holds instrument 20 (looping forever)
    bool adsr = false;      // an ADSR modulator 26 with curved shapes
    /// Further models for one case.
    std::function<void(RuntimeBankModel*)> more;
};

/// What the link pass adds to the models of a full BankContent bank.
void linkAsLoaded(RuntimeBankModel* bank)
{
    // Looks a model up by id only among input and master buses, where a bank may list several,
    // such as master buses 4 and 5. For other types it takes the first entry, which in a full
    // BankContent bank is the only one of its type that linkAsLoaded asks for, so the number there
    // merely tells the reader which model is meant.
    auto model = [bank](ModelType type, uint32_t n) -> ModelBase* {
        for (int i = 0; i < bank->mModels[type].count(); i++) {
            ModelBase* m = bank->mModels[type][i];
            if (type == ModelType_InputBus && static_cast<InputBusModel*>(m)->mID == guid(n))
                return m;
            if (type == ModelType_MasterBus && static_cast<MasterBusModel*>(m)->mID == guid(n))
                return m;
        }
        return bank->mModels[type][0];
    };
    static_cast<InputBusModel*>(model(ModelType_InputBus, 1))->mOwnerEvent = guid(10);
    static_cast<MasterBusModel*>(model(ModelType_MasterBus, 5))->mOwnerEvent = guid(10);
    static_cast<TimelineModel*>(model(ModelType_Timeline, 11))->mOwner = guid(10);
    static_cast<ParameterLayoutModel*>(model(ModelType_ParameterLayout, 12))->mParent = guid(10);
    // Send 7 stands in the post-fader list of group bus 2, which is where the link pass gets its
    // parent from.
    static_cast<SendEffectModel*>(model(ModelType_SendEffect, 7))->mParentBus = guid(2);
    static_cast<SendEffectModel*>(model(ModelType_SendEffect, 7))->mIsGlobal = 1;
    static_cast<WaveformInstrumentModel*>(model(ModelType_WaveformInstrument, 20))->mParameterLayouts.add(guid(12));
}

/// Writes a bank file of `content` with id `id` at `version`; `linked` writes the back references and owner
/// ids that the link pass fills in after loading.
Bytes bankFile(uint32_t id, const BankContent& content, int version = 88, bool linked = false)
{
    // The bank is built without a manager and lives only for the length of this function. Nothing
    // built here is registered, so whatever a test later finds in the repositories was read back
    // from the bytes.
    RuntimeBankModel* bank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, (ManagerModels*)nullptr);
    bank->mID = guid(id);
    bank->mHash = 0x1122334455667788ull;
    bank->mExportFlags = 2;
    if (content.mixer) {
        listModel<InputBusModel>(bank, ModelType_InputBus, guid(1))->mOutput = guid(2);
        GroupBusModel* group = listModel<GroupBusModel>(bank, ModelType_GroupBus, guid(2), true);
        group->mOutput = guid(4);
        ReturnBusModel* ret = listModel<ReturnBusModel>(bank, ModelType_ReturnBus, guid(3), true);
        ret->mOutput = guid(4);
        MasterBusModel* master = listModel<MasterBusModel>(bank, ModelType_MasterBus, guid(4), true);
        master->mOutputSpeakerMode = ZEVO_SPEAKERMODE_STEREO;
        SendEffectModel* send = listModel<SendEffectModel>(bank, ModelType_SendEffect);
        send->mID = guid(7);
        send->mReturnBus = guid(3);
        group->mPostFaderEffects.add(guid(7));
        VCAModel* vca = listModel<VCAModel>(bank, ModelType_VCA);
        vca->mID = guid(9);
        vca->mStrips.add(guid(2));
    }
    if (content.event) {
        EventModel* event = listModel<EventModel>(bank, ModelType_Event);
        event->mID = guid(10);
        event->mTimeline = guid(11);
        event->mInputBus = guid(1);
        event->mMasterTrack = guid(5);
        event->mParameterLayouts.add(guid(12));
        listModel<MasterBusModel>(bank, ModelType_MasterBus, guid(5), false);
        TimelineModel* timeline = listModel<TimelineModel>(bank, ModelType_Timeline);
        timeline->mID = guid(11);
        timeline->mTimeLockedInstruments.add(TimelineEntry { guid(20), 0, 48000 });
        ParameterLayoutModel* layout = listModel<ParameterLayoutModel>(bank, ModelType_ParameterLayout);
        layout->mID = guid(12);
        layout->mInstruments.add(LayoutEntry { guid(20), 0.0f, 1.0f });
        WaveformInstrumentModel* instrument = listModel<WaveformInstrumentModel>(bank, ModelType_WaveformInstrument);
        instrument->mID = guid(20);
        instrument->mResource = guid(23);
        // -1 means looping forever. Versions up to 83 get this value on load anyway, so the
        // default content reads the same at every version and a case that tests loops sets its own
        // count.
        instrument->mLoopCount = -1;
        // Without the mixer there is no group bus 2 in the bank, so the instrument gets no output
        // instead of an id that nothing in it answers to.
        if (content.mixer)
            instrument->mOutput = guid(2);
    }
    if (content.nested) {
        EventInstrumentModel* nested = listModel<EventInstrumentModel>(bank, ModelType_EventInstrument);
        nested->mID = guid(21);
        nested->mEvent = guid(10);
    }
    if (content.waveform) {
        BankWaveformResourceModel* wav = listModel<BankWaveformResourceModel>(bank, ModelType_BankWaveformResource);
        wav->mID = guid(23);
        wav->mLoadingMode = 0;
        wav->mSource.mBank = bank;
    }
    if (content.playlist) {
        MultiInstrumentModel* multi = listModel<MultiInstrumentModel>(bank, ModelType_MultiInstrument);
        multi->mID = guid(17);
        multi->mEntries.add(PlaylistEntry { guid(20), 1.0f });
    }
    if (content.adsr) {
        ADSRModulatorModel* adsr = listModel<ADSRModulatorModel>(bank, ModelType_Modulator, guid(26), guid(20), 0, 0u);
        for (float& shape : adsr->mShapes)
            shape = 0.5f;
    }
    // The hook runs after the standard models are in place, so it can change them through first()
    // or listed() as well as add its own.
    if (content.more)
        content.more(bank);
    // Linking needs the input bus, both master buses, the timeline, the layout, the send and the
    // instrument, so linked is for banks with mixer and event content.
    if (linked)
        linkAsLoaded(bank);
    MemorySerializer out;
    RIFF::WriteStream stream(&out);
    // The version given to the stream decides which fields are written, which is how the tests get
    // files in the layout of older versions from current models.
    EXPECT_EQ(stream.open(FORMID_QRX, version), ZEVO_OK);
    EXPECT_EQ(serializeProject(&stream, bank), ZEVO_OK);
    EXPECT_EQ(stream.close(), ZEVO_OK);
    // The models go only after the stream is closed. The bytes are then all that remains, and the
    // result can be loaded any number of times.
    BankTest::destroyBankAndModels(bank);
    return BankTest::bytesOf(out);
}

/// A bank file held in a 32-byte aligned block, as memory-point loads need it.
class AlignedBytes
{
public:
    explicit AlignedBytes(const Bytes& bytes) : mSize((int)bytes.size())
    {
        // The size is rounded up to a multiple of 32, which aligned_alloc asks for, and 32 bytes
        // are added: a file of 100 bytes gets 128 + 32 = 160.
        mData = aligned_alloc(32, (bytes.size() + 31) / 32 * 32 + 32);
        memcpy(mData, bytes.data(), bytes.size());
    }
    ~AlignedBytes() { free(mData); }
    // The source carries the pointer and not a copy of the data, so this object has to outlive the
    // bank that is loaded from it.
    BankSource source() const
    {
        BankSource s;
        s.location = BankSource::MemoryPoint;
        s.memory.buffer = mData;
        s.memory.length = mSize;
        return s;
    }

private:
    void* mData;
    int mSize;
};

// Every test of this fixture runs once per loader mode. Tests queue banks through it, let updates
// carry the loads out, and then look into the repositories by number; a registered() of 0 is their
// proof that an unload left nothing.
class ManagerBanks : public BankTest::GameRuntime
{
protected:
    /// Creates the bank model with its shadow bank and queues its load, as the public load call does.
    ShadowBank* queue(const BankSource& source)
    {
        // The handle is counted up first, so each queued bank of a test has a number of its own,
        // from 0x101 on.
        ShadowBank* shadow = BankTest::queueBank(mManager, source, ++mHandles);
        EXPECT_NE(shadow, nullptr);
        return shadow;
    }

    /// Updates until the bank loader has handled every request.
    void settle() { ASSERT_TRUE(BankTest::settleBankLoads(mManager)); }

    // Queues a memory-point bank and returns once the loader has nothing left to do. The returned
    // shadow bank may be in the error state, so callers check mLoadResult before using its models.
    // The bytes stay in mFiles, because the bank may go on using them after the load.
    ShadowBank* load(const Bytes& bytes)
    {
        mFiles.emplace_back(new AlignedBytes(bytes));
        ShadowBank* shadow = queue(mFiles.back()->source());
        settle();
        return shadow;
    }

    template <typename T> T* find(uint32_t n) { return mManager->models().repository<T>().find(guid(n), true); }
    int registered()
    {
        int total = 0;
// The macro adds up the repository of every type in the order list, so a forgotten model of any of
// those types shows in the total.
#define RT_COUNT(T) total += mManager->models().repository<T>().count();
        ZEVO_REPOSITORY_ORDER(RT_COUNT)
#undef RT_COUNT
        return total;
    }

    uint32_t mHandles = 0x100;
    // The blocks are held by pointer, so growth of the vector does not move the memory that loaded
    // banks refer to.
    std::vector<std::unique_ptr<AlignedBytes>> mFiles;
};

// Follows one bank through its whole life: load, link, acquisition of the master bus, writing it
// out again, and unload. The file holds most relations on one side only, so the counts on the
// other side are the work of the link pass.
TEST_P(ManagerBanks, ALoadedBankIsRegisteredLinkedAndUnloadedToNothing)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_LOG);
    ShadowBank* shadow = load(bankFile(1000, BankContent()));
    ASSERT_EQ(shadow->mLoadResult, ZEVO_OK);
    EXPECT_EQ(shadow->mLoadingState, ShadowBank::Loaded);
    EXPECT_FALSE(shadow->mQueued);
    RuntimeBankModel* bank = shadow->mBank;
    ASSERT_NE(bank, nullptr);
    // One holder, the bank itself. A second count here would keep the bank registered after its
    // unload.
    EXPECT_EQ(bank->getRefCount(), 1);
    EXPECT_EQ(find<RuntimeBankModel>(1000), bank);
    EXPECT_EQ(bank->mHash, 0x1122334455667788ull);
    EXPECT_EQ(bank->mFileVersion, 88);
    EXPECT_TRUE(log.contains("fileversion = 88, compatVersion = 86 (oldest = 44, newest = 88)"));

    // Each relation stored on one side is now known on the other.
    ASSERT_NE(find<GroupBusModel>(2), nullptr);
    EXPECT_EQ(find<GroupBusModel>(2)->mInputs.count(), 2) << "input bus 1 and waveform instrument 20";
    EXPECT_EQ(find<MasterBusModel>(4)->mInputs.count(), 2) << "group bus 2 and return bus 3";
    ASSERT_EQ(find<ReturnBusModel>(3)->mSends.count(), 1);
    EXPECT_EQ(find<ReturnBusModel>(3)->mSends[0], guid(7));
    EXPECT_EQ(find<SendEffectModel>(7)->mParentBus, guid(2));
    EXPECT_TRUE(find<SendEffectModel>(7)->isGlobal());
    ASSERT_EQ(find<GroupBusModel>(2)->mVCAList.count(), 1);
    EXPECT_EQ(find<GroupBusModel>(2)->mVCAList[0], guid(9));
    EXPECT_EQ(find<TimelineModel>(11)->mOwner, guid(10));
    EXPECT_EQ(find<ParameterLayoutModel>(12)->mParent, guid(10));
    EXPECT_EQ(find<InputBusModel>(1)->mOwnerEvent, guid(10));
    EXPECT_EQ(find<MasterBusModel>(5)->mOwnerEvent, guid(10));
    ASSERT_EQ(find<WaveformInstrumentModel>(20)->mParameterLayouts.count(), 1);
    ASSERT_EQ(find<EventModel>(10)->mParentInstruments.count(), 1);
    EXPECT_EQ(find<EventModel>(10)->mParentInstruments[0], guid(21));
    EXPECT_EQ(find<BankWaveformResourceModel>(23)->source()->mBank, bank);

    // The mixer's master bus arrived with this bank: acquired once, with its format.
    EXPECT_EQ(mManager->models().mGlobalMasterBus, find<MasterBusModel>(4));
    EXPECT_EQ(mManager->playbackSystem()->masterBus(), find<MasterBusModel>(4));
    EXPECT_EQ(mManager->playbackSystem()->mMasterBusAcquisitions, 1);
    EXPECT_TRUE(log.contains("Setting master channel group format to 3"));

    // Written again, the loaded models give the file they came from, but for what the link pass filled in.
    {
        // Writing the loaded bank again compares every stored field at once. The expected bytes
        // come from the linked form of bankFile, since the link pass has filled in owners, parents
        // and the layout list that the original file left empty.
        MemorySerializer out;
        RIFF::WriteStream stream(&out);
        ASSERT_EQ(stream.open(FORMID_QRX, 88), ZEVO_OK);
        ASSERT_EQ(serializeProject(&stream, bank), ZEVO_OK);
        ASSERT_EQ(stream.close(), ZEVO_OK);
        EXPECT_EQ(BankTest::bytesOf(out), bankFile(1000, BankContent(), 88, true));
    }

    // Linking again changes nothing.
    ASSERT_EQ(mManager->linkLoadedModels(), ZEVO_OK);
    // Each further bank runs the link pass over everything loaded, so the pass may not append an
    // entry that is already there. Without that check group bus 2 would show four inputs here
    // instead of two.
    EXPECT_EQ(find<GroupBusModel>(2)->mInputs.count(), 2);
    EXPECT_EQ(find<EventModel>(10)->mParentInstruments.count(), 1);

    // This unload also releases the shadow bank, so neither shadow nor bank may be used below this
    // line.
    EXPECT_EQ(mManager->unloadBank(bank), ZEVO_OK);
    EXPECT_EQ(registered(), 0);
    EXPECT_EQ(mManager->playbackSystem()->masterBus(), nullptr);
    EXPECT_TRUE(mManager->mShadowBanks.isEmpty()) << "the shadow bank is released with its bank";
}

// The same bytes go through every kind of source, so a difference in the outcome can only come
// from the way they are read. The missing file is the failing case and shows that an error leaves
// nothing registered.
TEST_P(ManagerBanks, EverySourceKindLoads)
{
    const Bytes bytes = bankFile(1000, BankContent());
    std::string pathText = zevoTempPath("zevo_bank_XXXXXX");
    // mkstemp writes the final name over the X characters of the template, so it needs the
    // string's own buffer and not a constant.
    char* path = &pathText[0];
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    close(fd);

    // File callbacks over a byte vector. The user pointer is the vector and the handle a
    // heap-allocated read position, made in open and deleted in close, so several open handles
    // would not disturb each other.
    struct Custom
    {
        static ZEVO_RESULT open(const char* name, unsigned int* size, void** handle, void* user)
        {
            *size = (unsigned int)static_cast<Bytes*>(user)->size();
            *handle = new size_t(0);
            return ZEVO_OK;
        }
        static ZEVO_RESULT close(void* handle, void*)
        {
            delete static_cast<size_t*>(handle);
            return ZEVO_OK;
        }
        static ZEVO_RESULT read(void* handle, void* buffer, unsigned int size, unsigned int* got, void* user)
        {
            const Bytes& b = *static_cast<Bytes*>(user);
            // A read past the end delivers what is left and reports the end of the file. With 10
            // bytes left, a request for 32 copies 10, sets got to 10 and returns
            // ZEVO_ERR_FILE_EOF; a read that ends exactly at the end is still ZEVO_OK.
            size_t& at = *static_cast<size_t*>(handle);
            *got = (unsigned int)std::min<size_t>(size, b.size() - at);
            memcpy(buffer, b.data() + at, *got);
            at += *got;
            return *got < size ? ZEVO_ERR_FILE_EOF : ZEVO_OK;
        }
        static ZEVO_RESULT seek(void* handle, unsigned int pos, void*)
        {
            *static_cast<size_t*>(handle) = pos;
            return ZEVO_OK;
        }
    };
    Bytes customBytes = bytes;
    BankSource file;
    file.location = BankSource::File;
    file.file.path = path;
    BankSource missing = file;
    missing.file.path = (char*)"/tmp/zevo_no_such_bank.bank";
    BankSource custom;
    custom.location = BankSource::Custom;
    custom.custom = BankSourceCustomInfo { (int)sizeof(BankSourceCustomInfo), &customBytes, 0, Custom::open,
                                           Custom::close, Custom::read, Custom::seek };
    // The block is a local of the test and outlives the loop, in which each bank is unloaded
    // before the next case starts.
    AlignedBytes memory(bytes);
    // A copied memory bank: a 32-byte aligned pool block that the bank owns and frees when it is unloaded.
    BankSource copied;
    copied.location = BankSource::Memory;
    copied.memory.buffer = gGlobals->mMemPool->allocAligned(bytes.size(), 32, ZEVO_SRC, __LINE__, 0, false);
    copied.memory.length = (int32_t)bytes.size();
    ASSERT_NE(copied.memory.buffer, nullptr);
    memcpy(copied.memory.buffer, bytes.data(), bytes.size());
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    struct Case
    {
        const char* name;
        BankSource source;
        ZEVO_RESULT result;
    } cases[] = {
        { "file", file, ZEVO_OK },
        { "memory point", memory.source(), ZEVO_OK },
        { "memory copy", copied, ZEVO_OK },
        { "custom callbacks", custom, ZEVO_OK },
        { "missing file", missing, ZEVO_ERR_FILE_NOTFOUND },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShadowBank* shadow = queue(c.source);
        settle();
        EXPECT_EQ(shadow->mLoadResult, c.result);
        EXPECT_EQ(shadow->mLoadingState, c.result == ZEVO_OK ? ShadowBank::Loaded : ShadowBank::Error);
        // The 13 are buses 1 to 5, send 7, VCA 9, event 10, timeline 11, layout 12, instruments 20
        // and 21, and waveform 23.
        EXPECT_EQ(registered(), c.result == ZEVO_OK ? 14 : 0) << "13 models and the bank";
        // A bank whose load failed still has its model and shadow bank, so it needs the unload
        // just as a loaded one does.
        EXPECT_EQ(mManager->unloadBank(shadow->mBank), ZEVO_OK);
        EXPECT_EQ(registered(), 0);
    }
    EXPECT_TRUE(log.contains("Failed to open file '/tmp/zevo_no_such_bank.bank'"));
    unlink(path);
}

// Two banks with different ids list the same models. The second load adds a reference to what is
// registered instead of a second model, and an unload takes away only what no other bank holds.
TEST_P(ManagerBanks, SharedModelsAreCountedAndLeaveWithTheirLastBank)
{
    BankContent second;
    // The second bank leaves event instrument 21 out. It is then held by the first bank alone and
    // has to vanish with it, while the shared models stay.
    second.nested = false;
    ShadowBank* a = load(bankFile(1000, BankContent()));
    ShadowBank* b = load(bankFile(1001, second));
    ASSERT_EQ(a->mLoadResult, ZEVO_OK);
    ASSERT_EQ(b->mLoadResult, ZEVO_OK);
    RuntimeBankModel* first = a->mBank;
    RuntimeBankModel* other = b->mBank;
    EXPECT_EQ(find<GroupBusModel>(2)->getRefCount(), 2);
    EXPECT_EQ(find<EventModel>(10)->getRefCount(), 2);
    // The pointer is kept to show that the model object survives the first unload and only its
    // source changes.
    BankWaveformResourceModel* wav = find<BankWaveformResourceModel>(23);
    EXPECT_EQ(wav->getRefCount(), 2);
    EXPECT_EQ(find<EventInstrumentModel>(21)->getRefCount(), 1);
    EXPECT_EQ(mManager->playbackSystem()->mMasterBusAcquisitions, 1) << "the second bank shares the master bus";
    EXPECT_EQ(find<GroupBusModel>(2)->mInputs.count(), 2) << "no duplicates from the second link pass";

    EXPECT_EQ(mManager->unloadBank(first), ZEVO_OK);
    EXPECT_EQ(find<GroupBusModel>(2)->getRefCount(), 1);
    EXPECT_EQ(find<EventModel>(10)->getRefCount(), 1);
    EXPECT_EQ(find<EventInstrumentModel>(21), nullptr);
    ASSERT_EQ(find<BankWaveformResourceModel>(23), wav);
    // The source named the first bank until now. If it did not move on, the waveform would refer
    // to a bank that has been unloaded.
    EXPECT_EQ(wav->source()->mBank, other) << "the second bank's copy of the waveform takes over";
    EXPECT_NE(mManager->playbackSystem()->masterBus(), nullptr) << "the other bank still holds the master bus";

    EXPECT_EQ(mManager->unloadBank(other), ZEVO_OK);
    EXPECT_EQ(registered(), 0);
    EXPECT_EQ(mManager->playbackSystem()->masterBus(), nullptr);
}

/// After each unload of four banks that share models in every combination (and of one loaded again), each
/// model is found by id, held as often, and recorded as naming its target exactly while a loaded bank lists
/// it: what the banks list is the expectation, whatever the order of the unloads.
TEST_P(ManagerBanks, LookupsAfterEachUnloadFindWhatTheLoadedBanksStillList)
{
    const int kBanks = 4;
    // A model of kind `kind` (0: group bus naming master bus 4, 1: event instrument playing event 10):
    // private ones per bank, and one shared by the banks of each bank mask 1-15.
    struct Listed
    {
        int kind;
        uint32_t id;
        unsigned banks;
    };
    // The table is both the recipe for the files and the expectation. It has 84 private and 15
    // shared models of each kind, 198 in all, and the id ranges do not meet: 5000 to 5320 and 5901
    // to 5915 for group buses, 7000 to 7320 and 7901 to 7915 for event instruments.
    std::vector<Listed> listed;
    for (int kind = 0; kind < 2; kind++) {
        for (int b = 0; b < kBanks; b++)
            for (uint32_t i = 0; i < 21; i++)
                listed.push_back({ kind, 5000 + 2000 * (uint32_t)kind + 100 * (uint32_t)b + i, 1u << b });
        // The mask is part of the id. Mask 5, for example, is group bus 5905 and event instrument
        // 7905, both listed by banks 0 and 2.
        for (unsigned mask = 1; mask < (1u << kBanks); mask++)
            listed.push_back({ kind, 5900 + 2000 * (uint32_t)kind + mask, mask });
    }
    auto file = [&](int b) {
        BankContent content;
        // The hook keeps a reference to the table and its own copy of b. bankFile calls it before
        // it returns, so neither can go stale.
        content.more = [&listed, b](RuntimeBankModel* bank) {
            for (const Listed& m : listed) {
                if (!(m.banks & (1u << b)))
                    continue;
                if (m.kind == 0) {
                    listModel<GroupBusModel>(bank, ModelType_GroupBus, guid(m.id), true)->mOutput = guid(4);
                } else {
                    EventInstrumentModel* nested = listModel<EventInstrumentModel>(bank, ModelType_EventInstrument);
                    nested->mID = guid(m.id);
                    nested->mEvent = guid(10);
                }
            }
        };
        return bankFile(3000 + (uint32_t)b, content);
    };
    // The files are built once and loaded again in every order, so a reloaded bank has exactly the
    // bytes of its first load.
    std::vector<Bytes> files;
    for (int b = 0; b < kBanks; b++)
        files.push_back(file(b));

    struct Order
    {
        const char* name;
        /// Bank b unloaded; ~b loaded again.
        std::vector<int> steps;
    };
    // Every order has to end with all banks unloaded, because the next one starts by loading all
    // four and counts on empty repositories.
    const Order orders[] = {
        { "in load order", { 0, 1, 2, 3 } },
        { "reversed", { 3, 2, 1, 0 } },
        { "interleaved", { 1, 3, 0, 2 } },
        { "one unloaded and loaded again", { 2, ~2, 0, 2, 3, 1 } },
        { "each loaded again once", { 0, ~0, 3, 1, ~1, 0, ~3, 2, 1, 3 } },
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        ShadowBank* banks[kBanks] = {};
        // Bit b is set while bank b is loaded. It changes with each load and unload, and the
        // expectations after a step are worked out from it alone.
        unsigned loaded = 0;
        for (int b = 0; b < kBanks; b++) {
            banks[b] = load(files[b]);
            ASSERT_EQ(banks[b]->mLoadResult, ZEVO_OK);
            loaded |= 1u << b;
        }
        for (size_t step = 0; step < order.steps.size(); step++) {
            // The complement marks a reload because it is negative for every bank: ~0 is -1 and ~2
            // is -3. A minus sign could not tell a reload of bank 0 from its unload.
            const int b = order.steps[step] < 0 ? ~order.steps[step] : order.steps[step];
            if (order.steps[step] < 0) {
                banks[b] = load(files[b]);
                ASSERT_EQ(banks[b]->mLoadResult, ZEVO_OK);
                loaded |= 1u << b;
            } else {
                ASSERT_EQ(mManager->unloadBank(banks[b]->mBank), ZEVO_OK);
                loaded &= ~(1u << b);
            }
            // The repositories and the referrer records are read under their lock. The scope ends
            // with the step, so the lock is free again when the next bank is loaded or unloaded.
            RepositoryLockScope scope(mManager->models().mRepositoryLock);
            std::set<std::string> expectedByTarget[2], foundByTarget[2];
            for (const Listed& m : listed) {
                // The banks that list the model and are loaded are the holders, and each gives it
                // one reference. Mask 5 with banks 1 and 2 loaded is 0101 & 0110 = 0100, so one
                // holder.
                const int holders = __builtin_popcount(m.banks & loaded);
                ModelBase* found = m.kind == 0 ? (ModelBase*)find<GroupBusModel>(m.id)
                                               : (ModelBase*)find<EventInstrumentModel>(m.id);
                ASSERT_EQ(found != nullptr, holders > 0) << "step " << step << ": model " << m.id;
                if (found) {
                    EXPECT_EQ(found->getRefCount(), holders) << "step " << step << ": model " << m.id;
                }
                // A model is a recorded referrer exactly as long as it is registered. A record
                // left behind would send a later lookup after a model that no longer exists.
                EXPECT_EQ(mManager->mReferrers.contains(guid(m.id)), holders > 0) << "step " << step << ": " << m.id;
                if (holders > 0)
                    expectedByTarget[m.kind].insert(GuidText(guid(m.id)).c_str());
            }
            const uint32_t targets[2] = { 4, 10 };
            for (int kind = 0; kind < 2; kind++) {
                ASSERT_EQ(mManager->mReferrers.forEachReferrer(guid(targets[kind]),
                                                               [&](const ZEVO_GUID& source, ModelType) {
                                                                   std::string name = GuidText(source).c_str();
                                                                   // The targets have other referrers as well, such as
                                                                   // group bus 2 for master bus 4 and event instrument
                                                                   // 21 for event 10. Only ids from the table are
                                                                   // collected, as the expectation knows no others.
                                                                   for (const Listed& m : listed)
                                                                       if (m.kind == kind && guid(m.id) == source)
                                                                           foundByTarget[kind].insert(name);
                                                                   return ZEVO_OK;
                                                               }),
                          ZEVO_OK);
                EXPECT_EQ(foundByTarget[kind], expectedByTarget[kind]) << "step " << step << ": target " << targets[kind];
            }
        }
        EXPECT_EQ(loaded, 0u);
        EXPECT_EQ(registered(), 0);
        EXPECT_EQ(mManager->mReferrers.count(), 0);
        // After a failure the repositories may hold leftovers, which would make the remaining
        // orders report errors that are not their own.
        if (::testing::Test::HasFailure())
            return;
    }
}

// The ids of the banks decide, not the contents: the same bank id a second time is an error,
// whereas two ids with the same models are shared.
TEST_P(ManagerBanks, ABankLoadedTwiceIsRefusedWith70)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_LOG);
    ShadowBank* a = load(bankFile(1000, BankContent()));
    ShadowBank* b = load(bankFile(1000, BankContent()));
    EXPECT_EQ(a->mLoadingState, ShadowBank::Loaded);
    EXPECT_EQ(b->mLoadingState, ShadowBank::Error);
    EXPECT_EQ(b->mLoadResult, ZEVO_ERR_BANK_ALREADY_LOADED);
    EXPECT_TRUE(log.contains("Bank with guid {08b35b69-03e8-0000-dc11-0000e803cdab} has already been loaded"))
        << "the id in braces";
    EXPECT_EQ(find<GroupBusModel>(2)->getRefCount(), 1) << "the refused bank registered nothing";
    EXPECT_EQ(find<RuntimeBankModel>(1000), a->mBank);
    // Both banks carry the id 1000, so the unload of the refused one has to go by the bank and not
    // by its id. Otherwise it would take references away from the one that did load.
    EXPECT_EQ(mManager->unloadBank(b->mBank), ZEVO_OK);
    EXPECT_EQ(find<GroupBusModel>(2)->getRefCount(), 1);
    EXPECT_EQ(mManager->unloadBank(a->mBank), ZEVO_OK);
    EXPECT_EQ(registered(), 0);
}

// Covers a file that is wrong in one place and a file cut at many places. Each must end in the
// error state with nothing registered, and a good bank afterwards shows that no failure has
// stopped the loader.
TEST_P(ManagerBanks, DamagedFilesEndInTheErrorStateAndTheNextBankLoads)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR | ZEVO_DEBUG_WARNING);
    const Bytes good = bankFile(1000, BankContent());
    // Returns a changed copy of the good file with the same length, so each case differs from a
    // loadable file in the named bytes only. Bytes 0, 4 and 8 hold the root's id, size and form;
    // 20 and 24 hold the file version and the compatibility version.
    auto patched = [&good](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        for (uint8_t v : bytes)
            b[at++] = v;
        return b;
    };
    auto offsetOf = [&good](const char* id) {
        for (size_t i = 0; i + 4 <= good.size(); i++)
            if (memcmp(&good[i], id, 4) == 0)
                return i;
        return (size_t)0;
    };
    // The two versions are checked against different limits: a file version below 44 is too old,
    // and a compatibility version above 88 is too new. A file version of 90 is therefore no
    // obstacle as long as the file calls itself readable as 86.
    struct Case
    {
        const char* name;
        Bytes file;
        ZEVO_RESULT result;
    } cases[] = {
        { "not RIFF", patched(0, { 'R', 'I', 'F', 'X' }), ZEVO_ERR_FORMAT },
        { "wrong form", patched(8, { 'W', 'A', 'V', 'E' }), ZEVO_ERR_FORMAT },
        { "root longer than the file", patched(4, { 0xFF, 0xFF }), ZEVO_ERR_FILE_BAD },
        { "file version 43", patched(20, { 43 }), ZEVO_ERR_FILE_VERSION },
        { "compatibility version 89", patched(24, { 89 }), ZEVO_ERR_FILE_VERSION },
        { "missing project list", patched(offsetOf("PROJ"), { 'X' }), ZEVO_ERR_FILE_BAD },
        { "missing bank info", patched(offsetOf("BNKI"), { 'X' }), ZEVO_ERR_FILE_BAD },
        { "version 90 readable as 86", patched(20, { 90 }), ZEVO_OK },
    };
    // The compatibility version of the last case.
    cases[7].file[24] = 86;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShadowBank* shadow = load(c.file);
        EXPECT_EQ(shadow->mLoadResult, c.result);
        EXPECT_EQ(shadow->mLoadingState, c.result == ZEVO_OK ? ShadowBank::Loaded : ShadowBank::Error);
        if (c.result != ZEVO_OK) {
            EXPECT_EQ(registered(), 0);
        }
        EXPECT_EQ(mManager->unloadBank(shadow->mBank), ZEVO_OK);
        EXPECT_EQ(registered(), 0);
    }
    // Cut short with the root size fixed, so that every inner chunk runs past its end somewhere.
    for (size_t cut = 12; cut < good.size(); cut += 97) {
        // The cuts begin at 12, where just the root header and its form are left, and move on by
        // 97 bytes.
        SCOPED_TRACE(cut);
        Bytes file(good.begin(), good.begin() + cut);
        // The root size leaves out the 8 bytes of its own id and size field, so a cut at 109 is
        // stored as 101. The root then fits the file, and the error has to be found in a chunk
        // further in.
        const uint32_t rootSize = (uint32_t)cut - 8;
        memcpy(&file[4], &rootSize, 4);
        ShadowBank* shadow = load(file);
        EXPECT_EQ(shadow->mLoadingState, ShadowBank::Error);
        EXPECT_EQ(shadow->mLoadResult, ZEVO_ERR_FILE_BAD);
        EXPECT_EQ(registered(), 0);
        EXPECT_EQ(mManager->unloadBank(shadow->mBank), ZEVO_OK);
    }
    ShadowBank* after = load(good);
    EXPECT_EQ(after->mLoadResult, ZEVO_OK);
}

// A bank cannot be taken apart while its load is pending. The unload is therefore only noted on
// the shadow bank and carried out once the load has been completed.
TEST_P(ManagerBanks, AnUnloadRequestedWhileQueuedRunsAfterTheLoad)
{
    const Bytes bytes = bankFile(1000, BankContent());
    AlignedBytes memory(bytes);
    ShadowBank* shadow = queue(memory.source());
    RuntimeBankModel* bank = shadow->mBank;
    // The state is set by hand before the request. It must still be Unloading after both requests,
    // and the finished load may not turn it into a bank that stays.
    shadow->mLoadingState = ShadowBank::Unloading;
    EXPECT_EQ(mManager->unloadBank(bank), ZEVO_OK);
    EXPECT_TRUE(shadow->mUnloadRequested);
    EXPECT_EQ(mManager->unloadBank(bank), ZEVO_OK) << "a second request queues nothing more";
    EXPECT_EQ(shadow->mLoadingState, ShadowBank::Unloading);
    // Once this returns, the bank and its shadow bank are gone, so the checks below ask the
    // manager and no longer the two pointers.
    settle();
    EXPECT_EQ(registered(), 0);
    EXPECT_TRUE(mManager->mShadowBanks.isEmpty());
}

// All three requests are queued before the first update, so the order seen is that of the queue
// and not of the calls. The banks share their models, so the first completed load registers them
// and the other two add references.
TEST_P(ManagerBanks, LoadsCompleteInRequestOrder)
{
    std::vector<Bytes> files = { bankFile(1000, BankContent()), bankFile(1001, BankContent()),
                                 bankFile(1002, BankContent()) };
    std::vector<std::unique_ptr<AlignedBytes>> blocks;
    std::vector<ShadowBank*> shadows;
    for (const Bytes& f : files) {
        blocks.emplace_back(new AlignedBytes(f));
        shadows.push_back(queue(blocks.back()->source()));
    }
    // The count per update holds only where the update itself does the reading. With a loader
    // thread, the number of banks finished by a given update depends on timing, so in that mode
    // only the end state is checked.
    if (GetParam().flags & ZEVO_SARNEL_INIT_NO_LOADER_THREADS) {
        // Without a loader thread each update reads one bank.
        for (int done = 1; done <= 3; done++) {
            ASSERT_EQ(mManager->update(), ZEVO_OK);
            // After update number done, the first done banks are loaded and the others have not
            // been touched.
            for (int i = 0; i < 3; i++)
                EXPECT_EQ(shadows[i]->mLoadingState, i < done ? ShadowBank::Loaded : ShadowBank::Loading) << done;
        }
    }
    settle();
    // Three ids, three loads: the later two share the first one's models.
    for (ShadowBank* s : shadows)
        EXPECT_EQ(s->mLoadResult, ZEVO_OK);
    EXPECT_EQ(find<GroupBusModel>(2)->getRefCount(), 3);
}

// Releases the manager with three banks still in it: two that share mixer models, and one that was
// refused because of its id. The release has to get rid of the refused one as well, although it
// registered nothing.
TEST_P(ManagerBanks, TeardownUnloadsEveryBank)
{
    load(bankFile(1000, BankContent()));
    BankContent other;
    other.event = false;
    other.nested = false;
    load(bankFile(1001, other));
    ShadowBank* failed = load(bankFile(1001, other));
    EXPECT_EQ(failed->mLoadResult, ZEVO_ERR_BANK_ALREADY_LOADED);
    EXPECT_EQ(mManager->release(), ZEVO_OK);
    // The manager no longer exists, so the fixture's pointer is cleared to keep later code from
    // using it.
    mManager = nullptr;
}

/// The first model of `type` that a bank lists.
template <typename T> T* first(RuntimeBankModel* bank, ModelType type) { return static_cast<T*>(bank->mModels[type][0]); }

/// An event with its timeline and master track whose input bus (made too) outputs to `output`.
void addEvent(RuntimeBankModel* bank, uint32_t id, const ZEVO_GUID& output)
{
    // Four consecutive ids are taken: the event, its timeline, its input bus and its master track.
    // Callers leave room for that, as with 40 to 43 and 50 to 53.
    EventModel* event = listModel<EventModel>(bank, ModelType_Event);
    event->mID = guid(id);
    event->mTimeline = guid(id + 1);
    event->mInputBus = guid(id + 2);
    event->mMasterTrack = guid(id + 3);
    listModel<TimelineModel>(bank, ModelType_Timeline)->mID = guid(id + 1);
    listModel<InputBusModel>(bank, ModelType_InputBus, guid(id + 2))->mOutput = output;
    listModel<MasterBusModel>(bank, ModelType_MasterBus, guid(id + 3), false);
}

/// A random modulator 26 on the volume of waveform instrument 20 with the two values older files store.
void addVolumeModulator(RuntimeBankModel* bank)
{
    RandomModulatorModel* random = listModel<RandomModulatorModel>(bank, ModelType_Modulator, guid(26), guid(20), 0, 0u);
    // The two older values lead to an amount of 0.6, while 0.7 is stored directly. The amount
    // found after a load thus tells which of them was used.
    random->mLegacy[0] = 0.1f;
    random->mLegacy[1] = 0.3f;
    random->mAmount = 0.7f;
    ModelProperty* volume = nullptr;
    WaveformInstrumentModel* instrument = first<WaveformInstrumentModel>(bank, ModelType_WaveformInstrument);
    ASSERT_EQ(instrument->getOrCreateProperty(0, &volume), ZEVO_OK);
    volume->mModulators.add(guid(26));
}

// The cases come mostly in pairs, one version on each side of a limit, loaded from the same
// models. The older file must come out changed and the newer one as stored, so a limit that is off
// by one version fails on one of the two.
TEST_P(ManagerBanks, OldVersionsAreBroughtUpToTheCurrentModel)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // The instrument is looked up at the time of the check, because each case loads a new bank and
    // unloads it again.
    auto instrument = [this] { return find<WaveformInstrumentModel>(20); };
    // The order is read from the bank's own list, since that is the list the upgrade rearranges.
    auto eventOrder = [this] {
        std::vector<ZEVO_GUID> ids;
        const DynamicArray<ModelBase*>& events = find<RuntimeBankModel>(1000)->mModels[ModelType_Event];
        for (int i = 0; i < events.count(); i++)
            ids.push_back(static_cast<EventModel*>(events[i])->mID);
        return ids;
    };
    // Event 40 has an input bus without an output and so counts as nested. Event 50 plays into
    // group bus 2, as event 10 does, and counts as top-level.
    auto nestedEvents = [](RuntimeBankModel* bank) {
        addEvent(bank, 40, NULL_GUID);
        addEvent(bank, 50, guid(2));
    };
    // The range 10 to 20 and the reference 40 give 0.25 at the minimum. The field itself is never
    // set here, so a file that stores it gives 0.
    auto autopitch = [](RuntimeBankModel* bank) {
        ParameterModel* parameter = listModel<ParameterModel>(bank, ModelType_Parameter);
        parameter->mID = guid(60);
        parameter->mMinimum = 10.0f;
        parameter->mMaximum = 20.0f;
        WaveformInstrumentModel* w = first<WaveformInstrumentModel>(bank, ModelType_WaveformInstrument);
        w->mAutopitchParameter = guid(60);
        w->mAutopitchReference = 40.0f;
    };
    auto finiteLoop = [](RuntimeBankModel* bank) {
        first<WaveformInstrumentModel>(bank, ModelType_WaveformInstrument)->mLoopCount = 2;
    };
    // One stored volume of -6 serves several cases. From 56 to 85 it is doubled to -12; up to 55
    // this happens only if the volume has a modulator; from 86 it is taken as it is.
    auto quieter = [](RuntimeBankModel* bank) {
        first<WaveformInstrumentModel>(bank, ModelType_WaveformInstrument)->mVolume = -6.0f;
    };
    auto quieterModulated = [&](RuntimeBankModel* bank) {
        quieter(bank);
        addVolumeModulator(bank);
    };
    auto programmer = [](RuntimeBankModel* bank) {
        listModel<ProgrammerInstrumentModel>(bank, ModelType_ProgrammerInstrument)->mID = guid(70);
    };
    // Return bus 3 (stereo out): post-fader [send 71 (5.1 in), side-chain 72], pre-fader [side-chain 73, send 74].
    auto sideChains = [](RuntimeBankModel* bank) {
        ReturnBusModel* ret = first<ReturnBusModel>(bank, ModelType_ReturnBus);
        ret->mOutputSpeakerMode = ZEVO_SPEAKERMODE_STEREO;
        SendEffectModel* a = listModel<SendEffectModel>(bank, ModelType_SendEffect);
        a->mID = guid(71);
        a->mInputChannelLayout = ZEVO_SPEAKERMODE_5POINT1;
        listModel<SideChainEffectModel>(bank, ModelType_SideChainEffect)->mID = guid(72);
        listModel<SideChainEffectModel>(bank, ModelType_SideChainEffect)->mID = guid(73);
        SendEffectModel* b = listModel<SendEffectModel>(bank, ModelType_SendEffect);
        b->mID = guid(74);
        b->mInputChannelLayout = ZEVO_SPEAKERMODE_QUAD;
        // The order within the lists decides. Side-chain 72 is last after the fader, so the bus's
        // stereo output follows it. Side-chain 73 comes before send 74 and takes that send's quad
        // input. Send 71 stands before 72, and its 5.1 input must not be picked up.
        ret->mPostFaderEffects.add(guid(71));
        ret->mPostFaderEffects.add(guid(72));
        ret->mPreFaderEffects.add(guid(73));
        ret->mPreFaderEffects.add(guid(74));
    };
    struct Case
    {
        const char* name;
        int version;
        std::function<void(RuntimeBankModel*)> more;
        std::function<void()> check;
    } cases[] = {
        { "nested events move behind the top-level ones", 64, nestedEvents,
          [&] {
              // Event 40 moves behind 50, while 10 and 50 keep their order. The count of 2 marks
              // where the top-level events end in the list.
              EXPECT_EQ(eventOrder(), (std::vector<ZEVO_GUID> { guid(10), guid(50), guid(40) }));
              EXPECT_EQ(find<RuntimeBankModel>(1000)->mTopLevelEventCount, 2);
          } },
        { "events stay as stored from 65", 65, nestedEvents,
          [&] { EXPECT_EQ(eventOrder(), (std::vector<ZEVO_GUID> { guid(10), guid(40), guid(50) })); } },
        { "autopitch at minimum from the parameter range", 79, autopitch,
          [&] { EXPECT_EQ(instrument()->mAutopitchAtMinimum, 0.25f); } },
        { "autopitch stored from 80", 80, autopitch, [&] { EXPECT_EQ(instrument()->mAutopitchAtMinimum, 0.0f); } },
        { "time-locked sounds loop forever", 83, finiteLoop, [&] { EXPECT_EQ(instrument()->mLoopCount, -1); } },
        { "loops stored from 84", 84, finiteLoop, [&] { EXPECT_EQ(instrument()->mLoopCount, 2); } },
        { "random amount from the older values", 84, addVolumeModulator,
          [&] {
              RandomModulatorModel* random = static_cast<RandomModulatorModel*>(find<ModulatorModel>(26));
              EXPECT_FLOAT_EQ(random->mAmount, 0.6f);
              EXPECT_EQ(random->mUnitFlag, 0u);
          } },
        { "random amount stored from 85", 85, addVolumeModulator,
          [&] { EXPECT_FLOAT_EQ(static_cast<RandomModulatorModel*>(find<ModulatorModel>(26))->mAmount, 0.7f); } },
        { "volume doubled after 55", 80, quieter, [&] { EXPECT_EQ(instrument()->mVolume, -12.0f); } },
        { "volume kept up to 55", 50, quieter, [&] { EXPECT_EQ(instrument()->mVolume, -6.0f); } },
        { "modulated volume doubled up to 55", 50, quieterModulated, [&] { EXPECT_EQ(instrument()->mVolume, -12.0f); } },
        { "volume stored from 86", 86, quieter, [&] { EXPECT_EQ(instrument()->mVolume, -6.0f); } },
        { "programmer sounds default to mono", 74, programmer,
          [&] { EXPECT_EQ(find<ProgrammerInstrumentModel>(70)->mOutputSpeakerMode, (uint32_t)ZEVO_SPEAKERMODE_MONO); } },
        { "programmer sounds kept before 59", 58, programmer,
          [&] { EXPECT_EQ(find<ProgrammerInstrumentModel>(70)->mOutputSpeakerMode, 0u); } },
        { "side-chains take the layout of what follows them", 73, sideChains,
          [&] {
              EXPECT_EQ(find<SideChainEffectModel>(72)->mInputChannelLayout, (uint32_t)ZEVO_SPEAKERMODE_STEREO);
              EXPECT_EQ(find<SideChainEffectModel>(73)->mInputChannelLayout, (uint32_t)ZEVO_SPEAKERMODE_QUAD);
          } },
        { "side-chain layouts stored from 74", 74, sideChains,
          [&] { EXPECT_EQ(find<SideChainEffectModel>(72)->mInputChannelLayout, 0u); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankContent content;
        content.nested = false;
        content.more = c.more;
        ShadowBank* shadow = load(bankFile(1000, content, c.version));
        ASSERT_EQ(shadow->mLoadResult, ZEVO_OK);
        // The check runs while the bank is still loaded, since it looks its models up in the
        // repositories.
        c.check();
        EXPECT_EQ(mManager->unloadBank(shadow->mBank), ZEVO_OK);
        EXPECT_EQ(registered(), 0);
    }
}

TEST_P(ManagerBanks, PlaylistsAndEnvelopeShapesFromTheLastTwoVersions)
{
    BankContent content;
    content.playlist = true;
    content.adsr = true;
    // Two fields were added one version apart. The cutoff is stored from 88, and a file without it
    // reads as 1. The shapes are stored from 87, and a file without them reads as 0. The file's
    // own values, 0 and 0.5, differ from both.
    struct Case
    {
        int version;
        uint8_t cutoff;
        float shape;
    } cases[] = { { 88, 0, 0.5f }, { 87, 1, 0.5f }, { 86, 1, 0.0f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ShadowBank* shadow = load(bankFile(1000, content, c.version));
        ASSERT_EQ(shadow->mLoadResult, ZEVO_OK);
        EXPECT_EQ(find<MultiInstrumentModel>(17)->mCutoff, c.cutoff);
        for (float shape : static_cast<ADSRModulatorModel*>(find<ModulatorModel>(26))->mShapes)
            EXPECT_EQ(shape, c.shape);
        EXPECT_EQ(mManager->unloadBank(shadow->mBank), ZEVO_OK);
    }
}

// The upgrade works on models, and a shared model belongs to two old banks. The second load must
// leave it alone, or the volume would go from -6 over -12 to -24.
TEST_P(ManagerBanks, TwoOldBanksSharingModelsFixThemUpOnce)
{
    BankContent content;
    content.nested = false;
    content.more = [](RuntimeBankModel* bank) {
        first<WaveformInstrumentModel>(bank, ModelType_WaveformInstrument)->mVolume = -6.0f;
        addVolumeModulator(bank);
    };
    ShadowBank* a = load(bankFile(1000, content, 80));
    ShadowBank* b = load(bankFile(1001, content, 80));
    ASSERT_EQ(a->mLoadResult, ZEVO_OK);
    ASSERT_EQ(b->mLoadResult, ZEVO_OK);
    EXPECT_EQ(find<WaveformInstrumentModel>(20)->getRefCount(), 2);
    EXPECT_EQ(find<WaveformInstrumentModel>(20)->mVolume, -12.0f) << "doubled by the first load only";
    EXPECT_FLOAT_EQ(static_cast<RandomModulatorModel*>(find<ModulatorModel>(26))->mAmount, 0.6f);
}

/// The model `n` that a bank lists under `type`.
template <typename T> T* listed(RuntimeBankModel* bank, ModelType type, uint32_t n)
{
    // Searches by id where first() would not do: the test banks list master buses 4 and 5 and may
    // list several instruments of one type.
    for (int i = 0; i < bank->mModels[type].count(); i++)
        if (static_cast<T*>(bank->mModels[type][i])->mID == guid(n))
            return static_cast<T*>(bank->mModels[type][i]);
    ADD_FAILURE() << "no model " << n;
    return nullptr;
}

/// Speaker modes that mark which channel-format rule ran; files before 59 store only mono, stereo and default.
struct FormatMarks
{
    // Where each value goes: the input and output format of input bus 1, the input format of
    // master bus 4 and the output format of spawning instrument 30.
    uint32_t inputIn, inputOut, masterIn, spawning;
};
// Four different formats, none of them stereo, mono or unset, so any value found after a load
// names the rule that copied it.
const FormatMarks CURRENT_MARKS = { ZEVO_SPEAKERMODE_5POINT1, ZEVO_SPEAKERMODE_QUAD, ZEVO_SPEAKERMODE_7POINT1,
                                    ZEVO_SPEAKERMODE_SURROUND };
// Older files can tell fewer formats apart, so the input and master marks share mono and the other
// two share stereo. The channel masks still keep the event rule and the spawning rule apart.
const FormatMarks OLD_MARKS = { ZEVO_SPEAKERMODE_MONO, ZEVO_SPEAKERMODE_STEREO, ZEVO_SPEAKERMODE_MONO,
                                ZEVO_SPEAKERMODE_STEREO };

/// Models for every channel-format rule of old banks: input bus 1 (output mask 0x33), the global master bus
/// 4 (stereo out), spawning instrument 30 (mask 0x1F) playing multi instrument 17, multi instrument 18 and
/// programmer instrument 70 with their output unset, panner 80 (in files that store the panner's current
/// parameters) with its speaker mode unset, and return bus 3 (stereo out) with a side-chain 72 last.
void addFormatModels(RuntimeBankModel* bank, const FormatMarks& marks, bool panner)
{
    InputBusModel* input = listed<InputBusModel>(bank, ModelType_InputBus, 1);
    input->mInputChannelLayout = marks.inputIn;
    input->mOutputSpeakerMode = marks.inputOut;
    // This mask and the 0x1F below differ from each other and from the default of all bits set, so
    // a copied mask shows its origin even where the formats are equal.
    input->mOutputChannelMask = 0x33;
    listed<MasterBusModel>(bank, ModelType_MasterBus, 4)->mInputChannelLayout = marks.masterIn;
    SpawningInstrumentModel* spawning = listModel<SpawningInstrumentModel>(bank, ModelType_SpawningInstrument);
    spawning->mID = guid(30);
    spawning->mOutputSpeakerMode = marks.spawning;
    spawning->mOutputChannelMask = 0x1F;
    // Multi instrument 17 is on the spawning instrument's playlist and 18 is not. The second one
    // therefore shows what happens to an instrument that the spawning rule does not reach.
    spawning->mEntries.add(PlaylistEntry { guid(17), 1.0f });
    listModel<MultiInstrumentModel>(bank, ModelType_MultiInstrument)->mID = guid(18);
    listModel<ProgrammerInstrumentModel>(bank, ModelType_ProgrammerInstrument)->mID = guid(70);
    if (panner)
        listModel<BuiltInEffectModel>(bank, ModelType_BuiltInEffect, guid(80), (uint32_t)ZEVO_DSP_TYPE_PAN);
    ReturnBusModel* ret = listed<ReturnBusModel>(bank, ModelType_ReturnBus, 3);
    ret->mOutputSpeakerMode = ZEVO_SPEAKERMODE_STEREO;
    listModel<SideChainEffectModel>(bank, ModelType_SideChainEffect)->mID = guid(72);
    // Nothing follows the side-chain in the list, so the layout it can take is the bus's stereo
    // output.
    ret->mPostFaderEffects.add(guid(72));
}

TEST_P(ManagerBanks, OldChannelFormatsFollowTheRulesOfTheirVersion)
{
    // One bit per rule, so each version names its rules as a sum and the checks ask for them one
    // at a time.
    enum Rule { MasterTrack = 1, EventSounds = 2, Scatterer = 4, Programmer = 8, SideChain = 16, Panner = 32 };
    // Among the tested versions, event sounds end after 57, the scatterer rule after 60, the
    // master track rule after 63, side-chains after 73, programmers after 74 and the panner rule
    // after 75. The programmer rule alone also has a lower bound: it applies at 60 but not at 58.
    struct Case
    {
        int version;
        int rules;
    } cases[] = {
        { 57, MasterTrack | EventSounds | Scatterer | SideChain | Panner },
        { 58, MasterTrack | Scatterer | SideChain | Panner },
        { 60, MasterTrack | Scatterer | Programmer | SideChain | Panner },
        { 63, MasterTrack | Programmer | SideChain | Panner },
        { 73, Programmer | SideChain | Panner },
        { 74, Programmer | Panner },
        { 75, Panner },
        { 76, 0 },
        { 88, 0 },
    };
    BankContent content;
    content.playlist = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const bool current = c.version >= 59;
        const FormatMarks& marks = current ? CURRENT_MARKS : OLD_MARKS;
        // The hook refers to locals of this round and is replaced at the start of the next one,
        // before bankFile calls it again.
        content.more = [&](RuntimeBankModel* bank) { addFormatModels(bank, marks, current); };
        ShadowBank* shadow = load(bankFile(1000, content, c.version));
        ASSERT_EQ(shadow->mLoadResult, ZEVO_OK);
        auto applied = [&](Rule rule) { return (c.rules & rule) != 0; };
        // The master bus puts out what it takes in once the event rule ran for the bank that brings it.
        const uint32_t master = applied(MasterTrack) ? marks.masterIn : (uint32_t)ZEVO_SPEAKERMODE_STEREO;
        EXPECT_EQ(find<MasterBusModel>(4)->mOutputSpeakerMode, master);
        // Master bus 5 is the event's own track. Under the rule it takes the input format of the
        // event's input bus; otherwise it stays unset.
        EXPECT_EQ(find<MasterBusModel>(5)->mOutputSpeakerMode, applied(MasterTrack) ? marks.inputIn : 0u);
        EventInstrumentModel* sounds = find<EventInstrumentModel>(21);
        // The sounds of an event take format and mask from its input bus. Unlike the multi
        // instruments below, event instrument 21 stays at 0 where only the panner rule applies.
        EXPECT_EQ(sounds->mOutputSpeakerMode, applied(EventSounds) ? marks.inputOut : 0u);
        EXPECT_EQ(sounds->mOutputChannelMask, applied(EventSounds) ? 0x33u : 0xFFFFFFFFu);
        MultiInstrumentModel* played = find<MultiInstrumentModel>(17);
        // The panner rule gives the master bus's output to what has no format of its own. At 60
        // that is the 7.1 the master bus took from its input, at 75 its stored stereo, and from 76
        // on the format stays unset.
        const uint32_t unset = applied(Panner) ? master : 0u;
        // The spawning instrument's format wins over the master bus's, so at 57 to 60 instruments
        // 17 and 18 come out differently if the two formats differ.
        EXPECT_EQ(played->mOutputSpeakerMode, applied(Scatterer) ? marks.spawning : unset);
        EXPECT_EQ(played->mOutputChannelMask, applied(Scatterer) ? 0x1Fu : 0xFFFFFFFFu);
        EXPECT_EQ(find<MultiInstrumentModel>(18)->mOutputSpeakerMode, unset);
        EXPECT_EQ(find<ProgrammerInstrumentModel>(70)->mOutputSpeakerMode,
                  applied(Programmer) ? (uint32_t)ZEVO_SPEAKERMODE_MONO : 0u);
        EXPECT_EQ(find<SideChainEffectModel>(72)->mInputChannelLayout,
                  applied(SideChain) ? (uint32_t)ZEVO_SPEAKERMODE_STEREO : 0u);
        if (current) {
            BuiltInEffectModel* panner = find<BuiltInEffectModel>(80);
            ASSERT_GT(panner->parameterCount(), 20);
            // The speaker mode of the panner is its integer parameter 20. The type is checked
            // first because the cast below relies on it.
            ASSERT_EQ(panner->getParameter(20)->type(), (uint32_t)ZEVO_DSP_PARAMETER_TYPE_INT);
            EXPECT_EQ(static_cast<EffectParameterInt*>(panner->getParameter(20))->mValue, (int)unset);
        }
        EXPECT_EQ(mManager->unloadBank(shadow->mBank), ZEVO_OK);
        EXPECT_EQ(registered(), 0);
    }
}

/// An id as the runtime's messages write it.
std::string braced(const ZEVO_GUID& id)
{
    // The braced id has 38 characters, so 40 bytes hold it with its terminator.
    char text[40];
    snprintf(text, sizeof(text), "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", id.Data1, id.Data2, id.Data3,
             id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

// The rule for event sounds needs the master bus, which may come in another bank. This test loads
// the sounds first and expects the rule to be made up for when the master bus arrives.
TEST_P(ManagerBanks, EventSoundFormatsWaitForTheMasterBankAndWarnOfMissingInputBuses)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
    // A version-57 bank without the mixer: the event's input bus 1 comes with it, the master bus does not.
    BankContent sounds;
    // Without the mixer the bank brings no input bus either, so the hook adds bus 1 by hand. Its
    // stereo format and mask 0x33 are what the event's sounds should end up with.
    sounds.mixer = false;
    sounds.more = [](RuntimeBankModel* bank) {
        InputBusModel* input = listModel<InputBusModel>(bank, ModelType_InputBus, guid(1));
        input->mOutputSpeakerMode = ZEVO_SPEAKERMODE_STEREO;
        input->mOutputChannelMask = 0x33;
    };
    ShadowBank* early = load(bankFile(1000, sounds, 57));
    ASSERT_EQ(early->mLoadResult, ZEVO_OK);
    EXPECT_EQ(find<EventInstrumentModel>(21)->mOutputSpeakerMode, 0u) << "no master bus yet";
    BankContent mixer;
    mixer.event = mixer.nested = mixer.waveform = false;
    // This bank is of the current version and has nothing to upgrade itself. The change it causes
    // is in event instrument 21 of the older bank that was waiting.
    ShadowBank* master = load(bankFile(1001, mixer));
    ASSERT_EQ(master->mLoadResult, ZEVO_OK);
    EXPECT_EQ(find<EventInstrumentModel>(21)->mOutputSpeakerMode, (uint32_t)ZEVO_SPEAKERMODE_STEREO);
    EXPECT_EQ(find<EventInstrumentModel>(21)->mOutputChannelMask, 0x33u);
    // The early bank has to go first. The next one lists the same event and instrument, and would
    // otherwise share models that have already been given their format.
    EXPECT_EQ(mManager->unloadBank(early->mBank), ZEVO_OK);

    // With the master bus there, an event whose input bus is missing keeps its sounds' format.
    BankContent missing;
    missing.mixer = false;
    missing.more = [](RuntimeBankModel* bank) {
        // No bank has a bus 99, so the rule finds the event but not the bus whose format it would
        // copy.
        first<EventModel>(bank, ModelType_Event)->mInputBus = guid(99);
    };
    ShadowBank* late = load(bankFile(1002, missing, 57));
    ASSERT_EQ(late->mLoadResult, ZEVO_OK);
    EXPECT_EQ(find<EventInstrumentModel>(21)->mOutputSpeakerMode, 0u);
    EXPECT_TRUE(log.contains("Event instrument '" + braced(guid(10)) + "' has missing input bus '" + braced(guid(99))
                             + "'"));
}

/// An envelope modulator 27 on the volume of waveform instrument 20, driven (as older files store it) by
/// effect 81 of DSP type `dspType` with attack 12 ms and release 300 ms, which side-chain 82 feeds.
void addEnvelopeFollower(RuntimeBankModel* bank, uint32_t dspType)
{
    EnvelopeModulatorModel* envelope =
        listModel<EnvelopeModulatorModel>(bank, ModelType_Modulator, guid(27), guid(20), 0, 0u);
    // This older value is the one that ends up as the modulator's amount.
    envelope->mLegacy[1] = 0.4f;
    envelope->mSideChainEffect = guid(81);
    ModelProperty* volume = nullptr;
    ASSERT_EQ(first<WaveformInstrumentModel>(bank, ModelType_WaveformInstrument)->getOrCreateProperty(0, &volume),
              ZEVO_OK);
    volume->mModulators.add(guid(27));
    BuiltInEffectModel* effect = listModel<BuiltInEffectModel>(bank, ModelType_BuiltInEffect, guid(81), dspType);
    EffectParameterFloat* attack = nullptr;
    EffectParameterFloat* release = nullptr;
    // The parameter list gets its size before the parameters are created in it: 0 is the attack
    // and 1 the release.
    ASSERT_EQ(effect->mParameters.resize(2), ZEVO_OK);
    ASSERT_EQ(effect->createFloatParameter(0, &attack), ZEVO_OK);
    ASSERT_EQ(effect->createFloatParameter(1, &release), ZEVO_OK);
    attack->mValue = 12.0f;
    release->mValue = 300.0f;
    SideChainEffectModel* sideChain = listModel<SideChainEffectModel>(bank, ModelType_SideChainEffect);
    sideChain->mID = guid(82);
    // The chain in the file is side-chain 82 to effect 81 to modulator 27. The upgrade takes the
    // effect out of the middle, so that 82 and 27 name each other.
    sideChain->mTargetEffects.add(guid(81));
}

// From a version 82 file, the follower's times move into the modulator, and the side-chain is
// connected to the modulator directly. Both ends of the old connection must be cleared too, or the
// side-chain would still feed the effect.
TEST_P(ManagerBanks, EnvelopeFollowersOfOldBanksBecomeModulatorInputs)
{
    BankContent content;
    content.nested = false;
    content.more = [](RuntimeBankModel* bank) { addEnvelopeFollower(bank, ZEVO_DSP_TYPE_ENVELOPEFOLLOWER); };
    ShadowBank* shadow = load(bankFile(1000, content, 82));
    ASSERT_EQ(shadow->mLoadResult, ZEVO_OK);
    EnvelopeModulatorModel* envelope = static_cast<EnvelopeModulatorModel*>(find<ModulatorModel>(27));
    EXPECT_EQ(envelope->mAttackTime, 12.0f);
    EXPECT_EQ(envelope->mReleaseTime, 300.0f);
    EXPECT_EQ(envelope->mSideChainEffect, NULL_GUID);
    ASSERT_EQ(envelope->mSideChainInputs.count(), 1);
    EXPECT_EQ(envelope->mSideChainInputs[0], guid(82));
    EXPECT_FLOAT_EQ(envelope->mAmount, 0.4f) << "the modulator target fix-up ran too";
    SideChainEffectModel* sideChain = find<SideChainEffectModel>(82);
    // The side-chain has traded its effect target for a modulator target. The count of one shows
    // that upgrade and link pass together enter the modulator once.
    EXPECT_EQ(sideChain->mTargetEffects.count(), 0);
    ASSERT_EQ(sideChain->mTargetModulators.count(), 1);
    EXPECT_EQ(sideChain->mTargetModulators[0], guid(27));
    EXPECT_EQ(find<BuiltInEffectModel>(81)->mSideChainInputs.count(), 0);
    EXPECT_EQ(mManager->unloadBank(shadow->mBank), ZEVO_OK);

    // Driven by an echo instead of an envelope follower, the load fails; its unload leaves nothing registered.
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // Replacing the hook changes only the effect's type; its parameters and connections are the
    // same as before.
    content.more = [](RuntimeBankModel* bank) { addEnvelopeFollower(bank, ZEVO_DSP_TYPE_ECHO); };
    ShadowBank* wrong = load(bankFile(1001, content, 82));
    EXPECT_EQ(wrong->mLoadResult, ZEVO_ERR_INTERNAL);
    EXPECT_EQ(wrong->mLoadingState, ShadowBank::Error);
    EXPECT_TRUE(log.contains("effect->DSPType() == ZEVO_DSP_TYPE_ENVELOPEFOLLOWER"));
    // This failure comes after the models were registered, unlike that of a damaged file, which
    // registers nothing. The unload is what cleans up here, so it may not be skipped for a failed
    // bank.
    EXPECT_GT(registered(), 0) << "what the failed load registered stays until the bank is unloaded";
    EXPECT_EQ(mManager->unloadBank(wrong->mBank), ZEVO_OK);
    EXPECT_EQ(registered(), 0);
    EXPECT_EQ(load(bankFile(1002, BankContent {}, 82))->mLoadResult, ZEVO_OK) << "the next bank loads";
}

// A side chain (82) of one bank feeds envelope modulator 27 of another, as a group bus of the master bank feeds a
// modulator of an event's bank: whichever of the two loads first, the side chain reaches the modulator once both
// are in, and a target whose bank is not loaded yet is no failure to warn of.
TEST_P(ManagerBanks, ASideChainReachesAModulatorOfAnotherBankWhicheverLoadsFirst)
{
    // With every standard part switched off, the bank holds the side-chain alone, and its target
    // 27 cannot be found until the other bank is loaded.
    BankContent sideChainBank;
    sideChainBank.mixer = false;
    sideChainBank.event = false;
    sideChainBank.nested = false;
    sideChainBank.waveform = false;
    sideChainBank.more = [](RuntimeBankModel* bank) {
        SideChainEffectModel* sideChain = listModel<SideChainEffectModel>(bank, ModelType_SideChainEffect);
        sideChain->mID = guid(82);
        sideChain->mTargetModulators.add(guid(27));
    };
    BankContent modulatorBank;
    modulatorBank.nested = false;
    modulatorBank.more = [](RuntimeBankModel* bank) {
        listModel<EnvelopeModulatorModel>(bank, ModelType_Modulator, guid(27), guid(20), 0, 0u);
        ModelProperty* volume = nullptr;
        ASSERT_EQ(first<WaveformInstrumentModel>(bank, ModelType_WaveformInstrument)->getOrCreateProperty(0, &volume),
                  ZEVO_OK);
        volume->mModulators.add(guid(27));
    };
    // Both orders are needed because the connection is made at different moments: by the load that
    // brings the target, or by the load that brings the side-chain.
    for (const bool sideChainFirst : { true, false }) {
        SCOPED_TRACE(sideChainFirst ? "side chain's bank first" : "modulator's bank first");
        ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
        ShadowBank* earlier = load(sideChainFirst ? bankFile(1000, sideChainBank) : bankFile(1001, modulatorBank));
        ASSERT_EQ(earlier->mLoadResult, ZEVO_OK);
        ShadowBank* later = load(sideChainFirst ? bankFile(1001, modulatorBank) : bankFile(1000, sideChainBank));
        ASSERT_EQ(later->mLoadResult, ZEVO_OK);
        auto* envelope = static_cast<EnvelopeModulatorModel*>(find<ModulatorModel>(27));
        ASSERT_NE(envelope, nullptr);
        ASSERT_EQ(envelope->mSideChainInputs.count(), 1);
        EXPECT_EQ(envelope->mSideChainInputs[0], guid(82));
        // The earlier bank was loaded while its partner was absent, so a warning about the
        // unresolved target would be in the log by now.
        EXPECT_FALSE(log.contains("Lookup failed"));
        // The later bank goes first, so over the two rounds each side is removed once while the
        // other is still loaded.
        EXPECT_EQ(mManager->unloadBank(later->mBank), ZEVO_OK);
        EXPECT_EQ(mManager->unloadBank(earlier->mBank), ZEVO_OK);
        EXPECT_EQ(registered(), 0);
    }
}

TEST_P(ManagerBanks, LoadingModesAndAutomatedVolumesOfOldBanks)
{
    // Below 70 the mode is stored with the instrument; the resource takes it.
    for (int version : { 69, 70 }) {
        SCOPED_TRACE(version);
        BankContent content;
        content.nested = false;
        content.more = [](RuntimeBankModel* bank) {
            // The two places get different modes, 2 and 1, so the mode found on the resource shows
            // which of them was used.
            first<WaveformInstrumentModel>(bank, ModelType_WaveformInstrument)->mMode = 2;
            first<BankWaveformResourceModel>(bank, ModelType_BankWaveformResource)->mLoadingMode = 1;
        };
        ShadowBank* shadow = load(bankFile(1000, content, version));
        ASSERT_EQ(shadow->mLoadResult, ZEVO_OK);
        EXPECT_EQ(find<BankWaveformResourceModel>(23)->mLoadingMode, version < 70 ? 2u : 1u);
        EXPECT_EQ(mManager->unloadBank(shadow->mBank), ZEVO_OK);
    }
    // An automated volume of -6 dB below 86 moves into its curve and the transition curve that overrides
    // the same controller: through the mapping 0 -> -24 dB, 1 -> 0 dB the points 0.25 (-18 dB) and 0.75
    // (-6 dB) become 0 (-24 dB) and 0.5 (-12 dB); the volume doubles (file after 55).
    const float points[] = { 0.25f, 0.75f };
    const float shifted[] = { 0.0f, 0.5f };
    for (int version : { 85, 86 }) {
        SCOPED_TRACE(version);
        BankContent content;
        content.nested = false;
        content.more = [&](RuntimeBankModel* bank) {
            WaveformInstrumentModel* instrument = first<WaveformInstrumentModel>(bank, ModelType_WaveformInstrument);
            instrument->mVolume = -6.0f;
            ModelProperty* volume = nullptr;
            ASSERT_EQ(instrument->getOrCreateProperty(0, &volume), ZEVO_OK);
            // The path from the volume to its curve: the property names mapping 90 and controller
            // 91, and the controller names curve 92. The upgrade has to follow it to know which
            // curves carry this volume.
            volume->mMapping = guid(90);
            volume->mControllers.add(guid(91));
            MappingModel* mapping = listModel<MappingModel>(bank, ModelType_Mapping);
            mapping->mID = guid(90);
            mapping->mPoints.add(MappingPoint { 0.0f, -24.0f });
            mapping->mPoints.add(MappingPoint { 1.0f, 0.0f });
            ControllerModel* controller = listModel<ControllerModel>(bank, ModelType_Controller);
            controller->mID = guid(91);
            controller->mCurve = guid(92);
            // Both curves start with the same points. Curve 92 is reached through the controller
            // and 93 only through the transition region, so one that was missed would keep its old
            // values.
            for (uint32_t id : { 92u, 93u }) {
                CurveModel* curve = listModel<CurveModel>(bank, ModelType_Curve);
                curve->mID = guid(id);
                for (float value : points) {
                    CurvePoint point;
                    point.mPosition = value;
                    point.mValue = value;
                    curve->mPoints.add(point);
                }
            }
            TransitionRegion* region = allocModel<TransitionRegion>(ZEVO_SRC, __LINE__, guid(94));
            region->mLength = 4800;
            region->mLeadInLength = 4800;
            TransitionCurve* override = allocModel<TransitionCurve>(ZEVO_SRC, __LINE__);
            // The list links nodes, not curves, so the node has to point back to its curve before
            // it is added; a walk over the region's overrides finds the curve through it.
            override->mNode.setData(override);
            override->mTarget = guid(91);
            override->mCurve = guid(93);
            region->mControllerOverrides.addTail(&override->mNode);
            first<TimelineModel>(bank, ModelType_Timeline)->mTransitionRegions.addTail(&region->mNode);
        };
        ShadowBank* shadow = load(bankFile(1000, content, version));
        ASSERT_EQ(shadow->mLoadResult, ZEVO_OK);
        for (uint32_t id : { 92u, 93u }) {
            CurveModel* curve = find<CurveModel>(id);
            ASSERT_EQ(curve->mPoints.count(), 2);
            for (int i = 0; i < 2; i++) {
                // Each point is lowered by the stored 6 dB, not by the doubled 12, and then turned
                // back into a curve value through the mapping.
                EXPECT_FLOAT_EQ(curve->mPoints[i].mValue, version < 86 ? shifted[i] : points[i]) << id << " point " << i;
            }
        }
        EXPECT_EQ(find<WaveformInstrumentModel>(20)->mVolume, version < 86 ? -12.0f : -6.0f);
        EXPECT_EQ(mManager->unloadBank(shadow->mBank), ZEVO_OK);
        EXPECT_EQ(registered(), 0);
    }
}

// Gives the tests above their loader modes. A TEST_P has no parameter of its own and would not run
// without this line.
ZEVO_INSTANTIATE_LOADER_MODES(ManagerBanks);

// Uses a manager of its own instead of the fixture, because the first refusal has to be seen
// before init.
TEST(ManagerBanksApi, RefusalsBeforeAnythingIsQueued)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    Manager* m = nullptr;
    ASSERT_EQ(Manager::create(false, &m), ZEVO_OK);
    EXPECT_EQ(m->update(), ZEVO_ERR_RUNTIME_UNINITIALIZED);
    // The output without sound is chosen before init, so the test needs no audio device.
    ASSERT_EQ(m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(m->init(32, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr), ZEVO_OK);
    EXPECT_EQ(m->queueBankLoad(nullptr), ZEVO_ERR_INTERNAL);
    EXPECT_EQ(m->unloadBank(nullptr), ZEVO_ERR_INTERNAL);
    BankSource source;
    source.location = BankSource::File;
    // No such file has to exist: creating the model only takes the source over, and no load is
    // ever queued for it.
    source.file.path = (char*)"x.bank";
    RuntimeBankModel* bank = nullptr;
    ASSERT_EQ(m->createBankModel(source, &bank), ZEVO_OK);
    // Because the path is copied, the caller may free or reuse its own string as soon as the model
    // has been created.
    EXPECT_NE(bank->mBankSource.file.path, source.file.path) << "the bank keeps its own copy of the path";
    EXPECT_STREQ(bank->mBankSource.file.path, "x.bank");
    EXPECT_EQ(m->queueBankLoad(bank), ZEVO_ERR_INTERNAL) << "no shadow bank";
    EXPECT_TRUE(log.contains("assertion: 'bank->getShadow()' failed"));
    EXPECT_EQ(m->unloadBank(bank), ZEVO_OK) << "never queued: unloaded at once";
    char path[8];
    int retrieved = 0;
    EXPECT_EQ(m->lookupPath(guid(1), path, sizeof(path), &retrieved), ZEVO_ERR_OBJECT_NOTFOUND);
    EXPECT_EQ(m->release(), ZEVO_OK);
}

// Answers every read with success and never looks at the bank, which lets the queue test pass
// plain numbers as bank pointers.
ZEVO_RESULT countRead(RuntimeBankModel*, SystemI*) { return ZEVO_OK; }

TEST(BankLoaderQueue, RefusesBeyond65535PendingAndHandsBackEveryRequestInOrder)
{
    BankLoader loader;
    ASSERT_EQ(loader.init(nullptr, false, countRead), ZEVO_OK);
    // The pointers are the numbers 1 to 65535, never followed and only compared. They start at 1
    // so that a null bank still means that nothing was handed back.
    for (int i = 0; i < BANK_LOADER_MAX_PENDING; i++)
        ASSERT_EQ(loader.pushRequest(BankLoadRequest { BankLoadRequest::Unload, ZEVO_OK, (RuntimeBankModel*)(uintptr_t)(i + 1) }),
                  ZEVO_OK);
    EXPECT_EQ(loader.pushRequest(BankLoadRequest { BankLoadRequest::Unload, ZEVO_OK, nullptr }), ZEVO_ERR_MEMORY);
    EXPECT_TRUE(loader.isBusy());
    BankLoadRequest done;
    EXPECT_EQ(loader.popCompleted(&done), ZEVO_ERR_OBJECT_NOTFOUND) << "nothing carried out yet";
    EXPECT_EQ(done.bank, nullptr);
    for (int i = 0; i < BANK_LOADER_MAX_PENDING; i++) {
        // Each update carries out one request, so the result popped next must be the one queued at
        // this position.
        ASSERT_EQ(loader.update(), ZEVO_OK);
        ASSERT_EQ(loader.popCompleted(&done), ZEVO_OK);
        ASSERT_EQ(done.bank, (RuntimeBankModel*)(uintptr_t)(i + 1));
        // The caller reports each popped request as handled. After the last report the loader is
        // no longer busy and takes requests again.
        loader.requestHandled();
    }
    EXPECT_FALSE(loader.isBusy());
    EXPECT_EQ(loader.pushRequest(BankLoadRequest { BankLoadRequest::Unload, ZEVO_OK, nullptr }), ZEVO_OK)
        << "room again once handled";
    ASSERT_EQ(loader.release(), ZEVO_OK);
    // The completed request can still be fetched after the release, so a caller can collect what
    // was finished during shutdown.
    ASSERT_EQ(loader.popCompleted(&done), ZEVO_OK) << "release carries out what was queued";
}

} // namespace
