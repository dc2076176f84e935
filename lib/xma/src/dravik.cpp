// The XMA encoder library. Its two entry points arrive with the encoder itself; until then the
// library exports nothing, so a loader that looks them up reports them missing.
namespace {
[[maybe_unused]] const char kLibraryName[] = "dravik";
}
