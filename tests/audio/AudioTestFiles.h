/*
 * Creates throwaway directories and writes sine-wave WAV and text files into them for the audio
 * tests. The two writers create missing parent folders, while removing the temporary directory
 * afterwards is left to the test.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// Small fixture files for the audio tests: a folder of clips and definitions of our own.
namespace audiotest {

inline std::filesystem::path MakeTempDir(const std::string& tag) {
    // The process id keeps parallel test runs apart. Within one process a repeated tag gives the
    // same path, and the second call wipes what the first one wrote.
    auto dir = std::filesystem::temp_directory_path() / ("quorrel_" + tag + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A 16-bit mono WAV of a sine tone.
inline void WriteSineWav(const std::filesystem::path& path, double seconds, double freq = 440, double amplitude = 0.5,
                         int rate = 44100) {
    std::filesystem::create_directories(path.parent_path());
    uint32_t frames = uint32_t(std::lround(seconds * rate));
    std::ofstream out(path, std::ios::binary);
    // Writes the low byte first, the order WAV requires, whatever the machine's own order.
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(char(v >> (8 * i) & 0xff)); };
    auto put16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) out.put(char(v >> (8 * i) & 0xff)); };
    out << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header gives 36 plus the samples.
    put32(36 + frames * 2);
    out << "WAVEfmt ";
    put32(16); put16(1); put16(1); put32(uint32_t(rate)); put32(uint32_t(rate) * 2); put16(2); put16(16);
    out << "data";
    put32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        put16(uint16_t(int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * freq * i / rate)))));
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace audiotest
