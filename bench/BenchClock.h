// The two readings every benchmark tool prints: seconds since a moment, and
// the process's peak resident memory as the kernel reports it.
#pragma once

#include <chrono>
#include <fstream>
#include <string>

namespace feldwerk::bench {

// Seconds from since to now on the steady clock.
inline double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The VmHWM line's value of /proc/self/status (" 123456 kB"), or " unknown".
inline std::string PeakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return line.substr(6);
    }
    return " unknown";
}

}  // namespace feldwerk::bench
