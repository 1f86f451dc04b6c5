#pragma once
// The few facts the engine takes from the operating system. Each one goes through
// a replaceable function so that tests and the driver can fix it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::platform {

// Current time in whole seconds since 1970 (UTC).
int64_t currentTime();
void setCurrentTimeFunction(std::function<int64_t()> fn);  // empty restores the system clock

// Processor time used by the process, 1000000 ticks per second.
int64_t processorClock();
void setProcessorClockFunction(std::function<int64_t()> fn);  // empty restores clock()

// One unsigned 32-bit value of the operating system's random source.
// Injected values are returned first, in order; then reads go to /dev/urandom.
uint32_t readRandomSource();
void setRandomSourceValues(std::vector<uint32_t> values);

// The device language as the platform reports it ("en", "zh-CN", "fr", ...).
// Default: taken from LANGUAGE / LC_ALL / LC_MESSAGES / LANG.
std::string deviceLanguage();
void setDeviceLanguage(std::string code);  // empty restores the environment's

}  // namespace engine::platform
