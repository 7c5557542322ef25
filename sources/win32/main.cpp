// Process entry: chooses the working folder and hands over to the game's run function.

#include <string>

#include "game/run_game.h"
#include "source/singleton.h"

int main(int argc, char** argv) {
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
    RunGame(info);
    return 0;
}
