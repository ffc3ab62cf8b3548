// The native transfer's copy over several threads, as the source's copy
// workers spread it, against the allocation and one-thread copy an
// application would make.
#pragma once

// The copy into an application's new block spread over 1, 2, 4 and 8
// threads, at every frame size.
void BenchSpread(int runs);
