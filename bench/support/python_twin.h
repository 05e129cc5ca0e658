#pragma once
// The side of a benchmark pair that a Python script plays (`BM_<work>_Python`): the script is run
// with the system's interpreter, which has the modules a script of an office would use, and
// prints its counts and, last, the seconds its work took by its own clock (the interpreter's start
// left out). Each iteration's time is those seconds, so the benchmark uses manual time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vt::bench {

// Runs `script` (its text, written to `path` at the first run) with `args` once per iteration of
// `state`; answers the counts the last run printed before its seconds (empty, and the benchmark
// skipped with an error, when it did not run).
inline std::vector<long> runPythonTwin(benchmark::State& state, const std::filesystem::path& path, const char* script,
                                       const std::vector<std::string>& args, size_t counts) {
  if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary) << script;
  std::string command = "/usr/bin/python3 '" + path.string() + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  std::vector<long> printed(counts);
  for (auto _ : state) {
    std::FILE* p = ::popen(command.c_str(), "r");
    size_t read = 0;
    for (; p && read < counts && std::fscanf(p, "%ld", &printed[read]) == 1;) ++read;
    double seconds = 0;
    const bool timed = p && read == counts && std::fscanf(p, "%lf", &seconds) == 1;
    if (!p || ::pclose(p) != 0 || !timed) {
      state.SkipWithError("the Python twin did not run");
      return {};
    }
    state.SetIterationTime(seconds);
  }
  return printed;
}

}  // namespace vt::bench
