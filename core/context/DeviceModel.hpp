// Device model name: the hardware model identifier of the machine the framework runs on, as the
// operating system names it (the machine field of `uname`, e.g. "x86_64" or "iPhone10,3").
// No table turns identifiers into marketing names: the identifier itself is the answer.
//
//   std::string model = deviceModelName();
//   std::string same = modelNameFromMachineField(std::span<const char>(u.machine));
#pragma once

#include <span>
#include <string>

namespace zanthe {

// The current machine's identifier as Device::shared() reports it; empty when `uname` fails.
std::string deviceModelName();

// Walks the whole field and keeps every byte that is not 0 (zero bytes anywhere are skipped, the
// walk does not stop at the first one). Bytes above 127 are kept as they are.
std::string modelNameFromMachineField(std::span<const char> field);

}  // namespace zanthe
