#include "engine/platform/App.h"

int main(int argc, char** argv) {
    eng::App app;
    int parsed = app.ParseArgs(argc, argv);
    if (parsed == 1) return 0;
    if (parsed != 0) return parsed;
    return app.Run("Menu 2");
}
