#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A whole file's bytes; empty when it cannot be read.
inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
