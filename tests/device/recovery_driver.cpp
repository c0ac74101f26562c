// A program that holds the recovery state across the steps of a test: each line "save" or
// "restore" on stdin runs SaveInfo or RestoreInfo and answers its result on a line of stdout.
// A test runs a copy of it from a program folder of its own, beside the profile tool.
#include <iostream>
#include <string>

#include "device/vdlandev.h"

int main() {
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "save") std::cout << SaveInfo() << std::endl;
        else if (line == "restore") std::cout << RestoreInfo() << std::endl;
        else return 2;
    }
    return 0;
}
