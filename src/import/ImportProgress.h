#pragma once

// The price-list import's progress bar (ProgressBarImport): a single-precision
// value that the reader keeps between 1 and 100.
class ImportProgress
{
public:
    virtual ~ImportProgress() = default;
    virtual float Value() const = 0;
    virtual void SetValue(float value) = 0;
};
