// The optional process-wide service that may take over the late part of long convolutions. Nothing in the
// engine installs one; the convolution reverb convolves everything itself when none is there.
#pragma once

namespace Zevo {

class ConvolutionService;

/// The installed service or null. Reads one process-wide pointer without a lock.
ConvolutionService* getConvolutionService() noexcept;
bool hasConvolutionService() noexcept;

} // namespace Zevo
