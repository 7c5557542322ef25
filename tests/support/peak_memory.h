#pragma once
// The most heap memory a piece of code holds at once: every allocation of the process (libraries' malloc
// included) is counted through the sanitizer runtime's allocation hooks while a measure is open. Trees
// built without a sanitizer cannot count: Available() is false there and the measure reads 0.

#include <cstddef>

class cPeakMemory {
public:
    // Starts counting from what is held now; one measure at a time.
    cPeakMemory();
    ~cPeakMemory();
    cPeakMemory(const cPeakMemory&) = delete;
    cPeakMemory& operator=(const cPeakMemory&) = delete;

    static bool Available();
    // The most bytes held at once beyond the start, so far.
    size_t GetPeak() const;
    // The blocks allocated since the start: a count of the work done that a busy machine does not change.
    size_t GetAllocations() const;
};
