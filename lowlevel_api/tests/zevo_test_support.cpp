#include "zevo_test_support.h"

#include "zevo_debug.h"
#include "zevo_errors.h"

#include <mutex>

namespace ZevoTest {

namespace {

std::mutex sLogMutex;
std::vector<LogLine> sLines;
std::mutex sErrorMutex;
std::vector<ErrorReport> sReports;

ZEVO_RESULT captureLine(uint32_t flags, const char* file, int line, const char* func, const char* message)
{
    std::lock_guard<std::mutex> guard(sLogMutex);
    sLines.push_back({ flags, file ? file : "", line, func ? func : "", message ? message : "" });
    return ZEVO_OK;
}

ZEVO_RESULT captureError(ZEVO_SYSTEM*, uint32_t type, void* data1, void*, void*)
{
    if (type != ZEVO_CALLBACK_TYPE_ERROR)
        return ZEVO_OK;
    const ZEVO_ERROR_INFO* info = (const ZEVO_ERROR_INFO*)data1;
    std::lock_guard<std::mutex> guard(sErrorMutex);
    sReports.push_back({ info->result, (int)info->objectType, info->object, info->functionName, info->arguments });
    return ZEVO_OK;
}

} // namespace

LogCapture::LogCapture(unsigned int flags)
{
    clear();
    Zevo::initializeDebug(flags, ZEVO_DEBUG_MODE_CALLBACK, captureLine, nullptr);
}

LogCapture::~LogCapture() { Zevo::initializeDebug(ZEVO_DEBUG_WARNING, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr); }

std::vector<LogLine> LogCapture::lines() const
{
    std::lock_guard<std::mutex> guard(sLogMutex);
    return sLines;
}

bool LogCapture::contains(const std::string& text) const { return count(text) > 0; }

int LogCapture::count(const std::string& text) const
{
    std::lock_guard<std::mutex> guard(sLogMutex);
    int n = 0;
    for (const LogLine& l : sLines)
        if (l.message.find(text) != std::string::npos)
            n++;
    return n;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> guard(sLogMutex);
    sLines.clear();
}

ErrorCapture::ErrorCapture()
{
    clear();
    Zevo::setErrorCallback(captureError, ZEVO_CALLBACK_TYPE_ERROR, nullptr);
}

ErrorCapture::~ErrorCapture() { Zevo::setErrorCallback(nullptr, 0, nullptr); }

std::vector<ErrorReport> ErrorCapture::reports() const
{
    std::lock_guard<std::mutex> guard(sErrorMutex);
    return sReports;
}

void ErrorCapture::clear()
{
    std::lock_guard<std::mutex> guard(sErrorMutex);
    sReports.clear();
}

} // namespace ZevoTest
