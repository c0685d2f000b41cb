// Process start-up, exit handlers and ending the program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Starts the platform's modules once: image decoders, system timer, graphics,
// drawing and keyboard. Later calls do nothing.
void StartPlatformModules();

// Runs at process exit, the last added first; a handler added while they
// run runs next. EndProgram and FailProgram run them before anything is torn
// down; on any other exit they run from std::atexit, after the destructors
// of static objects made since the first handler was added.
void AddExitHandler(std::function<void()> handler);

// Ends the process with exit code 0 after the exit handlers have run.
[[noreturn]] void EndProgram();

// Prints `message` to stderr and ends the process with exit code 1 after the
// exit handlers have run.
[[noreturn]] void FailProgram(const std::string& message);

// Makes the directory of the running executable the current directory.
bool ChangeToProgramDirectory(std::string* error);

// Truncates toward zero; values outside the int range saturate, NaN gives 0.
int32_t TruncateToInt(double value);
