// The program: the command line for GetCommandLineA, then the game.
#include "app/Startup.h"
#include "win32/System.h"

int main(int argc, char** argv)
{
    win32::SetCommandLine(argc, argv);
    return WinMain();
}
