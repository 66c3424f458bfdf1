/*
 * Keeps a table of options and walks the command line against it, running each option's handler as
 * soon as its argument is read. Options must be registered before Parse, and the same table
 * produces the help text, which Parse also appends to its usage errors. A failure stops the walk,
 * but handlers that ran for earlier arguments have already taken effect.
 */
#include "engine/platform/Args.h"

#include <cstdio>

namespace eng {

ArgParser::ArgParser(std::string program, std::string summary) : program_(std::move(program)), summary_(std::move(summary)) {}

void ArgParser::Flag(std::string name, std::string help, std::function<void()> onSet) {
    entries_.push_back({std::move(name), {}, std::move(help), false, std::move(onSet), {}});
}

void ArgParser::Option(std::string name, std::string valueName, std::string help, Handler onValue) {
    entries_.push_back({std::move(name), std::move(valueName), std::move(help), true, {}, std::move(onValue)});
}

std::string ArgParser::Usage() const {
    std::string u = "usage: " + program_ + " [options]\n" + summary_ + "\n\noptions:\n";
    for (auto& e : entries_) {
        // The help column starts at 30: "  --seed N" is 10 characters and gets 20 spaces, while a
        // left part of 30 or more pushes its help onto the next line.
        std::string left = "  " + e.name + (e.takesValue ? " " + e.valueName : "");
        if (left.size() < 30) left.resize(30, ' ');
        else left += "\n" + std::string(30, ' ');
        u += left + e.help + "\n";
    }
    // Added by hand because Parse answers --help itself, without an entry in the table.
    u += "  --help                      show this text\n";
    return u;
}

int ArgParser::Parse(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage().c_str(), stdout);
            return 1;
        }
        std::string value;
        bool inlineValue = false;
        // Splits at the first '=' only, so "--a=b=c" gives "--a" and "b=c".
        if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const Entry* found = nullptr;
        // No early exit: of two entries with the same name, the later one wins.
        for (auto& e : entries_)
            if (e.name == arg) found = &e;
        if (!found) {
            std::fprintf(stderr, "%s: unknown option '%s'\n\n%s", program_.c_str(), arg.c_str(), Usage().c_str());
            return 2;
        }
        if (!found->takesValue) {
            if (inlineValue) {
                std::fprintf(stderr, "%s: %s takes no value\n\n%s", program_.c_str(), arg.c_str(), Usage().c_str());
                return 2;
            }
            found->onSet();
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s: %s needs a value (%s)\n\n%s", program_.c_str(), arg.c_str(),
                             found->valueName.c_str(), Usage().c_str());
                return 2;
            }
            // Takes the next argument whatever it looks like, even with leading dashes, and moves
            // i past it so it isn't read as an option.
            value = argv[++i];
        }
        std::string err = found->onValue(value);
        if (!err.empty()) {
            std::fprintf(stderr, "%s: %s %s: %s\n\n%s", program_.c_str(), arg.c_str(), value.c_str(), err.c_str(),
                         Usage().c_str());
            return 2;
        }
    }
    return 0;
}

}  // namespace eng
