/*
 * Provides the small part of COM that the team-server access code uses: length-prefixed strings,
 * variants, one-dimensional string arrays, a per-thread apartment count and a table of class
 * factories shared by the threads. Strings and arrays live on the C heap and own their contents,
 * so they must be freed through the matching functions here. CoCreateInstance succeeds only if the
 * calling thread has been initialised and a factory was registered for the class id; the factory
 * then builds the object.
 */
#include "TfsCom.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace TfsCom
{
const GUID IID_IUnknown = { 0x00000000, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };

bool operator==(const GUID& a, const GUID& b)
{
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3
        && std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

namespace
{
struct GuidLess
{
    bool operator()(const GUID& a, const GUID& b) const
    {
        // The last eight bytes are compared only when the first three fields are equal. Two ids
        // are therefore equivalent in the map exactly when operator== calls them equal.
        return std::tie(a.data1, a.data2, a.data3) < std::tie(b.data1, b.data2, b.data3)
            || (std::tie(a.data1, a.data2, a.data3) == std::tie(b.data1, b.data2, b.data3)
                && std::memcmp(a.data4, b.data4, sizeof a.data4) < 0);
    }
};

std::mutex& factoryMutex()
{
    // A function-local static is built on first use, so a factory can be registered even while
    // other static objects are still being initialised.
    static std::mutex mutex;
    return mutex;
}

std::map<GUID, ClassFactory, GuidLess>& factories()
{
    static std::map<GUID, ClassFactory, GuidLess> table;
    return table;
}

// Each thread has its own count, so initialising one thread does not allow another to create
// objects.
thread_local int apartmentCount = 0;

// A BSTR points at its first character; the byte length sits in the four bytes before it. The
// pointer must be non-null and come from SysAllocStringLen.
std::uint32_t* lengthField(BSTR text)
{
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - sizeof(std::uint32_t));
}

BSTR* bstrData(SAFEARRAY* array)
{
    return static_cast<BSTR*>(array->pvData);
}

HRESULT elementOffset(SAFEARRAY* array, const std::int32_t* index, ULONG& offset)
{
    if (!array || !index)
        return E_INVALIDARG;
    // The subtraction is done in 64 bits so that extreme bounds cannot overflow. With lower bound
    // 5 and 3 elements, index 7 gives offset 2 and index 8 is refused.
    const std::int64_t position = std::int64_t(*index) - array->rgsabound[0].lLbound;
    if (position < 0 || position >= std::int64_t(array->rgsabound[0].cElements))
        return HRESULT(0x8002000Bu); // DISP_E_BADINDEX
    offset = ULONG(position);
    return S_OK;
}
} // namespace

// The prefix counts bytes without the terminator: "abc" stores 6 in a block of 4 + 6 + 2 = 12
// bytes. A null text with a length gives that many zero characters, and length 0 gives an empty
// string that is not null.
BSTR SysAllocStringLen(const OLECHAR* text, ULONG length)
{
    const std::size_t bytes = std::size_t(length) * sizeof(OLECHAR);
    // Keeps the byte count within the 32-bit prefix.
    if (bytes > 0xFFFFFFF0u)
        return nullptr;
    auto* block = static_cast<char*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const std::uint32_t byteLength = std::uint32_t(bytes);
    std::memcpy(block, &byteLength, sizeof byteLength);
    auto* characters = reinterpret_cast<BSTR>(block + sizeof(std::uint32_t));
    if (text && length)
        std::memcpy(characters, text, bytes);
    else if (length)
        std::memset(characters, 0, bytes);
    characters[length] = 0;
    return characters;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    ULONG length = 0;
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text)
{
    // The allocation starts at the prefix, so that address, not the character pointer, goes to
    // free.
    if (text)
        std::free(lengthField(text));
}

ULONG SysStringLen(BSTR text)
{
    return text ? *lengthField(text) / sizeof(OLECHAR) : 0;
}

// Overwrites without freeing, so it is meant for a fresh variant or one whose contents were
// already released.
void VariantInit(VARIANT* variant)
{
    std::memset(variant, 0, sizeof *variant);
    variant->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* variant)
{
    if (!variant)
        return E_POINTER;
    if (variant->vt == VT_BSTR) {
        SysFreeString(variant->bstrVal);
    } else if (variant->vt == VT_RECORD && variant->record.pRecInfo) {
        // The record is destroyed before its info object is released, because the info object does
        // the destroying.
        variant->record.pRecInfo->RecordDestroy(variant->record.pvRecord);
        variant->record.pRecInfo->Release();
    }
    // Back to VT_EMPTY, so a second clear frees nothing.
    VariantInit(variant);
    return S_OK;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, std::int32_t lowerBound, ULONG elements)
{
    if (type != VT_BSTR)
        return nullptr;
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (!array)
        return nullptr;
    array->cDims = 1;
    array->cbElements = sizeof(BSTR);
    array->rgsabound[0].cElements = elements;
    array->rgsabound[0].lLbound = lowerBound;
    if (elements) {
        // Zeroed memory makes each unset element a null string, which reading, replacing and
        // destroying all accept.
        array->pvData = std::calloc(elements, sizeof(BSTR));
        if (!array->pvData) {
            std::free(array);
            return nullptr;
        }
    }
    return array;
}

// The value is the BSTR itself, not a pointer to one, and the array keeps a copy. Copying before
// the old element is freed lets an element be stored over itself and leaves the old one in place
// when memory runs out.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const std::int32_t* index, const void* value)
{
    ULONG offset = 0;
    if (const HRESULT hr = elementOffset(array, index, offset); failed(hr))
        return hr;
    const auto source = static_cast<BSTR>(const_cast<void*>(value));
    BSTR copy = source ? SysAllocStringLen(source, SysStringLen(source)) : nullptr;
    if (source && !copy)
        return E_OUTOFMEMORY;
    SysFreeString(bstrData(array)[offset]);
    bstrData(array)[offset] = copy;
    return S_OK;
}

// Here the value points to a BSTR that receives a copy owned by the caller. Its previous content
// is overwritten without being freed, so it should be empty on entry. A null element gives null
// with S_OK.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const std::int32_t* index, void* value)
{
    ULONG offset = 0;
    if (const HRESULT hr = elementOffset(array, index, offset); failed(hr))
        return hr;
    if (!value)
        return E_POINTER;
    const BSTR source = bstrData(array)[offset];
    BSTR copy = source ? SysAllocStringLen(source, SysStringLen(source)) : nullptr;
    if (source && !copy)
        return E_OUTOFMEMORY;
    *static_cast<BSTR*>(value) = copy;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, ULONG dimension, std::int32_t* bound)
{
    if (!array || !bound || dimension != 1)
        return E_INVALIDARG;
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

// The bound is inclusive: lower bound 0 with 3 elements gives 2, and with none gives -1.
HRESULT SafeArrayGetUBound(SAFEARRAY* array, ULONG dimension, std::int32_t* bound)
{
    if (!array || !bound || dimension != 1)
        return E_INVALIDARG;
    *bound = array->rgsabound[0].lLbound + std::int32_t(array->rgsabound[0].cElements) - 1;
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (!array)
        return S_OK;
    for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i)
        SysFreeString(bstrData(array)[i]);
    std::free(array->pvData);
    std::free(array);
    return S_OK;
}

HRESULT CoInitialize(void*)
{
    // S_OK marks the call that takes this thread's count from 0 to 1; later calls raise it too but
    // answer S_FALSE.
    return apartmentCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (apartmentCount > 0)
        --apartmentCount;
}

bool isInitialized()
{
    return apartmentCount > 0;
}

HRESULT CoCreateInstance(const GUID& classId, IUnknown* outer, std::uint32_t context, const GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!isInitialized())
        return CO_E_NOTINITIALIZED;
    if (outer || !(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    ClassFactory factory;
    {
        std::lock_guard<std::mutex> lock(factoryMutex());
        const auto found = factories().find(classId);
        if (found == factories().end())
            return REGDB_E_CLASSNOTREG;
        // The factory is copied under the lock and called after it is released, so it may itself
        // create objects or change the table without deadlocking on this mutex.
        factory = found->second;
    }
    return factory(iid, object);
}

void registerClassFactory(const GUID& classId, ClassFactory factory)
{
    std::lock_guard<std::mutex> lock(factoryMutex());
    // Registering the same class id again replaces the earlier factory.
    factories()[classId] = std::move(factory);
}

void unregisterClassFactory(const GUID& classId)
{
    std::lock_guard<std::mutex> lock(factoryMutex());
    factories().erase(classId);
}

// For example, 0x80040201 has facility 4 (FACILITY_ITF) and code 513, giving "IDispatch error #1".
// A code of 512 or less, or another facility as in 0x80004005, gives "Unknown error" with the
// hexadecimal value.
std::string errorMessage(HRESULT hr)
{
    char text[64];
    const std::uint32_t value = std::uint32_t(hr);
    const int facility = int((value >> 16) & 0x1FFF);
    const int code = int(value & 0xFFFF);
    if (failed(hr) && facility == FACILITY_ITF && code > 512)
        std::snprintf(text, sizeof text, "IDispatch error #%d", code - 512);
    else
        std::snprintf(text, sizeof text, "Unknown error 0x%0lX", static_cast<unsigned long>(value));
    return text;
}
} // namespace TfsCom
