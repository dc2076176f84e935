// The command records of the public runtime calls: one class per object and operation, holding the target
// handle, the arguments and the results, with what each does on the calling thread (executeShadow) and on
// the update thread (executeMain).
#pragma once

#include "zevo_asynccommand.h"
#include "zevo_sarnel.h"

namespace Zevo {

// The records and guards below hold these types through pointers alone, so forward declarations
// are enough here and the header need not pull in their full definitions.
class ChannelGroup;
class EventInstance;
class ShadowEventInstance;

/// Writes command arguments as text, ", " between them, never past the buffer.
class ArgumentText
{
public:
    // The buffer belongs to the caller and has to outlive this object, which keeps just the
    // pointer and never frees it.
    ArgumentText(char* buffer, int size) : mBuffer(buffer), mSize(size)
    {
        // Ending the text at once means a command without arguments still yields a valid empty
        // string. With a size of zero there is no byte to write, so the buffer is left untouched.
        if (size > 0)
            buffer[0] = 0;
    }
    // Each writer returns the object, so a record can print its arguments in one chained
    // expression. For example, u(7) followed by i(2) gives "7, 2", and length() is then 4.
    ArgumentText& u(uint32_t value);
    ArgumentText& i(int value);
    ArgumentText& f(float value);
    ArgumentText& b(bool value);
    ArgumentText& s(const char* value);
    ArgumentText& g(const ZEVO_GUID& value);
    ArgumentText& p(const void* value);
    ArgumentText& attributes(const ZEVO_3D_ATTRIBUTES& value);
    // Counts the characters written so far; the closing zero is not included, which is why an
    // empty text has length 0 although one byte of the buffer is in use.
    int length() const { return mLength; }

private:
    char* next();
    // Free bytes from the current end of the text. With a size of 16 and 10 characters written it
    // gives 6, and the closing zero has to fit in those 6 as well.
    int room() const { return mSize - mLength; }
    char* mBuffer;
    int mSize;
    int mLength = 0;
    // Starts true so that the first argument gets no separator in front of it.
    bool mFirst = true;
};

/// Reads command arguments from capture text in the order ArgumentText writes them; after the first failure
/// the remaining reads do nothing and `result` keeps that failure.
class ArgumentReader
{
public:
    // The cursor is shared with the caller, not copied: what is read here moves the caller's
    // position in the capture text, and the cursor must stay valid while reads are chained.
    explicit ArgumentReader(CommandTextCursor* cursor) : mCursor(cursor) { }
    ArgumentReader& u(uint32_t* value);
    ArgumentReader& i(int32_t* value);
    ArgumentReader& f(float* value);
    ArgumentReader& b(uint8_t* value);
    // The capacity is passed along because a plain char pointer does not carry it; the string and
    // its closing zero have to fit into that many bytes.
    ArgumentReader& s(char* buffer, int size);
    ArgumentReader& g(ZEVO_GUID* value);
    // A pointer in capture text is an address of the process that wrote it. In another process it
    // is a value to compare or print, not one to dereference.
    ArgumentReader& p(void** value);
    ArgumentReader& attributes(ZEVO_3D_ATTRIBUTES* value);
    ZEVO_RESULT result() const { return mResult; }

private:
    CommandTextCursor* mCursor;
    // Starting at ZEVO_OK makes a reader that was asked for nothing report success.
    ZEVO_RESULT mResult = ZEVO_OK;
};

/// True when a float is infinite or not a number (all exponent bits set); denormals pass.
bool isBadFloat(float value);
/// The largest linear gain a volume, fader level or send level takes (+120 dB): the product of the gains on
/// one path to the output stays far inside the float range.
const float kMaximumGain = 1e6f;
/// True for a linear gain from 0 to kMaximumGain.
inline bool isGain(float value) { return value >= 0.0f && value <= kMaximumGain; }
/// 29 when any component of the attributes is infinite or not a number (forward, position, up, velocity).
ZEVO_RESULT checkAttributes(const ZEVO_3D_ATTRIBUTES& attributes);
/// 36 when a listener's forward or up (a zero one taken as its default) is not of unit length or the two are not
/// perpendicular, within the engine's tolerance: the engine would refuse the listener in the update.
ZEVO_RESULT checkListenerOrientation(const ZEVO_3D_ATTRIBUTES& attributes);
/// ZEVO_SARNEL_STOP_ALLOWFADEOUT or ZEVO_SARNEL_STOP_IMMEDIATE.
inline bool isStopMode(int32_t mode) { return mode == ZEVO_SARNEL_STOP_ALLOWFADEOUT || mode == ZEVO_SARNEL_STOP_IMMEDIATE; }

// Base for commands that act on the whole system and so have no target handle. Derived classes
// with arguments must override parseArguments, because the version here succeeds without moving
// the cursor.
class SystemCommand : public AsyncCommand
{
public:
    // The size comes from the derived class, since sizeof taken here would cover the base part
    // alone and miss the arguments and results that follow it.
    explicit SystemCommand(int size) : AsyncCommand(size) { }
    int objectType() const override { return AsyncObject_System; }
    /// Commands without arguments read nothing.
    ZEVO_RESULT parseArguments(CommandTextCursor*) override { return ZEVO_OK; }
};

// Base for commands aimed at one object. It leaves objectType to the derived classes, which state
// the kind of object the handle stands for. Those with more arguments override parseArguments and
// have to read the handle themselves, as the version here is then no longer run.
class ObjectCommand : public AsyncCommand
{
public:
    ObjectCommand(int size, uint32_t handle) : AsyncCommand(size), mHandle(handle) { }
    // Returns the address of the field instead of its value, so code that knows only AsyncCommand
    // can both read the target and put another handle in its place before the command runs.
    uint32_t* inputHandle() override { return &mHandle; }
    /// Commands whose only argument is their handle.
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override { return ArgumentReader(cursor).u(&mHandle).result(); }
    // The first argument in capture text, as parseArguments above shows; a derived class that
    // reads further fields has to keep to the order its printArguments writes.
    uint32_t mHandle;
};

// Declares the four overrides that share one form; a class using it must define printArguments,
// executeShadow and executeMain, or the program will not link. parseArguments is left out on
// purpose of the split: a class with only a handle, or with no arguments, inherits it from its
// base. The expansion uses Name and ignores Class.
#define ZEVO_COMMAND_COMMON(Class, Name)                                                                     \
    const char* name() const override { return Name; }                                                       \
    int printArguments(char* buffer, int size) const override;                                               \
    ZEVO_RESULT executeShadow(Manager* manager) override;                                                    \
    ZEVO_RESULT executeMain(Manager* manager) override;

// Used in the group bases so that their leaves need not repeat it, and directly in the two leaves
// that derive straight from ObjectCommand, for parameter instances and VCAs.
#define ZEVO_OBJECT_TYPE(Type)                                                                               \
    int objectType() const override { return Type; }

// System commands.

class AsyncCommand_system_flushCommands final : public SystemCommand
{
public:
    // sizeof(*this) is worked out at compile time from the class it appears in, so it may be used
    // here before the object is built, and it follows along when fields are added.
    AsyncCommand_system_flushCommands() : SystemCommand(sizeof(*this)) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_system_flushCommands, "System::flushCommands")
};

