#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace lirra::tools
{
// A buffered file stream for a writer that owns its stream and drops the stream's
// errors: the audio writers write their last block and rewrite the header as they
// close, where a full disk went unreported. The framework's file stream also loses
// a short write in its flush, so this one keeps its own buffer over an unbuffered
// file stream, whose writes report every byte they miss. Each failed write, seek or
// flush, the final one in the destructor included, sets `failed`, which outlives
// the stream.
class CheckedOutputStream : public juce::OutputStream
{
public:
    CheckedOutputStream (const juce::File& file, bool& failed);
    ~CheckedOutputStream() override;

    bool openedOk() const noexcept { return file->openedOk(); }

    void flush() override;
    bool setPosition (juce::int64 position) override;
    juce::int64 getPosition() override;
    bool write (const void* data, size_t numBytes) override;

private:
    bool writeBuffered();

    std::unique_ptr<juce::FileOutputStream> file;
    bool& failed;
    juce::HeapBlock<char> buffer;
    size_t used = 0;
    static constexpr size_t bufferSize = 65536;
};
} // namespace lirra::tools
