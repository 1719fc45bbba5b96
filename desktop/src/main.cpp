/*
 * Hands the command line to norvale::run; main then returns 0 once run returns.
 */
#include "run.hpp"

int main(int argc, char** argv) {
    norvale::run(argc, argv);
}