class AsyncCommand_system_unloadAll final : public SystemCommand
{
public:
    AsyncCommand_system_unloadAll() : SystemCommand(sizeof(*this)) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_system_unloadAll, "System::unloadAll")
};

// A lookup with no input handle: the GUID goes in and a description handle comes out. It is not
// final, so another command can derive from it; the size passed to the base is then still that of
// this class.
class AsyncCommand_system_getEventByID : public SystemCommand
{
public:
    AsyncCommand_system_getEventByID() : SystemCommand(sizeof(*this)) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_system_getEventByID, "System::getEventByID")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    // outputType and outputHandle belong together: the first says what kind of object the handle
    // found through the second refers to. Override both or neither.
    int outputType() const override { return AsyncObject_EventDescription; }
    uint32_t* outputHandle() override { return &mDescription; }
    ZEVO_GUID mID = {};
    // Zero until the command has produced a handle.
    uint32_t mDescription = 0;
};

class AsyncCommand_system_loadBankFile final : public SystemCommand
{
public:
    // Counts the closing zero, so the longest file name that fits has 511 characters.
    static const int MAX_BUFFER_SIZE = 512;
    AsyncCommand_system_loadBankFile() : SystemCommand(sizeof(*this)) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_system_loadBankFile, "System::loadBankFile")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    int outputType() const override { return AsyncObject_Bank; }
    uint32_t* outputHandle() override { return &mBank; }
    uint32_t mBank = 0;
    uint32_t mFlags = 0;
    // Keep this as the last member. storeCommandString shrinks a record to the part its string
    // uses, so a field declared after the buffer would lie in the bytes that are cut off. The
    // constructor does not fill it, so it holds no string until one is stored or parsed.
    char mFilename[MAX_BUFFER_SIZE];
};

