/*
 * Writes a plain text crash dump from inside a signal handler, with fixed buffers in place of the
 * heap. prepareCrashDump has to run first: it fills the static folder, stem and time offset that
 * writeCrashDump reads, and without a folder no dump is written. writeCrashDump then builds the
 * path, opens the file and writes section after section straight to the descriptor, so that the
 * earlier ones remain if a later one crashes.
 */
#include "CrashDump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

namespace {

char sFolder[4096] = {};
char sStem[256] = {};
// Seconds east of UTC, kept from the time of preparation because localtime_r is not
// async-signal-safe.
long sLocalOffset = 0;

// Appends to a fixed buffer; nothing here allocates.
struct Text
{
    char* data;
    // Counts the terminating zero, so a buffer of 256 bytes holds at most 255 characters.
    size_t capacity;
    size_t length = 0;

    // Text that does not fit is cut off silently, and the buffer stays terminated.
    void add(const char* text)
    {
        while (*text && length + 1 < capacity)
            data[length++] = *text++;
        data[length] = '\0';
    }
    // Collects the digits from the lowest up, pads with zeros to the width, then copies them in
    // reverse. The value 5 in base 10 with width 2 is collected as 5, 0 and written as 05.
    void addNumber(unsigned long long value, unsigned base, int width = 1)
    {
        char digits[32];
        int count = 0;
        // The loop body runs at least once, so that zero still gives one digit.
        do {
            const unsigned digit = unsigned(value % base);
            digits[count++] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
            value /= base;
        } while (value && count < 32);
        while (count < width && count < 32)
            digits[count++] = '0';
        while (count > 0 && length + 1 < capacity)
            data[length++] = digits[--count];
        data[length] = '\0';
    }
};

// write may take only part of the data, so the loop goes on from where it stopped. An error ends
// it without notice to the caller, and the rest is dropped.
void writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written <= 0)
            return;
        data += written;
        length -= size_t(written);
    }
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

const char* signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "UNKNOWN SIGNAL";
    }
}

// Civil date from days since 1970-01-01.
void civilDate(long long days, int& year, int& month, int& day)
{
    // Moves day 0 to 1 March of year 0, so that the leap day is the last day of a counted year.
    // Day 0 becomes 719468, which gives era 4, year 369 of the era and day 306 of the year, and so
    // 1 January 1970.
    days += 719468;
    // Integer division rounds towards zero; the subtraction makes it round down for negative days.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months are counted from March as 0, and any five in a row from there span 153 days. January
    // and February come out as 10 and 11 and belong to the next civil year, hence the added 1
    // below.
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

void addRegisters(int fd, const void* context)
{
#if defined(__x86_64__)
    if (!context)
        return;
    const auto* uc = static_cast<const ucontext_t*>(context);
    static const struct
    {
        const char* name;
        int index;
    } kRegisters[] = { { "RIP", REG_RIP }, { "RSP", REG_RSP }, { "RBP", REG_RBP }, { "RAX", REG_RAX },
        { "RBX", REG_RBX }, { "RCX", REG_RCX }, { "RDX", REG_RDX }, { "RSI", REG_RSI }, { "RDI", REG_RDI },
        { "R8", REG_R8 }, { "R9", REG_R9 }, { "R10", REG_R10 }, { "R11", REG_R11 }, { "R12", REG_R12 },
        { "R13", REG_R13 }, { "R14", REG_R14 }, { "R15", REG_R15 }, { "EFL", REG_EFL } };
    writeText(fd, "Registers:\n");
    for (const auto& reg : kRegisters) {
        char buffer[64];
        Text line { buffer, sizeof buffer };
        line.add(reg.name);
        line.add(" 0x");
        line.addNumber(static_cast<unsigned long long>(uc->uc_mcontext.gregs[reg.index]), 16, 16);
        line.add("\n");
        writeAll(fd, buffer, line.length);
    }
#else
    (void)fd;
    (void)context;
#endif
}

} // namespace

// Both texts are copied into the static buffers, so the caller's strings need not outlive the
// call. A null or empty stem makes writeCrashDump name the file by time.
void prepareCrashDump(const char* crashReportsFolder, const char* logStem)
{
    Text folder { sFolder, sizeof sFolder };
    folder.add(crashReportsFolder);
    Text stem { sStem, sizeof sStem };
    stem.add(logStem ? logStem : "");
    const time_t now = std::time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local))
        sLocalOffset = local.tm_gmtoff;
    // Loads what backtrace needs now rather than in a signal handler.
    void* frames[4];
    backtrace(frames, 4);
}

