// Registry and driver-class services of the ASIO output. This platform has no registry of drivers: the tree is
// empty unless a test fills it, and no driver class exists unless a test registers one.
#include "zevo_os_asio.h"

#include <ctype.h>
#include <mutex>
#include <new>
#include <stdio.h>
#include <string.h>
#include <string>
#include <utility>
#include <vector>

namespace Zevo {

// One type plays two parts. A tree node uses mName, mChildren and mValues and owns its children;
// an opened handle uses mHandle and mTarget and owns nothing, so closing it leaves the tree as it
// was.
struct RegistryKey
{
    std::string mName;
    std::vector<RegistryKey*> mChildren;
    std::vector<std::pair<std::string, std::string>> mValues;
    bool mHandle = false; // an opened handle that refers to `mTarget`
    RegistryKey* mTarget = nullptr;
};

namespace {

std::mutex sRegistryMutex;
RegistryKey sRoot;

bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (tolower((unsigned char)a[i]) != tolower((unsigned char)b[i]))
            return false;
    return true;
}

// Looks a sub-key up by name without regard to case. With `make` set a missing one is appended,
// and from then on `key` owns it; otherwise the result is null.
RegistryKey* child(RegistryKey* key, const std::string& name, bool make)
{
    for (RegistryKey* c : key->mChildren)
        if (sameName(c->mName, name))
            return c;
    if (!make)
        return nullptr;
    RegistryKey* made = new RegistryKey();
    made->mName = name;
    key->mChildren.push_back(made);
    return made;
}

// Follows `path` one part at a time from `from`. Empty parts are skipped, so "a\b", "\a\b" and
// "a\\b" reach the same key, and an empty path gives `from` itself.
RegistryKey* walk(RegistryKey* from, const char* path, bool make)
{
    std::string part;
    RegistryKey* key = from;
    for (const char* p = path;; p++) {
        if (*p == '\\' || *p == 0) {
            if (!part.empty())
                key = child(key, part, make);
            part.clear();
            // A missing part ends the walk here, before the next part would look for children of a
            // null key.
            if (!key || *p == 0)
                return key;
        } else {
            part += *p;
        }
    }
}

RegistryKey* target(ZEVO_HKEY key) { return key ? key->mTarget : &sRoot; }

// Deletes everything below `key` but not `key` itself, because the root is a static object.
// Handles hold plain pointers into the tree, so they should be closed before it is cleared.
void clearKey(RegistryKey* key)
{
    for (RegistryKey* c : key->mChildren) {
        clearKey(c);
        delete c;
    }
    key->mChildren.clear();
    key->mValues.clear();
}

struct ClassEntry
{
    ZEVO_GUID mId;
    void* (*mFactory)();
};

std::mutex sClassMutex;
std::vector<ClassEntry> sClasses;

} // namespace

long ZEVO_OS_RegOpenKey(ZEVO_HKEY parent, const char* path, ZEVO_HKEY* key)
{
    if (!key || !path)
        return ZEVO_REG_INVALID_HANDLE;
    *key = nullptr;
    std::lock_guard<std::mutex> lock(sRegistryMutex);
    RegistryKey* found = walk(target(parent), path, false);
    if (!found)
        return ZEVO_REG_FILE_NOT_FOUND;
    // The caller owns this small handle object and gives it back through ZEVO_OS_RegCloseKey.
    RegistryKey* handle = new (std::nothrow) RegistryKey();
    if (!handle)
        return ZEVO_REG_INVALID_HANDLE;
    handle->mHandle = true;
    handle->mTarget = found;
    *key = handle;
    return ZEVO_REG_SUCCESS;
}

long ZEVO_OS_RegQueryInfoKey(ZEVO_HKEY key, uint32_t* subKeys, uint32_t* maxSubKeyLength)
{
    if (!key || !key->mHandle)
        return ZEVO_REG_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(sRegistryMutex);
    // The longest name is counted without its terminator: sub-keys "A" and "Studio" give 2 and 6,
    // so a name buffer for ZEVO_OS_RegEnumKey needs 7 bytes.
    size_t longest = 0;
    for (RegistryKey* c : key->mTarget->mChildren)
        longest = c->mName.size() > longest ? c->mName.size() : longest;
    if (subKeys)
        *subKeys = (uint32_t)key->mTarget->mChildren.size();
    if (maxSubKeyLength)
        *maxSubKeyLength = (uint32_t)longest;
    return ZEVO_REG_SUCCESS;
}

