#pragma once

// The part of the component object model and OLE automation that the team-server access
// component is called through: apartments, creation by class id, length-prefixed UTF-16
// strings, one-dimensional string arrays, variants and their enumerators. This platform has no
// component registry: creation finds only the class factories that a test registered.

#include <cstdint>
#include <functional>
#include <string>

namespace TfsCom
{
using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using VARIANT_BOOL = std::int16_t;
using OLECHAR = char16_t;
// Points at the first character; the byte length sits in the four bytes before it and a zero
// character follows the text.
using BSTR = OLECHAR*;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = HRESULT(0x80004002u);
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154u);
constexpr HRESULT CO_E_NOTINITIALIZED = HRESULT(0x800401F0u);
constexpr int FACILITY_ITF = 4;
constexpr std::uint32_t CLSCTX_INPROC_SERVER = 1;

inline bool failed(HRESULT hr) { return hr < 0; }

struct GUID
{
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};
bool operator==(const GUID& a, const GUID& b);
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

extern const GUID IID_IUnknown;

class IUnknown
{
public:
    virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// Strings.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, ULONG length);
void SysFreeString(BSTR text);
// In characters; 0 for a null string.
ULONG SysStringLen(BSTR text);

// Variants: only the kinds the component hands out.
enum VARTYPE : std::uint16_t
{
    VT_EMPTY = 0,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_RECORD = 36,
};

// Owns the records its variants point at.
class IRecordInfo : public IUnknown
{
public:
    virtual HRESULT RecordDestroy(void* record) = 0;

protected:
    ~IRecordInfo() = default;
};

struct VARIANT
{
    VARTYPE vt;
    union
    {
        std::int32_t lVal;
        BSTR bstrVal;
        struct
        {
            void* pvRecord;
            IRecordInfo* pRecInfo;
        } record;
    };
};
void VariantInit(VARIANT* variant);
// Frees the string or hands the record back to its record info; leaves the variant empty.
HRESULT VariantClear(VARIANT* variant);

class IEnumVARIANT : public IUnknown
{
public:
    // S_OK when all asked for were fetched, S_FALSE when fewer.
    virtual HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT** copy) = 0;

protected:
    ~IEnumVARIANT() = default;
};

// One-dimensional arrays of strings (the only arrays the component takes).
struct SAFEARRAYBOUND
{
    ULONG cElements;
    std::int32_t lLbound;
};
struct SAFEARRAY
{
    std::uint16_t cDims;
    std::uint16_t fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};
// Null for any element type but VT_BSTR.
SAFEARRAY* SafeArrayCreateVector(VARTYPE type, std::int32_t lowerBound, ULONG elements);
// Stores a copy of the string.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const std::int32_t* index, const void* value);
// Hands out a copy the caller frees.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const std::int32_t* index, void* value);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, ULONG dimension, std::int32_t* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, ULONG dimension, std::int32_t* bound);
// Frees the strings with the array.
HRESULT SafeArrayDestroy(SAFEARRAY* array);

// Apartments: counted per thread. S_OK for the first call on a thread, S_FALSE after.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// Whether the calling thread has an apartment.
bool isInitialized();

// Makes the object and asks it for the interface. REGDB_E_CLASSNOTREG for a class without a
// registered factory; CO_E_NOTINITIALIZED on a thread without an apartment.
HRESULT CoCreateInstance(const GUID& classId, IUnknown* outer, std::uint32_t context, const GUID& iid, void** object);

// A factory hands out a new object that answers the interface, with one reference.
using ClassFactory = std::function<HRESULT(const GUID& iid, void** object)>;
void registerClassFactory(const GUID& classId, ClassFactory factory);
void unregisterClassFactory(const GUID& classId);

// The message of a result code. There is no system message table here, so only the fallback
// forms: "IDispatch error #%d" for interface errors above 512, else "Unknown error 0x%0lX".
std::string errorMessage(HRESULT hr);
} // namespace TfsCom
