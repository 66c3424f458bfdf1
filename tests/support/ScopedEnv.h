#pragma once
#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

// Sets an environment variable until Restore() or the end of the scope, then puts back what was
// there (the test binary's own defaults included).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() { Restore(); }
    void Restore() {
        if (restored_) return;
        restored_ = true;
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
    bool restored_ = false;
};

}  // namespace testsupport
