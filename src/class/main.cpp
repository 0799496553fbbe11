/*
 * Entry point: runs runClass on the arguments and exits with its status.
 */
#include "class_cli.h"

int main(int argc, char** argv) { return runClass(argc, argv); }
