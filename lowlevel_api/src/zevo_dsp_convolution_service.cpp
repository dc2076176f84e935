/*
 * Keeps one process-wide pointer, null from the start, which both lookups read without changing
 * it.
 */
#include "zevo_dsp_convolution_service.h"

namespace Zevo {

namespace {
ConvolutionService* sConvolutionService = nullptr;
} // namespace

ConvolutionService* getConvolutionService() noexcept { return sConvolutionService; }

bool hasConvolutionService() noexcept { return sConvolutionService != nullptr; }

} // namespace Zevo
