/*
 * Builds one shell command that enters the directory, sets the variables through env and runs the
 * binary, then reads back the two files that caught its output.
 */
#include "support/RunBinary.h"

#include <sys/wait.h>

#include <cstdlib>

namespace velorin::test {

namespace {
// Single quotes keep the shell from expanding anything; a quote inside closes the string, adds an
// escaped quote and reopens it, so don't becomes 'don'\''t'.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
}  // namespace

BinaryRun runProgram(const TempDir& directory, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment, const std::string& binary) {
    std::string command = "cd " + shellQuoted(directory.path().string()) + " && env";
    for (const std::string& variable : environment)
        command.append(1, ' ').append(shellQuoted(variable));
    command.append(1, ' ').append(shellQuoted(binary));
    for (const std::string& arg : args) command.append(1, ' ').append(shellQuoted(arg));
    command += " >run-stdout.txt 2>run-stderr.txt </dev/null";
    const int status = std::system(command.c_str());
    BinaryRun run;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = directory.read("run-stdout.txt");
    run.err = directory.read("run-stderr.txt");
    return run;
}

}  // namespace velorin::test
