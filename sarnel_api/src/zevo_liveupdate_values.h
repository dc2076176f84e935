// The value kinds that live-update command properties carry, with their wire forms: numbers, flags,
// enumerations, ids, texts, byte arrays, model handles (checked before apply), model references and
// runtime singletons (looked up while reading), and the model-hash records of the synchronisation.
#pragma once

#include "zevo_liveupdate.h"
#include "zevo_liveupdate_cmd_base.h"
#include "zevo_modelhandle.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

/// The one id that stands for a runtime singleton on the wire: {ffffffff-ffff-ffff-534e-474c544f4e00}.
const ZEVO_GUID& singletonId();

class BoolProperty : public CommandProperty
{
public:
    static constexpr bool kReadInPlace = true;
    ZEVO_RESULT write(Serializer* s) override { return s->writeBool(value); }
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t*) override { return ZEVO_TRACE(r->readBool(&value)); }
    void set(bool v) { value = v; }
    bool value = false;
};

class IntProperty : public CommandProperty
{
public:
    static constexpr bool kReadInPlace = true;
    ZEVO_RESULT write(Serializer* s) override { return s->writeInt(value); }
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t*) override { return ZEVO_TRACE(r->readInt(&value)); }
    void set(int32_t v) { value = v; }
    int32_t value = 0;
};

class FloatProperty : public CommandProperty
{
public:
    static constexpr bool kReadInPlace = true;
    ZEVO_RESULT write(Serializer* s) override { return s->writeFloat(value); }
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t*) override { return ZEVO_TRACE(r->readFloat(&value)); }
    void set(float v) { value = v; }
    float value = 0.0f;
};

/// An i32 valid from 0 to N-1; an out-of-range value is kept but refuses the read with 13.
ZEVO_RESULT readEnumValue(ChunkFileReader* reader, int32_t* value, int32_t range);

template <int N> class EnumProperty : public CommandProperty
{
public:
    static constexpr bool kReadInPlace = true;
    ZEVO_RESULT write(Serializer* s) override { return s->writeInt(value); }
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t*) override { return readEnumValue(r, &value, N); }
    void set(int32_t v) { value = v; }
    int32_t value = 0;
};

class GuidProperty : public CommandProperty
{
public:
    static constexpr bool kReadInPlace = true;
    ZEVO_RESULT write(Serializer* s) override { return s->writeGuid(value); }
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t*) override { return ZEVO_TRACE(r->readGuid(&value)); }
    void set(const ZEVO_GUID& v) { value = v; }
    ZEVO_GUID value = NULL_GUID;
};

class TimeSignatureProperty : public CommandProperty
{
public:
    ZEVO_RESULT write(Serializer* s) override;
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t*) override;
    void set(int32_t upper, int32_t lower)
    {
        numerator = upper;
        denominator = lower;
    }
    int32_t numerator = 0;
    int32_t denominator = 0;
};

/// An owned byte array: a count, then the bytes. A count beyond the payload's rest fails before anything
/// is allocated.
class BytesProperty : public CommandProperty
{
public:
    ZEVO_RESULT write(Serializer* s) override;
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t*) override;
    /// Copies the caller's bytes; 38 when they cannot be stored, and the command then refuses to be written.
    ZEVO_RESULT set(const void* data, int length);
    DynamicArray<uint8_t> value;
    bool copyFailed = false;
};

/// A text: the caller's when sending, one in the command's memory block when received.
class StringProperty : public CommandProperty
{
public:
    ZEVO_RESULT write(Serializer* s) override;
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t* memoryNeeded) override;
    ZEVO_RESULT read(ChunkFileReader* r, void* memory) override;
    void set(const char* text) { local = text; }
    const char* text() const { return received ? received : local; }
    const char* local = nullptr;
    const char* received = nullptr;
};

/// A model handle of type H: only the id travels; it resolves when the command is checked.
template <typename H> class HandleProperty : public CommandProperty
{
public:
    static constexpr bool kReadInPlace = true;
    bool isValid() override
    {
        if (!guidIsValid(value.id()) || !value.lookup()) {
            value = H(value.id(), nullptr);
            return false;
        }
        return value.model() != nullptr;
    }
    ZEVO_RESULT write(Serializer* s) override { return s->writeGuid(value.id()); }
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t*) override
    {
        ZEVO_GUID id = NULL_GUID;
        ZEVO_CHECK_RESULT(r->readGuid(&id));
        value = H(id, r->mLookup);
        return ZEVO_OK;
    }
    template <typename A> void set(const A& handle) { value = H(handle.id(), nullptr); }
    H value;
};

