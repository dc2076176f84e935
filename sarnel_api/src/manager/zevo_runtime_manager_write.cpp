/*
 * Turns a tool bank into a bank file on an output stream, and lists the sample files such a write
 * would embed. writeToolBank fills a temporary runtime bank in stages: the models, the string
 * table, the embedded waveforms, then the audio table, and passes it with its sample banks to the
 * file writer. The stages share one BankWrite and depend on their order, since each works on lists
 * or tables set up before it. The temporary bank borrows the repository's models, while the
 * waveforms converted for embedding belong to the write and go with it.
 */
#include "zevo_runtime_manager.h"

#include "zevo_bank_content.h"
#include "zevo_bank_write.h"
#include "zevo_bankmodel.h"
#include "zevo_bankwriter.h"
#include "zevo_hash.h"
#include "zevo_instrumentmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_radixtree.h"
#include "zevo_resourcemodel.h"
#include "zevo_riff.h"
#include "zevo_runtime_encoder.h"
#include "zevo_soundbankwriter.h"
#include "zevo_soundtable.h"

namespace Zevo {

namespace {

using RuntimeAPI::EncoderInterface;
using RuntimeAPI::SubSoundRecord;

// Versions below this get the loading mode copied into each waveform instrument: 69 does, 70 does
// not.
const int LEGACY_LOADING_MODE_BELOW = 70;

template <typename T> T* allocTable()
{
    void* memory = ZEVO_Memory_Alloc(sizeof(T));
    if (!memory) {
        ZEVO_ASSERT_FAILED("_memory");
        return nullptr;
    }
    // The memory is raw, so the table is constructed in place; whoever frees it must run the
    // destructor first.
    return new (memory) T();
}

/// The write's own objects: the bank model with its tables, the sample banks and the resources it converted.
class BankWrite
{
public:
    BankWrite(ManagerModels* models, EncoderInterface* encoder) : mBank(models), mSoundBanks(encoder) { }
    ~BankWrite()
    {
        // The bank's lists hold the repository's models; only the converted resources are this write's.
        mBank.mModels[ModelType_BankWaveformResource].clear();
        // The bank's list was emptied first, so no list still points at these models when they are
        // destroyed.
        for (int i = 0; i < mConverted.count(); i++)
            destroyModel(mConverted[i]);
        mConverted.clear();
        mSoundBanks.clear();
    }

    RuntimeBankModel mBank;
    SoundBankWriter mSoundBanks;
    // Owns each converted waveform from its creation on, whether or not it reached the bank's
    // list.
    DynamicArray<BankWaveformResourceModel*> mConverted;
};

// Builds a prefix tree from each path and its id and packs it into the bank's string table, which
// must be allocated already. Dirty strings raise the assertion, but the packing goes on with the
// strings as they are.
ZEVO_RESULT collectStrings(ToolBankModel* toolBank, RuntimeBankModel* bank)
{
    if (toolBank->mStringsDirty)
        ZEVO_ASSERT_FAILED("!mStringsDirty");
    RadixTree tree;
    for (int i = 0; i < toolBank->mStrings.count(); i++)
        ZEVO_CHECK_RESULT(tree.insert(toolBank->mStrings[i].path, toolBank->mStrings[i].id));
    return ZEVO_TRACE(tree.pack(bank->mStringTable));
}

/// What the encoder answers for a waveform or an audio table, starting from the values it is asked with.
struct Encoding
{
    // The encoder gets pointers to these fields, so a field it leaves alone keeps the default
    // given here.
    int32_t format = RuntimeAPI::ENCODING_FORMAT_DEFAULT;
    int32_t quality = RuntimeAPI::ENCODING_QUALITY_DEFAULT;
    float sampleRate = 0.0f;
    int32_t flags = 0;