// Signals without a counterpart here, such as SIGBUS and SIGABRT, and other SIGFPE codes share the
// last name. The conditions must stay in step with crashExceptionCode, as the two results are
// printed side by side.
const char* crashExceptionName(int signalNumber, int signalCode)
{
    if (signalNumber == SIGSEGV)
        return "EXCEPTION_ACCESS_VIOLATION";
    if (signalNumber == SIGFPE && signalCode == FPE_INTDIV)
        return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    if (signalNumber == SIGILL)
        return "EXCEPTION_ILLEGAL_INSTRUCTION";
    return "UNKNOWN EXCEPTION";
}

unsigned crashExceptionCode(int signalNumber, int signalCode)
{
    if (signalNumber == SIGSEGV)
        return 0xc0000005u;
    if (signalNumber == SIGFPE && signalCode == FPE_INTDIV)
        return 0xc0000094u;
    if (signalNumber == SIGILL)
        return 0xc000001du;
    return 0;
}

bool writeCrashDump(int signalNumber, const siginfo_t* info, const void* context, char* path)
{
    if (!sFolder[0])
        return false;
    Text name { path, 4096 };
    name.add(sFolder);
    name.add("/");
    if (sStem[0]) {
        name.add(sStem);
    } else {
        int year = 0;
        int month = 0;
        int day = 0;
        const long long local = static_cast<long long>(std::time(nullptr)) + sLocalOffset;
        // Rounds down for times before 1970, so that seconds stays between 0 and 86399. A local
        // time of 90061 gives day 1 and 3661 seconds, which is 01-01-01 on 2 January.
        const long long days = (local >= 0 ? local : local - 86399) / 86400;
        const long long seconds = local - days * 86400;
        civilDate(days, year, month, day);
        name.addNumber(unsigned(year), 10, 4);
        name.add("-");
        name.addNumber(unsigned(month), 10, 2);
        name.add("-");
        name.addNumber(unsigned(day), 10, 2);
        name.add("-");
        name.addNumber(unsigned(seconds / 3600), 10, 2);
        name.add("-");
        name.addNumber(unsigned(seconds / 60 % 60), 10, 2);
        name.add("-");
        name.addNumber(unsigned(seconds % 60), 10, 2);
    }
    name.add("-minidump.dmp");
    // An existing dump of the same name is replaced, and only the user can read the new one.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;

    char buffer[256];
    Text head { buffer, sizeof buffer };
    head.add("Signal: ");
    // handleCrash passes 0 for terminate and -1 for exhausted memory, and neither is a signal.
    if (signalNumber > 0) {
        head.addNumber(unsigned(signalNumber), 10);
        head.add(" (");
        head.add(signalName(signalNumber));
        head.add(")\n");
    } else {
        head.add("none\n");
    }
    const int code = info ? info->si_code : 0;
    head.add("Exception code: ");
    head.addNumber(crashExceptionCode(signalNumber, code), 16);
    head.add(" ");
    head.add(crashExceptionName(signalNumber, code));
    head.add("\nSignal code: ");
    // addNumber takes no sign, so a negative code is printed by its size: -6 appears as 6.
    head.addNumber(unsigned(code < 0 ? -code : code), 10);
    head.add("\nFault address: 0x");
    head.addNumber(info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0ULL, 16);
    head.add("\n");
    writeAll(fd, buffer, head.length);
    addRegisters(fd, context);

    writeText(fd, "Modules:\n");
    // Copied in chunks through the stack. If the file cannot be opened, the heading stands alone
    // and the dump goes on.
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
        char chunk[4096];
        ssize_t got = 0;
        while ((got = ::read(maps, chunk, sizeof chunk)) > 0)
            writeAll(fd, chunk, size_t(got));
        ::close(maps);
    }
    writeText(fd, "Stack:\n");
    void* frames[128];
    const int count = backtrace(frames, 128);
    for (int i = 0; i < count; ++i) {
        // The head is already on disk, so its buffer can be used again for each line.
        Text line { buffer, sizeof buffer };
        line.add("0x");
        line.addNumber(reinterpret_cast<unsigned long long>(frames[i]), 16);
        line.add("\n");
        writeAll(fd, buffer, line.length);
    }
    ::close(fd);
    return true;
}
