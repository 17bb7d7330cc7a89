/*
 * Process entry point: hands the command line to the engine's main routine and returns its exit
 * code.
 */
#include "app/entry_point.h"

int main(int argc, char** argv) {
    return kagami::EngineMain(argc, argv);
}