    SubSoundRecord recordOf(const char** name) const
    {
        SubSoundRecord record;
        // The record stores the address of the caller's name pointer, not the text, so both the
        // pointer and the string must outlive the use of the record.
        record.fileNames = name;
        record.fileCount = 1;
        record.flags = flags;
        record.quality = quality;
        record.sampleRate = sampleRate;
        return record;
    }
};

/// The encoder sample data needs; null after the assertion when the manager has none.
EncoderInterface* requireEncoder(BankWrite* write)
{
    if (!write->mSoundBanks.mEncoder)
        ZEVO_ASSERT_FAILED("mEncoder");
    return write->mSoundBanks.mEncoder;
}

/// The path of a loose resource whose sample data the bank embeds; false for one it leaves outside, whose
/// path it refreshes instead.
ZEVO_RESULT embeddedPath(LooseWaveformResourceModel* resource, RuntimeString* path, bool* embedded)
{
    *embedded = resource->embedInBank();
    if (!*embedded)
        return ZEVO_TRACE(resource->refreshPath());
    return ZEVO_TRACE(resource->getPath(path));
}

/// Embeds the loose resources whose callbacks ask for it: each becomes a bank waveform with the same id,
/// placed into a sample bank of its encoding format, or marked as having no sample data.
ZEVO_RESULT collectSoundData(BankWrite* write)
{
    RuntimeBankModel* bank = &write->mBank;
    DynamicArray<ModelBase*>& loose = bank->mModels[ModelType_LooseWaveformResource];
    // The index moves on only past resources that stay loose. With A, B, C and B embedded, erasing
    // at index 1 puts C there, and the next pass must look at index 1 again.
    for (int i = 0; i < loose.count();) {
        LooseWaveformResourceModel* resource = static_cast<LooseWaveformResourceModel*>(loose[i]);
        RuntimeString path;
        bool embedded = false;
        ZEVO_CHECK_RESULT(embeddedPath(resource, &path, &embedded));
        if (!embedded) {
            i++;
            continue;
        }
        BankWaveformResourceModel* converted = allocModel<BankWaveformResourceModel>(ZEVO_SRC, __LINE__);
        if (!converted) {
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
        // The model is put on the owning list before any later step can fail, so an early return
        // leaves it to the destructor of BankWrite. If this very add fails, nobody owns it yet and
        // it is destroyed by hand.
        ZEVO_RESULT result = write->mConverted.add(converted);
        if (result != ZEVO_OK) {
            destroyModel(converted);
            return ZEVO_TRACE(result);
        }
        converted->mID = resource->id();
        converted->mLoadingMode = resource->loadingMode();
        // Moving the resource from the loose list to the bank list keeps its id from being listed
        // as both kinds. The loose model itself is untouched, as it belongs to the repository.
        ZEVO_CHECK_RESULT(loose.erase(i));
        ZEVO_CHECK_RESULT(bank->mModels[ModelType_BankWaveformResource].add(converted));

        // An empty path is settled before the encoder is asked for, so a bank whose embedded
        // resources all lack a path can be written without an encoder.
        if (path.length() == 0) {
            ZEVO_CHECK_RESULT(write->mSoundBanks.setNoSampleData(converted));
            continue;
        }
        EncoderInterface* encoder = requireEncoder(write);
        if (!encoder)
            return ZEVO_ERR_INTERNAL;
        Encoding e;
        if (encoder->getWaveformEncoding(converted->mID, &e.format, &e.quality, &e.sampleRate, &e.flags) != ZEVO_OK) {
            // Written without sample data; the write goes on.
            ZEVO_CHECK_RESULT(write->mSoundBanks.setNoSampleData(converted));
            continue;
        }
        // The pointer refers into the local path string, which ends with this pass of the loop.
        const char* name = path.c_str();
        ZEVO_CHECK_RESULT(write->mSoundBanks.assignWaveform(converted, (uint32_t)e.format, e.recordOf(&name)));
    }
    return ZEVO_OK;
}

/// The tool bank's audio table: a sample bank of its own and the table of key hashes to its sub-sounds.
ZEVO_RESULT buildAudioTable(ToolBankModel* toolBank, BankWrite* write)
{
    RuntimeAPI::BankCallbackInterface* callback = toolBank->mCallbackInterface;
    // A tool bank without a callback counts as having no entries, and the sound table then stays
    // as it was constructed.
    int count = callback ? callback->getAudioTableEntryCount() : 0;
    if (count <= 0)
        return ZEVO_OK;
    EncoderInterface* encoder = requireEncoder(write);
    if (!encoder)
        return ZEVO_ERR_INTERNAL;
    Encoding e;
    // A failure here ends the write, unlike a waveform whose encoding is refused, which is written
    // without sample data.
    ZEVO_CHECK_RESULT(encoder->getAudioTableEncoding(toolBank->id(), &e.format, &e.quality, &e.sampleRate, &e.flags));
    PendingSoundBank* table = nullptr;
    ZEVO_CHECK_RESULT(write->mSoundBanks.addSoundBank((uint32_t)e.format, &table));
    SoundTable::Builder builder;
    ZEVO_CHECK_RESULT(builder.begin(count));
    for (int i = 0; i < count; i++) {
        const char* key = nullptr;
        const char* path = nullptr;
        ZEVO_CHECK_RESULT(callback->getAudioTableEntry(i, &key, &path));
        // Null paths and keys are replaced by empty strings, because the sub-sound record and the
        // hash both need a valid pointer.
        const char* name = path ? path : "";
        ZEVO_CHECK_RESULT(table->addWaveform(e.recordOf(&name)));
        // Each pass adds exactly one waveform and one key, in that order, so entry i is sub-sound
        // i of this sample bank. Skipping an entry would shift the later keys onto the wrong
        // sounds.
        ZEVO_CHECK_RESULT(builder.add(hashString64(key ? key : ""), i));
    }
    // The lookup table also carries the index of its sample bank, so that a key leads to both the
    // bank and the sub-sound.
    ZEVO_CHECK_RESULT(builder.finalize((uint32_t)table->mSoundBankIndex, write->mBank.mSoundTable));
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "Manager::buildAudioTable", "Writing audio table with %d entries.\n",
             count);
    return ZEVO_OK;
}

/// Files before the resources carried loading modes store each waveform instrument's mode itself.
void copyLegacyLoadingModes(ObjectLookup* lookup, RuntimeBankModel* bank)
{
    DynamicArray<ModelBase*>& instruments = bank->mModels[ModelType_WaveformInstrument];
    for (int i = 0; i < instruments.count(); i++) {
        WaveformInstrumentModel* instrument = static_cast<WaveformInstrumentModel*>(instruments[i]);
        // An instrument whose resource is not found keeps its mode. The instruments are the
        // repository's own models, so the copied mode stays on them after the write.
        if (WaveformResourceModel* resource = lookup->get<WaveformResourceModel>(instrument->mResource))
            instrument->mMode = resource->loadingMode();
    }
}

} // namespace

// Returns an error for an unknown bank or a version above the current one before anything reaches
// the stream. The stream is handed on only at the last step, once all content has been gathered.
ZEVO_RESULT writeToolBank(ManagerModels* models, EncoderInterface* encoder, const ZEVO_GUID& toolBankId,
                          RuntimeAPI::OutputStream* stream, uint32_t bankVersion, uint32_t exportFlags)
{
    // Version 0 stands for the current file version.
    if (bankVersion == 0)
        bankVersion = RIFF::CURRENT_FILEVERSION;
    if (bankVersion > (uint32_t)RIFF::CURRENT_FILEVERSION) {
        ZEVO_ASSERT_FAILED("bankVersion <= RIFF::CURRENT_FILEVERSION");
        return ZEVO_ERR_INTERNAL;
    }
    ObjectLookup* lookup = models->lookup();
    ToolBankModel* toolBank = lookup->get<ToolBankModel>(toolBankId);
    if (!toolBank) {
        ZEVO_ASSERT_FAILED("bank");
        return ZEVO_ERR_INVALID_HANDLE;
    }
    // Being a local object, it releases the converted waveforms and sample banks on every return
    // below.
    BankWrite write(models, encoder);
    RuntimeBankModel* bank = &write.mBank;
    // Both tables must exist before the content steps, since collectStrings packs into one and
    // buildAudioTable finalizes into the other.
    bank->mStringTable = allocTable<StringTable>();
    if (!bank->mStringTable)
        return ZEVO_ERR_MEMORY;
    bank->mSoundTable = allocTable<SoundTable>();
    if (!bank->mSoundTable)
        return ZEVO_ERR_MEMORY;
    bank->mID = toolBank->id();
    bank->mExportFlags = exportFlags;

    // Fills the model lists that the following steps read; collectSoundData then moves entries out
    // of the loose list, so it has to come later.
    ZEVO_CHECK_RESULT(collectBankContent(lookup, toolBank, bank));
    ZEVO_CHECK_RESULT(collectStrings(toolBank, bank));
    ZEVO_CHECK_RESULT(collectSoundData(&write));
    ZEVO_CHECK_RESULT(buildAudioTable(toolBank, &write));
    if ((int)bankVersion < LEGACY_LOADING_MODE_BELOW)
        copyLegacyLoadingModes(lookup, bank);
    OutputStreamSerializer output(stream);
    ZEVO_CHECK_RESULT(writeBankFile(&output, bank, (int)bankVersion, &write.mSoundBanks));
    return ZEVO_OK;
}

// Gathers the content and decides on embedding with the same helpers as the write, so both agree
// on which loose resources are embedded. Entries of the audio table are not visited. Resources
// left outside get their path refreshed here too.
ZEVO_RESULT visitToolBankSampleSources(ManagerModels* models, const ZEVO_GUID& toolBankId, SampleSourceVisitor visit,
                                       void* context)
{
    ObjectLookup* lookup = models->lookup();
    ToolBankModel* toolBank = lookup->get<ToolBankModel>(toolBankId);
    if (!toolBank)
        return ZEVO_ERR_INVALID_HANDLE;
    // No encoder is needed, as nothing is encoded or placed into a sample bank here.
    BankWrite write(models, nullptr);
    ZEVO_CHECK_RESULT(collectBankContent(lookup, toolBank, &write.mBank));
    const DynamicArray<ModelBase*>& loose = write.mBank.mModels[ModelType_LooseWaveformResource];
    for (int i = 0; i < loose.count(); i++) {
        LooseWaveformResourceModel* resource = static_cast<LooseWaveformResourceModel*>(loose[i]);
        RuntimeString path;
        bool embedded = false;
        ZEVO_CHECK_RESULT(embeddedPath(resource, &path, &embedded));
        // The path passed to the visitor belongs to a local string, so a visitor that wants it
        // later must copy it.
        if (embedded && path.length() != 0)
            visit(context, resource->id(), path.c_str());
    }
    return ZEVO_OK;
}

// The manager's encoder may be null; the write then fails only if the bank holds sample data to
// encode.
ZEVO_RESULT Manager::writeBank(const ToolBankHandle& bank, RuntimeAPI::OutputStream* stream, uint32_t bankVersion,
                               uint32_t exportFlags)
{
    return ZEVO_TRACE(writeToolBank(mModels, mEncoder, bank.id(), stream, bankVersion, exportFlags));
}

ZEVO_RESULT Manager::visitBankSampleSources(const ToolBankHandle& bank, SampleSourceVisitor visit, void* context)
{
    return ZEVO_TRACE(visitToolBankSampleSources(mModels, bank.id(), visit, context));
}

} // namespace Zevo