class AsyncCommand_system_setNumListeners final : public SystemCommand
{
public:
    AsyncCommand_system_setNumListeners() : SystemCommand(sizeof(*this)) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_system_setNumListeners, "System::setNumListeners")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    // Signed, matching ArgumentReader::i, so a negative count in capture text can be represented
    // and has to be told apart from a valid one by range.
    int32_t mCount = 0;
};

class AsyncCommand_system_setListenerAttributes final : public SystemCommand
{
public:
    AsyncCommand_system_setListenerAttributes() : SystemCommand(sizeof(*this)) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_system_setListenerAttributes, "System::setListenerAttributes")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    // Gives the same answer as EventInstance::set3DAttributes, and the reason noted there applies:
    // a deferred instance hears no listener, so moving one does not concern it.
    bool leavesDeferredInstances() const override { return true; }
    /// Captures of engine versions up to 0x105FF have no listener index: listener 0.
    ZEVO_RESULT parseArgumentsForVersion(uint32_t version, CommandTextCursor* cursor) override;
    int32_t mListener = 0;
    ZEVO_3D_ATTRIBUTES mAttributes = {};
};

// Unlike setListenerAttributes, this command keeps the base class's answer for
// leavesDeferredInstances.
class AsyncCommand_system_setListenerWeight final : public SystemCommand
{
public:
    AsyncCommand_system_setListenerWeight() : SystemCommand(sizeof(*this)) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_system_setListenerWeight, "System::setListenerWeight")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    int32_t mListener = 0;
    float mWeight = 0.0f;
};

// Bank commands.

class BankCommand : public ObjectCommand
{
public:
    BankCommand(int size, uint32_t bank) : ObjectCommand(size, bank) { }
    ZEVO_OBJECT_TYPE(AsyncObject_Bank)
};

class AsyncCommand_bank_unload final : public BankCommand
{
public:
    explicit AsyncCommand_bank_unload(uint32_t bank) : BankCommand(sizeof(*this), bank) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_bank_unload, "Bank::unload")
};

// A query whose results are part of the record. It needs its own parseArguments because the
// inherited one would stop after the bank handle and leave the printed results unread.
class AsyncCommand_bank_getLoadingState final : public BankCommand
{
public:
    explicit AsyncCommand_bank_getLoadingState(uint32_t bank) : BankCommand(sizeof(*this), bank) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_bank_getLoadingState, "Bank::getLoadingState")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    int32_t mState = 0;
    // Kept apart from the ZEVO_RESULT that the execute methods return: that one tells whether the
    // query itself worked, while this field is a value the query carries back.
    int32_t mResult = 0;
};

class AsyncCommand_bank_loadSampleData final : public BankCommand
{
public:
    explicit AsyncCommand_bank_loadSampleData(uint32_t bank) : BankCommand(sizeof(*this), bank) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_bank_loadSampleData, "Bank::loadSampleData")
};

// Answers true to canEndInstruments, which loadSampleData does not override: taking sample data
// away can end instruments, loading it is not marked as doing so.
class AsyncCommand_bank_unloadSampleData final : public BankCommand
{
public:
    explicit AsyncCommand_bank_unloadSampleData(uint32_t bank) : BankCommand(sizeof(*this), bank) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_bank_unloadSampleData, "Bank::unloadSampleData")
    bool canEndInstruments() const override { return true; }
};

class AsyncCommand_bank_getSampleLoadingState final : public BankCommand
{
public:
    explicit AsyncCommand_bank_getSampleLoadingState(uint32_t bank) : BankCommand(sizeof(*this), bank) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_bank_getSampleLoadingState, "Bank::getSampleLoadingState")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    int32_t mState = 0;
};

// Event description commands.

class DescriptionCommand : public ObjectCommand
{
public:
    DescriptionCommand(int size, uint32_t description) : ObjectCommand(size, description) { }
    ZEVO_OBJECT_TYPE(AsyncObject_EventDescription)
};