long ZEVO_OS_RegEnumKey(ZEVO_HKEY key, uint32_t index, char* name, uint32_t* length)
{
    if (!key || !key->mHandle || !name || !length)
        return ZEVO_REG_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(sRegistryMutex);
    if (index >= key->mTarget->mChildren.size())
        return ZEVO_REG_NO_MORE_ITEMS;
    const std::string& text = key->mTarget->mChildren[index]->mName;
    // The capacity must include the terminator, though the length handed back does not: "Studio"
    // needs 7 and reports 6. When the buffer is too small, `*length` is left unchanged.
    if (text.size() + 1 > *length)
        return ZEVO_REG_MORE_DATA;
    memcpy(name, text.c_str(), text.size() + 1);
    *length = (uint32_t)text.size();
    return ZEVO_REG_SUCCESS;
}

long ZEVO_OS_RegQueryValue(ZEVO_HKEY key, const char* name, char* data, uint32_t* length)
{
    if (!key || !key->mHandle || !name || !length)
        return ZEVO_REG_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(sRegistryMutex);
    for (auto& value : key->mTarget->mValues) {
        if (!sameName(value.first, name))
            continue;
        // The capacity check also applies when `data` is null, so a caller asking just for the
        // size must still pass a large enough `*length`. Here the terminator is counted both ways:
        // "abc" needs 4 and reports 4.
        if (value.second.size() + 1 > *length)
            return ZEVO_REG_MORE_DATA;
        if (data)
            memcpy(data, value.second.c_str(), value.second.size() + 1);
        *length = (uint32_t)value.second.size() + 1;
        return ZEVO_REG_SUCCESS;
    }
    return ZEVO_REG_FILE_NOT_FOUND;
}

long ZEVO_OS_RegCloseKey(ZEVO_HKEY key)
{
    if (!key || !key->mHandle)
        return ZEVO_REG_INVALID_HANDLE;
    delete key;
    return ZEVO_REG_SUCCESS;
}

void ZEVO_OS_Registry_SetValue(const char* path, const char* name, const char* value)
{
    std::lock_guard<std::mutex> lock(sRegistryMutex);
    RegistryKey* key = walk(&sRoot, path, true);
    // A value name is unique within its key regardless of case, so setting it again replaces the
    // text instead of adding a second entry.
    for (auto& v : key->mValues)
        if (sameName(v.first, name)) {
            v.second = value;
            return;
        }
    key->mValues.emplace_back(name, value);
}

void ZEVO_OS_Registry_Clear()
{
    std::lock_guard<std::mutex> lock(sRegistryMutex);
    clearKey(&sRoot);
}

bool ZEVO_OS_GuidFromString(const char* text, ZEVO_GUID* guid)
{
    if (!text || !guid || strlen(text) != 38 || text[0] != '{' || text[37] != '}')
        return false;
    // The shape is checked character by character first, because sscanf's %x would also take
    // leading blanks, signs, a 0x prefix or fewer digits. `guid` is written only after both checks
    // pass.
    for (int i = 1; i < 37; i++) {
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != '-' : !isxdigit((unsigned char)text[i]))
            return false;
    }
    unsigned int d1 = 0, d2 = 0, d3 = 0, b[8] = {};
    if (sscanf(text, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &d1, &d2, &d3, &b[0], &b[1], &b[2], &b[3], &b[4],
               &b[5], &b[6], &b[7])
        != 11)
        return false;
    guid->Data1 = d1;
    guid->Data2 = (uint16_t)d2;
    guid->Data3 = (uint16_t)d3;
    for (int i = 0; i < 8; i++)
        guid->Data4[i] = (uint8_t)b[i];
    return true;
}

uint32_t ZEVO_OS_CreateInstance(const ZEVO_GUID* classId, void** object)
{
    if (!object)
        return ZEVO_COM_CLASS_NOT_REGISTERED;
    *object = nullptr;
    // The factory is looked up under the lock but called after the lock is released, so a factory
    // may itself create or register classes without blocking on sClassMutex.
    void* (*factory)() = nullptr;
    {
        std::lock_guard<std::mutex> lock(sClassMutex);
        for (const ClassEntry& c : sClasses)
            if (classId && memcmp(&c.mId, classId, sizeof(ZEVO_GUID)) == 0)
                factory = c.mFactory;
    }
    if (!factory)
        return ZEVO_COM_CLASS_NOT_REGISTERED;
    *object = factory();
    return *object ? ZEVO_COM_OK : ZEVO_COM_CLASS_NOT_REGISTERED;
}

void ZEVO_OS_RegisterClass(const ZEVO_GUID* classId, void* (*factory)())
{
    std::lock_guard<std::mutex> lock(sClassMutex);
    // Any earlier entry for this id is removed first, so an id has at most one factory; a null
    // factory then simply leaves it removed.
    for (size_t i = 0; i < sClasses.size(); i++)
        if (memcmp(&sClasses[i].mId, classId, sizeof(ZEVO_GUID)) == 0) {
            sClasses.erase(sClasses.begin() + (long)i);
            break;
        }
    if (factory)
        sClasses.push_back({*classId, factory});
}

} // namespace Zevo
