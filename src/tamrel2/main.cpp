/*
 * The process's exit status is whatever RunProgram returns for the arguments.
 */
#include "tamrel2/cmdline.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
