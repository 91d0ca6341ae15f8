#pragma once

#include <cstddef>
#include <cstdint>

// The entry point libFuzzer calls with each input.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
// Called once before the first input, where a target has something to set up.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
