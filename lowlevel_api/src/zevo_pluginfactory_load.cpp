// Loading plug-in libraries into the plug-in factory: the library is found by name, and the first of the
// engine's description getters it exports, else a VST 2 entry point, decides what is registered.
#include "zevo_debug.h"
#include "zevo_dsp_vstplugin.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"
#include "zevo_pluginfactory.h"
#include "zevo_string.h"

#include <string.h>

namespace Zevo {

namespace {

const int LIBRARY_NAME_MAX = 2047;

/// One entry of a library's description list (16 bytes on 64-bit targets).
struct LibraryListEntry
{
    unsigned int kind;
    unsigned int padding;
    const void* description;
};

enum LibraryListKind
{
    LIST_KIND_OUTPUT = 0,
    LIST_KIND_CODEC = 1,
    LIST_KIND_DSP = 2,
    LIST_KIND_END = 3
};

typedef const LibraryListEntry* (*GetDescriptionListFunction)();
typedef const void* (*GetDescriptionFunction)();

/// A Linux library name is complete as it stands: "x.so", or "x.so." followed by a version of digits and dots.
bool isCompleteLibraryName(const char* name, int length)
{
    if (length >= 3 && strcmp(name + length - 3, ".so") == 0)
        return true;
    for (const char* at = strstr(name, ".so."); at; at = strstr(at + 1, ".so.")) {
        const char* version = at + 4;
        bool versionOnly = *version >= '0' && *version <= '9';
        for (const char* c = version; *c && versionOnly; c++)
            versionOnly = (*c >= '0' && *c <= '9') || *c == '.';
        if (versionOnly)
            return true;
    }
    return false;
}

} // namespace

ZEVO_RESULT PluginFactory::loadPlugin(const char* fileName, unsigned int* handle, unsigned int priority)
{
    if (handle)
        *handle = 0;
    if (!fileName || !*fileName)
        return ZEVO_ERR_INVALID_PARAM;

    // Other names get ".dll", which the OS layer maps onto the Linux library name.
    char libraryName[LIBRARY_NAME_MAX + 1 + 4];
    stringCopy(libraryName, fileName, LIBRARY_NAME_MAX + 1);
    int length = stringLength(libraryName);
    bool endsInDll = length >= 4 && strcmp(libraryName + length - 4, ".dll") == 0;
    if (!endsInDll && !isCompleteLibraryName(libraryName, length))
        stringCopy(libraryName + length, ".dll", 5);

    char fullName[sizeof(mPluginPath) + sizeof(libraryName) + 1];
    int pathLength = stringLength(mPluginPath);
    bool separated = pathLength == 0 || mPluginPath[pathLength - 1] == '/' || mPluginPath[pathLength - 1] == '\\';
    formatString(fullName, (int)sizeof(fullName), "%s%s%s", mPluginPath, separated ? "" : "/", libraryName);

    ZEVO_OS_LIBRARY library = nullptr;
    ZEVO_RESULT result = ZEVO_OS_Library_Load(fullName, &library);
    if (result != ZEVO_OK) {
        result = ZEVO_OS_Library_Load(libraryName, &library);
        if (result != ZEVO_OK)
            return result;
    }

    void* entry = nullptr;
    if (ZEVO_OS_Library_GetProcAddress(library, "ZevoGetPluginDescriptionList", &entry) == ZEVO_OK) {
        const LibraryListEntry* entries = ((GetDescriptionListFunction)entry)();
        int listCount = 0;
        while (entries && entries[listCount].kind != LIST_KIND_END && entries[listCount].description)
            listCount++;
        if (!ZEVO_ASSERT(listCount > 0)) {
            ZEVO_OS_Library_Free(library);
            return ZEVO_ERR_FILE_BAD;
        }
        PluginList* list
            = (PluginList*)ZEVO_Memory_Calloc(sizeof(PluginList) + sizeof(unsigned int) * (size_t)listCount);
        if (!list) {
            ZEVO_OS_Library_Free(library);
            return ZEVO_ERR_MEMORY;
        }
        list->mCount = listCount;
        list->mHandles = (unsigned int*)(list + 1);
        result = ZEVO_OK;
        for (int i = 0; i < listCount && result == ZEVO_OK; i++) {
            const void* description = entries[i].description;
            switch (entries[i].kind) {
            case LIST_KIND_CODEC:
                result = registerCodec((const ZEVO_CODEC_DESCRIPTION*)description, &list->mHandles[i], priority,
                                       list);
                break;
            case LIST_KIND_DSP:
                result = registerDSP((const ZEVO_DSP_DESCRIPTION*)description, &list->mHandles[i], list, 0);
                break;
            case LIST_KIND_OUTPUT:
                result = registerOutput((const ZEVO_OUTPUT_DESCRIPTION*)description, &list->mHandles[i], list, 1);
                break;
            default:
                break; // an unknown kind keeps handle 0
            }
            if (result != ZEVO_OK)
                traceResult(result, ZEVO_SRC, __LINE__);
        }
        if (result == ZEVO_OK && list->mHandles[0]) {
            if (handle)
                *handle = list->mHandles[0];
            return ZEVO_OK;
        }
        // Nothing of this library stays registered, and with no description left the library goes too.
        for (int i = listCount - 1; i >= 0; i--) {
            if (list->mHandles[i])
                unloadDescription(list->mHandles[i], true);
        }
        ZEVO_Memory_Free(list);
        ZEVO_OS_Library_Free(library);
        return result;
    }

    struct SingleGetter
    {
        const char* name;
        int kind;
    };
    static const SingleGetter getters[] = {
        { "ZevoGetCodecDescription", 0 }, { "ZevoGetCodecDescriptionEx", 1 }, { "ZevoGetDSPDescription", 2 },
        { "ZevoGetDSPDescriptionEx", 3 }, { "ZevoGetOutputDescription", 4 }, { "ZevoGetOutputDescriptionEx", 5 },
    };
    for (const SingleGetter& getter : getters) {
        if (ZEVO_OS_Library_GetProcAddress(library, getter.name, &entry) != ZEVO_OK)
            continue;
        const void* description = ((GetDescriptionFunction)entry)();
        switch (getter.kind) {
        case 0: result = registerCodec((const ZEVO_CODEC_DESCRIPTION*)description, handle, priority); break;
        case 1: result = registerCodecEx((const ZEVO_CODEC_DESCRIPTION*)description, handle, priority); break;
        case 2: result = registerDSP((const ZEVO_DSP_DESCRIPTION*)description, handle, nullptr, 0); break;
        case 3: result = registerDSPEx((const DSPClassDescription*)description, nullptr, handle); break;
        case 4: result = registerOutput((const ZEVO_OUTPUT_DESCRIPTION*)description, handle, nullptr, 1); break;
        default: result = registerOutputEx((const ZEVO_OUTPUT_DESCRIPTION*)description, handle); break;
        }
        if (result != ZEVO_OK) {
            traceResult(result, ZEVO_SRC, __LINE__);
            if (handle)
                *handle = 0;
            ZEVO_OS_Library_Free(library);
        }
        return result;
    }

    // A VST 2 effect: its entry point, called with the host callback, returns the effect instance.
    if (ZEVO_OS_Library_GetProcAddress(library, "VSTPluginMain", &entry) == ZEVO_OK
        || ZEVO_OS_Library_GetProcAddress(library, "main", &entry) == ZEVO_OK) {
        Vst2Effect* effect = ((Vst2Entry)entry)(DSPVSTPlugin::hostCallback);
        if (effect && effect->magic == ZEVO_VST2_MAGIC) {
            result = DSPVSTPlugin::registerEffect(this, effect, library, libraryName, handle);
            if (result != ZEVO_OK) {
                traceResult(result, ZEVO_SRC, __LINE__);
                if (handle)
                    *handle = 0;
                ZEVO_OS_Library_Free(library);
            }
            return result;
        }
    }

    debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "PluginFactory::loadPlugin",
             "No Zevo symbols found in dynamic library '%s'\n", libraryName);
    ZEVO_OS_Library_Free(library);
    return ZEVO_ERR_FILE_BAD;
}

} // namespace Zevo