// The input handle names the description and the output handle the new instance, so one record
// refers to objects of two different types. Code that handles them generically must pair
// objectType with inputHandle and outputType with outputHandle.
class AsyncCommand_eventDescription_createInstance final : public DescriptionCommand
{
public:
    explicit AsyncCommand_eventDescription_createInstance(uint32_t d) : DescriptionCommand(sizeof(*this), d) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventDescription_createInstance, "EventDescription::createInstance")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    int outputType() const override { return AsyncObject_EventInstance; }
    uint32_t* outputHandle() override { return &mInstance; }
    uint32_t mInstance = 0;
};

class AsyncCommand_eventDescription_loadSampleData final : public DescriptionCommand
{
public:
    explicit AsyncCommand_eventDescription_loadSampleData(uint32_t d) : DescriptionCommand(sizeof(*this), d) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventDescription_loadSampleData, "EventDescription::loadSampleData")
};

class AsyncCommand_eventDescription_unloadSampleData final : public DescriptionCommand
{
public:
    explicit AsyncCommand_eventDescription_unloadSampleData(uint32_t d) : DescriptionCommand(sizeof(*this), d) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventDescription_unloadSampleData, "EventDescription::unloadSampleData")
    bool canEndInstruments() const override { return true; }
};

// Takes no argument besides the handle, so the inherited parseArguments is enough.
class AsyncCommand_eventDescription_releaseAllInstances final : public DescriptionCommand
{
public:
    explicit AsyncCommand_eventDescription_releaseAllInstances(uint32_t d) : DescriptionCommand(sizeof(*this), d) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventDescription_releaseAllInstances, "EventDescription::releaseAllInstances")
};

/// "EventDescription::getInstanceCount", "EventDescription::getInstanceList" and
/// "EventDescription::getInstanceListItem": records of values the public entry read from the description's
/// instances, kept for a capture.
class AsyncCommand_eventDescription_instances final : public DescriptionCommand
{
public:
    // Selects both the name of the record and the meaning of mFirst and mSecond, so it has to be
    // known before either field is read.
    enum Kind : int32_t { Count, List, ListItem };
    AsyncCommand_eventDescription_instances(uint32_t d, Kind kind) : DescriptionCommand(sizeof(*this), d), mKind(kind) { }
    const char* name() const override;
    int printArguments(char* buffer, int size) const override;
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    ZEVO_RESULT executeShadow(Manager* manager) override;
    // There is nothing left to do on the update thread, because the values were read before the
    // record was made.
    ZEVO_RESULT executeMain(Manager*) override { return ZEVO_OK; }
    Kind mKind;
    /// Count: the count; List: capacity and count; ListItem: index and instance handle.
    int32_t mFirst = 0;
    // Unsigned because it also has to hold a handle. For a List with room for 8 instances of which
    // 3 were found, mFirst is 8 and mSecond is 3; for the ListItem at index 2, mFirst is 2 and
    // mSecond the instance handle; Count leaves it at 0.
    uint32_t mSecond = 0;
};

// Event instance commands.

class InstanceCommand : public ObjectCommand
{
public:
    InstanceCommand(int size, uint32_t instance) : ObjectCommand(size, instance) { }
    ZEVO_OBJECT_TYPE(AsyncObject_EventInstance)
};

class AsyncCommand_eventInstance_start final : public InstanceCommand
{
public:
    explicit AsyncCommand_eventInstance_start(uint32_t i) : InstanceCommand(sizeof(*this), i) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventInstance_start, "EventInstance::start")
};

// The mode is a constructor argument without a default, so no stop record exists with an unset
// mode. isStopMode names the two values that count as stop modes.
class AsyncCommand_eventInstance_stop final : public InstanceCommand
{
public:
    AsyncCommand_eventInstance_stop(uint32_t i, int32_t mode) : InstanceCommand(sizeof(*this), i), mMode(mode) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventInstance_stop, "EventInstance::stop")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    int32_t mMode;
};

class AsyncCommand_eventInstance_release final : public InstanceCommand
{
public:
    explicit AsyncCommand_eventInstance_release(uint32_t i) : InstanceCommand(sizeof(*this), i) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventInstance_release, "EventInstance::release")
};

