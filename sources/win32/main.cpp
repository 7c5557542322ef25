// Process entry: chooses the working folder and hands over to the game's run function.

#include <cstdlib>
#include <string>

#include "engine/library/debug/crash_reporter.h"
#include "game/run_game.h"
#include "source/singleton.h"

int main(int argc, char** argv) {
    // First in, last out: crashes anywhere in the run, and in the exit-time destructors, are reported.
    InstallCrashHandler();
    std::atexit(&UninstallCrashHandler);
    // The run function reads the command line as one text, word by word.
    static std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    sStartupInfo info;
    info.showCommand = 1;
    info.commandLine = commandLine.c_str();
    info.singleInstance = true;
    ChooseWorkingFolder();
    return RunGame(info);
}
