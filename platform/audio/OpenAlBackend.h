#pragma once
// Real sound through OpenAL Soft. Opens the named device ("" = the default one); when no device
// can be opened (CI, a machine without sound) it warns once and plays nothing.
#include <memory>
#include <string>

#include "platform/audio/AudioBackend.h"

namespace td {

class Log;

std::unique_ptr<AudioBackend> make_openal_backend(const std::string& device_name, Log& log);

}  // namespace td