// Overrides canEndInstruments to true, while the start, stop and release records leave the base
// class's answer in place.
class AsyncCommand_eventInstance_triggerCue final : public InstanceCommand
{
public:
    explicit AsyncCommand_eventInstance_triggerCue(uint32_t i) : InstanceCommand(sizeof(*this), i) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventInstance_triggerCue, "EventInstance::triggerCue")
    bool canEndInstruments() const override { return true; }
};

class AsyncCommand_eventInstance_set3DAttributes final : public InstanceCommand
{
public:
    explicit AsyncCommand_eventInstance_set3DAttributes(uint32_t i) : InstanceCommand(sizeof(*this), i) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventInstance_set3DAttributes, "EventInstance::set3DAttributes")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    /// The instance stores the attributes for its next update; a deferred one hears no listener.
    bool leavesDeferredInstances() const override { return true; }
    ZEVO_3D_ATTRIBUTES mAttributes = {};
};

/// The value setters of an instance that keep their value in the shadow: one record, the kind selects it.
class AsyncCommand_eventInstance_setValue : public InstanceCommand
{
public:
    // A new kind needs a name in name() and handling in the print, parse and execute methods,
    // which all work on this one record. canEndInstruments has to be considered too, since it is
    // true for TimelinePosition and false for the rest.
    enum Kind : int32_t { Volume, Pitch, Paused, ListenerMask, Property, ReverbLevel, TimelinePosition };
    AsyncCommand_eventInstance_setValue(uint32_t i, Kind kind) : InstanceCommand(sizeof(*this), i), mKind(kind) { }
    const char* name() const override;
    int printArguments(char* buffer, int size) const override;
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    ZEVO_RESULT executeShadow(Manager* manager) override;
    ZEVO_RESULT executeMain(Manager* manager) override;
    /// A seek ends the instruments it leaves.
    bool canEndInstruments() const override { return mKind == TimelinePosition; }
    // Set by the constructor and the basis for name() and canEndInstruments(), so changing it
    // later would turn the record into a different command.
    Kind mKind;
    // The three fields give room for an index, a float and a 32-bit word. A kind that has no use
    // for one of them leaves it at zero.
    int32_t mIndex = 0;
    float mValue = 0.0f;
    uint32_t mBits = 0;
};

// Goes from an instance to its description: the input handle is the instance, the output handle
// the description, each announced with its own object type.
class AsyncCommand_eventInstance_getDescription final : public InstanceCommand
{
public:
    explicit AsyncCommand_eventInstance_getDescription(uint32_t i) : InstanceCommand(sizeof(*this), i) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventInstance_getDescription, "EventInstance::getDescription")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    int outputType() const override { return AsyncObject_EventDescription; }
    uint32_t* outputHandle() override { return &mDescription; }
    uint32_t mDescription = 0;
};

class AsyncCommand_eventInstance_getParameter final : public InstanceCommand
{
public:
    // Includes the closing zero, leaving 127 characters for the parameter name.
    static const int MAX_BUFFER_SIZE = 128;
    explicit AsyncCommand_eventInstance_getParameter(uint32_t i) : InstanceCommand(sizeof(*this), i) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventInstance_getParameter, "EventInstance::getParameter")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    int outputType() const override { return AsyncObject_ParameterInstance; }
    uint32_t* outputHandle() override { return &mParameter; }
    uint32_t mParameter = 0;
    char mName[MAX_BUFFER_SIZE];
};

// Finds its parameter by name within one command, so a caller needs no parameter handle first. The
// value and the handle come before the name because the name buffer must end the record when it is
// shrunk.
class AsyncCommand_eventInstance_setParameterValue final : public InstanceCommand
{
public:
    static const int MAX_BUFFER_SIZE = 128;
    explicit AsyncCommand_eventInstance_setParameterValue(uint32_t i) : InstanceCommand(sizeof(*this), i) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventInstance_setParameterValue, "EventInstance::setParameterValue")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    bool leavesDeferredInstances() const override { return true; }
    float mValue = 0.0f;
    // Not reported through outputHandle, in contrast to getParameter, so generic code does not
    // treat it as a handle this command gives out.
    uint32_t mParameter = 0;
    char mName[MAX_BUFFER_SIZE];
};

