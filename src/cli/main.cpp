/*
 * Entry point of velmora-cli. It passes the arguments after the program name to RunCli and turns
 * any exception that escapes into a message and the error exit status. It also fails when standard
 * output could not be fully written.
 */
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "RunCli.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    int status;
    try {
        status = velmora::RunCli(args, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "velmora-cli: " << e.what() << "\n";
        return velmora::kExitError;
    } catch (...) {
        std::cerr << "velmora-cli: unexpected error\n";
        return velmora::kExitError;
    }
    // A script must not take a lost result for success (full disk, closed pipe).
    std::cout.flush();
    // After the flush, a failed stream state means some output was lost. The error status then
    // overrides the command's own status.
    if (!std::cout) {
        std::cerr << "velmora-cli: cannot write to standard output\n";
        return velmora::kExitError;
    }
    return status;
}
