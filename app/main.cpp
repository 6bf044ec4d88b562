/*
 * Hands the command line to run_program and returns its result.
 */
#include "app/Program.h"

int main(int argc, char** argv) {
    return td::run_program(argc, argv);
}