// Reports the parameter as an output handle like getParameter, but with an index in place of a
// name; having no string, the record keeps one fixed size.
class AsyncCommand_eventInstance_getParameterByIndex final : public InstanceCommand
{
public:
    explicit AsyncCommand_eventInstance_getParameterByIndex(uint32_t i) : InstanceCommand(sizeof(*this), i) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventInstance_getParameterByIndex, "EventInstance::getParameterByIndex")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    int outputType() const override { return AsyncObject_ParameterInstance; }
    uint32_t* outputHandle() override { return &mParameter; }
    int32_t mIndex = 0;
    uint32_t mParameter = 0;
};

class AsyncCommand_eventInstance_setParameterValueByIndex final : public InstanceCommand
{
public:
    explicit AsyncCommand_eventInstance_setParameterValueByIndex(uint32_t i) : InstanceCommand(sizeof(*this), i) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventInstance_setParameterValueByIndex, "EventInstance::setParameterValueByIndex")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    bool leavesDeferredInstances() const override { return true; }
    int32_t mIndex = 0;
    // As in setParameterValue, this handle is kept in the record without being announced as an
    // output.
    uint32_t mParameter = 0;
    float mValue = 0.0f;
};

class AsyncCommand_eventInstance_getChannelGroup final : public InstanceCommand
{
public:
    explicit AsyncCommand_eventInstance_getChannelGroup(uint32_t i) : InstanceCommand(sizeof(*this), i) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventInstance_getChannelGroup, "EventInstance::getChannelGroup")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    // A raw pointer, not a handle, so outputType and outputHandle are not overridden for it. The
    // record has no destructor of its own and does not own the group.
    ChannelGroup* mChannelGroup = nullptr;
};

class AsyncCommand_eventDescription_getSampleLoadingState final : public DescriptionCommand
{
public:
    explicit AsyncCommand_eventDescription_getSampleLoadingState(uint32_t d) : DescriptionCommand(sizeof(*this), d) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_eventDescription_getSampleLoadingState, "EventDescription::getSampleLoadingState")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    int32_t mState = 0;
};

// Derives from ObjectCommand directly, since no group base exists for parameter instances, and
// therefore states its object type itself. The handle already identifies both instance and
// parameter, so the value is the sole further argument.
class AsyncCommand_parameterInstance_setValue final : public ObjectCommand
{
public:
    AsyncCommand_parameterInstance_setValue(uint32_t p, float value) : ObjectCommand(sizeof(*this), p), mValue(value) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_parameterInstance_setValue, "ParameterInstance::setValue")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    bool leavesDeferredInstances() const override { return true; }
    ZEVO_OBJECT_TYPE(AsyncObject_ParameterInstance)
    float mValue;
};

// Bus and VCA lookups: the shadow is made on the calling thread and linked with the playback instance on the
// update thread.

/// "System::getBusByID" and "System::getVCAByID"; the path forms print the same way under their own names.
class AsyncCommand_system_getStripByID : public SystemCommand
{
public:
    // Two independent choices in one list: bus or VCA, and lookup by ID or by path. isBus()
    // separates the first; the second shows in the name of the record.
    enum Kind : int32_t { BusByID, BusByPath, VCAByID, VCAByPath };
    explicit AsyncCommand_system_getStripByID(Kind kind) : SystemCommand(sizeof(*this)), mKind(kind) { }
    const char* name() const override;
    int printArguments(char* buffer, int size) const override;
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    ZEVO_RESULT executeShadow(Manager* manager) override;
    ZEVO_RESULT executeMain(Manager* manager) override;
    bool isBus() const { return mKind == BusByID || mKind == BusByPath; }
    // Depends on the kind, so the output type is known before the lookup has run: BusByPath gives
    // AsyncObject_Bus and VCAByID gives AsyncObject_VCA.
    int outputType() const override { return isBus() ? AsyncObject_Bus : AsyncObject_VCA; }
    uint32_t* outputHandle() override { return &mHandleOut; }
    Kind mKind;
    // Serves the path kinds as well, since the record has no field for a path.
    ZEVO_GUID mID = {};
    // The bus or VCA handle, depending on isBus(); zero until it is set.
    uint32_t mHandleOut = 0;
};

class BusCommand : public ObjectCommand
{
public:
    BusCommand(int size, uint32_t bus) : ObjectCommand(size, bus) { }
    ZEVO_OBJECT_TYPE(AsyncObject_Bus)
};

