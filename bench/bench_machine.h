// The machine as source_bench sees it.
#pragma once

int Processors();
// The processor and memory as the program sees them, with the runs per figure.
void PrintMachine(int runs);
