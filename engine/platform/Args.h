#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

// Command-line flags: each one names itself, says whether it takes a value, and explains itself
// in --help. A handler returns an error text for a bad value (empty when fine).
class ArgParser {
public:
    using Handler = std::function<std::string(const std::string& value)>;
    explicit ArgParser(std::string program, std::string summary);
    void Flag(std::string name, std::string help, std::function<void()> onSet);
    void Option(std::string name, std::string valueName, std::string help, Handler onValue);
    // 0: parsed; 1: --help was printed (exit 0); 2: usage error printed to stderr (exit 2).
    int Parse(int argc, char** argv);
    std::string Usage() const;

private:
    struct Entry {
        std::string name, valueName, help;
        bool takesValue;
        std::function<void()> onSet;
        Handler onValue;
    };
    std::string program_, summary_;
    std::vector<Entry> entries_;
};

}  // namespace eng