/// The bus setters kept in the shadow and the bus model: volume, paused, mute.
class AsyncCommand_bus_setValue final : public BusCommand
{
public:
    // Volume goes with mVolume, Paused and Mute with mFlag. The field that a kind does not use
    // stays at its default.
    enum Kind : int32_t { Volume, Paused, Mute };
    AsyncCommand_bus_setValue(uint32_t bus, Kind kind) : BusCommand(sizeof(*this), bus), mKind(kind) { }
    const char* name() const override;
    int printArguments(char* buffer, int size) const override;
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    ZEVO_RESULT executeShadow(Manager* manager) override;
    ZEVO_RESULT executeMain(Manager* manager) override;
    Kind mKind;
    // The default of 1 is unity gain, which leaves a signal unchanged, whereas 0 would silence the
    // bus.
    float mVolume = 1.0f;
    // One byte instead of a bool, because ArgumentReader::b stores into a uint8_t.
    uint8_t mFlag = 0;
};

// Unlike EventInstance::stop, this one overrides canEndInstruments to true, as it reaches the
// events on a whole bus.
class AsyncCommand_bus_stopAllEvents final : public BusCommand
{
public:
    AsyncCommand_bus_stopAllEvents(uint32_t bus, int32_t mode) : BusCommand(sizeof(*this), bus), mMode(mode) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_bus_stopAllEvents, "Bus::stopAllEvents")
    bool canEndInstruments() const override { return true; }
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    int32_t mMode;
};

// Has unlockChannelGroup as its counterpart. Both are plain handle commands and carry no count, so
// the record alone does not tell how many locks are held.
class AsyncCommand_bus_lockChannelGroup final : public BusCommand
{
public:
    explicit AsyncCommand_bus_lockChannelGroup(uint32_t bus) : BusCommand(sizeof(*this), bus) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_bus_lockChannelGroup, "Bus::lockChannelGroup")
};

class AsyncCommand_bus_unlockChannelGroup final : public BusCommand
{
public:
    explicit AsyncCommand_bus_unlockChannelGroup(uint32_t bus) : BusCommand(sizeof(*this), bus) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_bus_unlockChannelGroup, "Bus::unlockChannelGroup")
};

// Carries the result as a pointer in the record, as EventInstance::getChannelGroup does, and
// overrides parseArguments to read it after the bus handle.
class AsyncCommand_bus_getChannelGroup final : public BusCommand
{
public:
    explicit AsyncCommand_bus_getChannelGroup(uint32_t bus) : BusCommand(sizeof(*this), bus) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_bus_getChannelGroup, "Bus::getChannelGroup")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    ChannelGroup* mChannelGroup = nullptr;
};

// One setter needs no kind field, so this is a plain record in contrast to the one for buses. With
// ObjectCommand as its direct base, it has to declare its own object type.
class AsyncCommand_vca_setVolume final : public ObjectCommand
{
public:
    AsyncCommand_vca_setVolume(uint32_t vca, float volume) : ObjectCommand(sizeof(*this), vca), mVolume(volume) { }
    ZEVO_COMMAND_COMMON(AsyncCommand_vca_setVolume, "VCA::setVolume")
    ZEVO_RESULT parseArguments(CommandTextCursor* cursor) override;
    ZEVO_OBJECT_TYPE(AsyncObject_VCA)
    float mVolume;
};

#undef ZEVO_COMMAND_COMMON
#undef ZEVO_OBJECT_TYPE

/// Marks a playback event instance as inside a public call for a scope, so that nothing destroys it
/// meanwhile; the end of the scope lets a destruction asked for during the call take place.
class InAPICall
{
public:
    // Construct it as a named local variable. An unnamed temporary would be destroyed at the end
    // of its own statement, and the rest of the call would run without the mark.
    explicit InAPICall(EventInstance* instance);
    ~InAPICall();
    // Copying is disabled because each copy would run the destructor, ending the mark more than
    // once and possibly while the call is still in progress.
    InAPICall(const InAPICall&) = delete;
    InAPICall& operator=(const InAPICall&) = delete;

private:
    EventInstance* mInstance;
    // Remembers the earlier state of the mark so that scopes can nest. If an outer scope begins
    // with false and an inner one with true, the inner end can leave the mark in place and the
    // outer end clears it.
    bool mWas;
};

/// Copies a string argument into a record's buffer and shrinks the record to the used part.
void storeCommandString(AsyncCommand* command, char* buffer, const char* text);

} // namespace Zevo
