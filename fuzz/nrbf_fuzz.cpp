// The save reader on arbitrary bytes. Besides the sanitizers' checks: whatever the reader accepts
// the writer can write, reading that back gives the same bytes again, and a decoded save record
// survives its own round trip. The direct save route must agree with the general one: a record
// it reads is the record the general route reads, and the record is written to the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/Data.h"
#include "engine/nrbf/Nrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> in(data, size);
    auto graph = eng::nrbf::Read(in);
    if (graph) {
        auto first = eng::nrbf::Write(*graph);
        if (!first) __builtin_trap();
        auto again = eng::nrbf::Read(*first);
        if (!again) __builtin_trap();
        auto second = eng::nrbf::Write(*again);
        if (!second || *second != *first) __builtin_trap();
    }
    if (auto direct = SaveFile::DecodeDirect(in)) {
        auto general = SaveFile::DecodeGraph(in);
        if (!general || !(**general == *direct)) __builtin_trap();
    }
    auto record = SaveFile::Decode(in);
    if (record) {
        auto bytes = SaveFile::Encode(**record);
        if (!bytes) __builtin_trap();
        auto graphBytes = SaveFile::EncodeGraph(**record);
        if (!graphBytes || *graphBytes != *bytes) __builtin_trap();
        auto back = SaveFile::Decode(*bytes);
        if (!back || !(**back == **record)) __builtin_trap();
    }
    return 0;
}
