// What a shell command prints on its standard output, for tests that run an
// outside program (a host's scanner, nm, objdump); empty when it cannot start.
#pragma once

#include <cstdio>
#include <string>

inline std::string commandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    pclose(pipe);
    return output;
}
