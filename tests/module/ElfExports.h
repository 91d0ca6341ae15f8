#pragma once

#include <string>
#include <vector>

namespace brint::quorin47::testing
{
// Names of the symbols a 64-bit ELF shared object defines and exports through its dynamic
// symbol table (global, weak or GNU-unique binding, default or protected visibility).
// Throws std::runtime_error when the file cannot be read as such an object.
std::vector<std::string> exportedSymbols (const std::string& path);

// The module binary inside a Linux VST3 bundle.
std::string linuxModuleBinary (const std::string& bundle);
} // namespace brint::quorin47::testing
