#pragma once

namespace his::memory {

// The heap keeps what a statistic's rows freed for the next statistic, rather than handing the
// pages back to the system and taking the page faults again: a month's report reads tens of
// thousands of rows each time it runs. Called once, first thing in main.
void keepFreedMemory();

} // namespace his::memory