/// A mix-in handle (a family of models) that keeps what it resolved.
template <typename M> class HeldMixin : public M
{
public:
    HeldMixin() = default;
    HeldMixin(const ZEVO_GUID& id, ObjectLookup* lookup)
        : mID(id)
        , mLookup(lookup)
    {
    }
    const ZEVO_GUID& mixinId(ZEVO_GUID* buffer) const override
    {
        *buffer = mID;
        return *buffer;
    }
    ObjectLookup* mixinLookup() const override { return mLookup; }
    typename M::Family* mixinResolved() const override { return mModel; }
    const ZEVO_GUID& id() const { return mID; }
    /// Names another model, unresolved.
    void reset(const ZEVO_GUID& id, ObjectLookup* lookup)
    {
        mID = id;
        mLookup = lookup;
        mModel = nullptr;
    }
    /// Resolves and keeps the model; false for a null id or a miss.
    bool resolve()
    {
        mModel = nullptr;
        if (guidIsValid(mID) && mLookup)
            mModel = mLookup->template get<typename M::Family>(mID);
        return mModel != nullptr;
    }

private:
    ZEVO_GUID mID = NULL_GUID;
    ObjectLookup* mLookup = nullptr;
    typename M::Family* mModel = nullptr;
};

template <typename M> class MixinProperty : public CommandProperty
{
public:
    static constexpr bool kReadInPlace = true;
    bool isValid() override { return value.resolve(); }
    ZEVO_RESULT write(Serializer* s) override { return s->writeGuid(value.id()); }
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t*) override
    {
        ZEVO_GUID id = NULL_GUID;
        ZEVO_CHECK_RESULT(r->readGuid(&id));
        value.reset(id, r->mLookup);
        return ZEVO_OK;
    }
    void set(const MixinHandle<typename M::Family>& handle) { value.reset(mixinIdOf(handle), nullptr); }
    HeldMixin<M> value;
};

/// A property of a model: owner id and index. Always valid; the handle operations resolve the owner.
class PropertyHandleProperty : public CommandProperty
{
public:
    ZEVO_RESULT write(Serializer* s) override;
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t*) override;
    void set(const PropertyHandle& handle)
    {
        value = PropertyHandle(handle.id(), nullptr, handle.propertyIndex());
    }
    PropertyHandle value;
};

/// Logs and gives null when `id` names nothing of type T; a reader without a lookup finds nothing.
template <typename T> T* lookupForRead(ChunkFileReader* reader, const ZEVO_GUID& id)
{
    if (!reader->mLookup) {
        logLookupFailure(LookupType<T>::name(), id);
        return nullptr;
    }
    return reader->mLookup->template get<T>(id);
}

/// A loaded model, looked up while reading; a miss reads as null and is reported by the apply.
template <typename T> class RefProperty : public CommandProperty
{
public:
    ZEVO_RESULT write(Serializer* s) override
    {
        if (!ZEVO_ASSERT(model))
            return ZEVO_ERR_INTERNAL;
        return s->writeGuid(model->id());
    }
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t*) override
    {
        ZEVO_GUID id = NULL_GUID;
        ZEVO_CHECK_RESULT(r->readGuid(&id));
        model = lookupForRead<T>(r, id);
        return ZEVO_OK;
    }
    void set(T* m) { model = m; }
    T* model = nullptr;
};

/// One of the runtime's single objects (a factory, the playback system); travels as the singleton id.
template <typename T> class SingletonProperty : public CommandProperty
{
public:
    ZEVO_RESULT write(Serializer* s) override { return s->writeGuid(singletonId()); }
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t*) override
    {
        ZEVO_GUID id = NULL_GUID;
        ZEVO_CHECK_RESULT(r->readGuid(&id));
        value = lookupForRead<T>(r, id);
        return ZEVO_OK;
    }
    T* value = nullptr;
};

/// The runtime manager's synchronisation interface, "LiveUpdate SyncManager" in the lookup.
class SyncManagerProperty : public CommandProperty
{
public:
    ZEVO_RESULT write(Serializer* s) override { return s->writeGuid(singletonId()); }
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t*) override;
    void set(LiveUpdateSyncManager* manager) { value = manager; }
    LiveUpdateSyncManager* value = nullptr;
};

/// One bank's model-hash record: 28 bytes, 32 from file version 77.
class HashRecordProperty : public CommandProperty
{
public:
    ZEVO_RESULT write(Serializer* s) override { return s->writeBankHash(value); }
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t*) override
    {
        return ZEVO_TRACE(r->readBankHash(&value));
    }
    void set(const BankHashRecord& record) { value = record; }
    BankHashRecord value = {};
};

/// A count, then that many model-hash records.
class HashRecordListProperty : public CommandProperty
{
public:
    ZEVO_RESULT write(Serializer* s) override;
    ZEVO_RESULT measure(ChunkFileReader* r, uint64_t*) override;
    /// Copies the caller's records; 38 when they cannot be stored, and the command then refuses to be
    /// written.
    ZEVO_RESULT set(const BankHashRecord* records, int count);
    DynamicArray<BankHashRecord> value;
    bool copyFailed = false;
};

} // namespace Zevo
